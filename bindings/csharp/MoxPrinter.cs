// The exports of MoxPrinterDll as declared in MoxPrinterDll.h. The DLL is 32-bit: build the
// calling program for x86. Port names are ANSI text, also for the calls whose names end in W;
// the text of SendStringW and SendHexByStringW is UTF-16. Every call that takes raw bytes has a
// byte[] overload and an IntPtr overload (for memory the caller pins or allocates itself).
using System;
using System.Runtime.InteropServices;

namespace MoxPrinterDll
{
    /// <summary>The port kinds that the Send* calls take.</summary>
    public enum PortKind
    {
        Usb = 1,
        Com = 2,
        Net = 3,
        Lpt = 4,
    }

    /// <summary>What a printer reports of itself: the bits of MoxPrinterStatus.Conditions.</summary>
    [Flags]
    public enum PrinterCondition : uint
    {
        Online = 0x001,
        /// <summary>The drawer connector's pin 3 is high.</summary>
        DrawerSignal = 0x002,
        CoverOpen = 0x004,
        PaperFedByButton = 0x008,
        /// <summary>An error stops printing.</summary>
        Error = 0x010,
        PaperNearEnd = 0x020,
        PaperOut = 0x040,
        /// <summary>Recovered from with DLE ENQ 1 or 2.</summary>
        CutterError = 0x080,
        UnrecoverableError = 0x100,
        /// <summary>Clears by itself, as a head cooling down.</summary>
        RecoverableError = 0x200,
    }

    /// <summary>The results of ConfirmPrinted besides failures.</summary>
    public enum ConfirmOutcome
    {
        /// <summary>Everything sent before the call has been printed.</summary>
        Printed = 1,
        /// <summary>The printer reports why it does not print (the status says why).</summary>
        NotPrinted = 2,
        /// <summary>The printer answered nothing within the time-out.</summary>
        Unknown = 3,
        /// <summary>The port failed or closed before the answer.</summary>
        ConnectionLost = 4,
        /// <summary>Status answers, no fault, but no process ID in time.</summary>
        NoProcessId = 5,
    }

    /// <summary>What the status calls fill, laid out as the library's record (8 bytes).</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct MoxPrinterStatus
    {
        /// <summary>PrinterCondition bits.</summary>
        public uint Conditions;
        /// <summary>The printer's own bytes: the answers to DLE EOT 1 to 4, or the automatic
        /// status block.</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 4)]
        public byte[] Raw;
    }

    /// <summary>The results with a name in MoxPrinterDll.h, besides handles and byte counts.</summary>
    public static class MoxResult
    {
        public const int ComOpenFailed = -1;
        public const int ComNoTimeoutMemory = -2;
        public const int ComNoSettingsMemory = -3;
        public const int ComBadByteSize = -12;
        public const int ComBadParity = -13;
        public const int ComBadDtrControl = -14;
        public const int ComBadStopBits = -15;
        public const int ComWriteFailed = -10;

        public const int LptOpenFailed = -1;
        public const int LptWriteFailed = -2;

        public const int NetNoSocket = -1;
        public const int NetNotNonblocking = -2;
        public const int NetTimedOut = -3;
        public const int NetSelectFailed = -4;
        public const int NetInvalidHandle = -2;
        public const int NetWriteFailed = -1;
        public const int NetNoData = -1;
        public const int NetNotStarted = -1;
        public const int NetNotConnected = -2;
        public const int NetSendFailed = -3;

        public const int UsbNotFound = -1;
        public const int UsbNoDevicePath = -2;
        public const int UsbNoInterfaceList = -3;
        public const int UsbOpenFailed = -4;
        public const int UsbInvalidHandle = -1;
        public const int UsbBadVendorId = -1;
        public const int UsbBadProductId = -2;
        public const int UsbIdCutTo16Bits = -3;
        public const int UsbWriteOpenFailed = -4;
        public const int UsbWriteFailed = -10;

        public const int KindUnknown = -3;
        public const int HexNoBuffer = -1;
        public const int HexNoBytes = -2;
        public const int TextNoBuffer = -4;
        public const int FeedNoBuffer = -4;

        // QueryPrinterStatus, ConfirmPrinted, ReadAutomaticStatus.
        public const int ReplyRead = 0;
        public const int ReplyNoStatus = -20;
        public const int ReplyBadHandle = -21;
        public const int ReplyBadTimeout = -22;
        public const int ReplyNoAnswer = -23;
        public const int ReplyPortFailed = -24;
    }

    public static class MoxPrinter
    {
        public const string Library = "MoxPrinterDll.dll";

        // ---- Serial (COM) ports ----

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int OpenComW([MarshalAs(UnmanagedType.LPStr)] string portName,
                                          uint baudRate, uint parity, uint byteSize,
                                          uint dtrControl, uint stopBits);

        /// <summary>The raw OS handle, owned by the caller; -1 when the port cannot be opened.</summary>
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern IntPtr OpenComA([MarshalAs(UnmanagedType.LPStr)] string portName,
                                             uint baudRate);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int ReadCom(uint handle, [Out] byte[] buffer, uint count);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int ReadCom(uint handle, IntPtr buffer, uint count);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int WriteCom(uint handle, [In] byte[] buffer, uint count);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int WriteCom(uint handle, IntPtr buffer, uint count);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int CloseCom(uint handle);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int comportwrite([MarshalAs(UnmanagedType.LPStr)] string portName,
                                              uint baudRate, uint parity, uint byteSize,
                                              uint dtrControl, uint stopBits, uint length,
                                              [In] byte[] data);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int comportwrite([MarshalAs(UnmanagedType.LPStr)] string portName,
                                              uint baudRate, uint parity, uint byteSize,
                                              uint dtrControl, uint stopBits, uint length,
                                              IntPtr data);

        // ---- Parallel (LPT) ports ----

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int OpenLptW([MarshalAs(UnmanagedType.LPStr)] string name);

        /// <summary>The raw OS handle, owned by the caller; -1 when the port cannot be opened.</summary>
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern IntPtr OpenLptA([MarshalAs(UnmanagedType.LPStr)] string name);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int ReadLpt(uint handle, [Out] byte[] buffer, uint size);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int ReadLpt(uint handle, IntPtr buffer, uint size);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int WriteLpt(uint handle, [In] byte[] data, uint length);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int WriteLpt(uint handle, IntPtr data, uint length);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int CloseLpt(uint handle);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int Lptportwrite([MarshalAs(UnmanagedType.LPStr)] string name,
                                              uint length, [In] byte[] data);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int Lptportwrite([MarshalAs(UnmanagedType.LPStr)] string name,
                                              uint length, IntPtr data);

        // ---- Network (TCP) printers ----

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int InitNetSev();

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int CloseNetServ();

        /// <summary>ip has the first octet in its most significant byte (127.0.0.1 is 0x7F000001).</summary>
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int ConnectNetPort(uint ip, uint port, uint timeoutMs);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int ConnectNetPortEx(uint octet1, uint octet2, uint octet3,
                                                  uint octet4, uint port, uint timeoutMs);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int WriteToNetPort(uint handle, [In] byte[] data, uint length);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int WriteToNetPort(uint handle, IntPtr data, uint length);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int ReadFromNetPort(uint handle, [Out] byte[] buffer, uint size);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int ReadFromNetPort(uint handle, IntPtr buffer, uint size);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int CloseNetPor(uint handle);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int Netportwrite(uint ip, uint port, uint timeoutMs, uint length,
                                              [In] byte[] data);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int Netportwrite(uint ip, uint port, uint timeoutMs, uint length,
                                              IntPtr data);

        // ---- USB printers ----

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int OpenUsb();

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int OpenUsbEx(uint vid, uint pid);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int WriteUsb(uint handle, [In] byte[] buffer, uint count);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int WriteUsb(uint handle, IntPtr buffer, uint count);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int ReadUsb(uint handle, [Out] byte[] buffer, uint count);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int ReadUsb(uint handle, IntPtr buffer, uint count);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int CloseUsb(uint handle);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int usbportwrite([MarshalAs(UnmanagedType.LPStr)] string vidText,
                                              [MarshalAs(UnmanagedType.LPStr)] string pidText,
                                              uint length, [In] byte[] data);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int usbportwrite([MarshalAs(UnmanagedType.LPStr)] string vidText,
                                              [MarshalAs(UnmanagedType.LPStr)] string pidText,
                                              uint length, IntPtr data);

        // ---- Printer data, to the port of that kind and handle ----

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int SendStringA(PortKind kind, uint handle,
                                             [MarshalAs(UnmanagedType.LPStr)] string text);

        /// <summary>Converts text to codePage; it does not select the printer's code table
        /// (send ESC t n first).</summary>
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int SendStringW(PortKind kind, uint handle,
                                             [MarshalAs(UnmanagedType.LPWStr)] string text,
                                             uint codePage);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int SendHexByStringA(PortKind kind, uint handle,
                                                  [MarshalAs(UnmanagedType.LPStr)] string text);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int SendHexByStringW(PortKind kind, uint handle,
                                                  [MarshalAs(UnmanagedType.LPWStr)] string text);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int SendCmd_CutPaper(PortKind kind, uint handle, int mode);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int SendCmd_LineFeed(PortKind kind, uint handle, int count);

        // ---- What the printer says of itself: status and confirmation ----

        /// <summary>DLE EOT 1 to 4; MoxResult.ReplyRead with status filled.</summary>
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int QueryPrinterStatus(PortKind kind, uint handle, uint timeoutMs,
                                                    out MoxPrinterStatus status);

        /// <summary>A ConfirmOutcome (1 to 5) or a negative MoxResult.Reply code; status gets
        /// the last status read. Call it once a whole job has been sent.</summary>
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int ConfirmPrinted(PortKind kind, uint handle, uint timeoutMs,
                                                out MoxPrinterStatus status);

        /// <summary>The next automatic status block (once GS a n asked for them).</summary>
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int ReadAutomaticStatus(PortKind kind, uint handle, uint timeoutMs,
                                                     out MoxPrinterStatus status);
    }
}
