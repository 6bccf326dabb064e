// The exports of MoxReceipt as declared in MoxReceipt.h, with the codes as enums. Receipt text
// goes through the UTF-16 calls; the calls that take only UTF-8 get it as NUL-terminated byte[]
// (parameters named utf8...), which needs no marshaller support for UTF-8. Every call with raw
// bytes has a byte[] and an IntPtr overload, as in MoxPrinter.
using System;
using System.Runtime.InteropServices;

namespace MoxPrinterDll
{
    /// <summary>Style bits: 0 is plain text in font A.</summary>
    [Flags]
    public enum ReceiptStyle : uint
    {
        Bold = 0x01,
        Underline = 0x02,
        /// <summary>Wins over Underline.</summary>
        DoubleUnderline = 0x04,
        /// <summary>White on black.</summary>
        Reverse = 0x08,
        /// <summary>The smaller font: more columns.</summary>
        FontB = 0x10,
        UpsideDown = 0x20,
    }

    public enum ReceiptAlign
    {
        Left = 0,
        Centre = 1,
        Right = 2,
    }

    public enum ReceiptRule
    {
        Single = 1,
        Double = 2,
    }

    public enum ReceiptCut
    {
        Full = 0,
        Partial = 1,
    }

    public enum ReceiptDither
    {
        FloydSteinberg = 0,
        Atkinson = 1,
        /// <summary>An 8 x 8 Bayer matrix.</summary>
        Ordered = 2,
        /// <summary>Black below half grey.</summary>
        Threshold = 3,
    }

    public enum QrLevel
    {
        L = 0,
        M = 1,
        Q = 2,
        H = 3,
    }

    public enum BarcodeType
    {
        UpcA = 0,
        UpcE = 1,
        Ean13 = 2,
        Ean8 = 3,
        Code39 = 4,
        Itf = 5,
        Codabar = 6,
        Code93 = 7,
        Code128 = 8,
    }

    /// <summary>Where a barcode's human-readable digits go.</summary>
    public enum BarcodeDigits
    {
        Below = 0,
        None = 1,
        Above = 2,
        Both = 3,
    }

    /// <summary>The results of the MoxReceipt calls.</summary>
    public enum ReceiptResult
    {
        Ok = 0,
        NoBuilder = -1,
        NullArgument = -2,
        UnknownProfile = -3,
        BadSize = -4,
        BadValue = -5,
        BadText = -6,
        BufferTooSmall = -7,
        NotSupported = -8,
        BadKind = -9,
        PortFailed = -10,
        NoMemory = -11,
        NoColumns = -12,
        NoFile = -13,
        BadImage = -14,
        BadData = -15,
        TooLong = -16,
    }

    /// <summary>A builder of MoxReceipt, freed by MoxReceiptDestroy when released.</summary>
    public sealed class ReceiptHandle : SafeHandle
    {
        public ReceiptHandle() : base(IntPtr.Zero, true) { }

        public override bool IsInvalid { get { return handle == IntPtr.Zero; } }

        protected override bool ReleaseHandle()
        {
            return MoxReceiptNative.MoxReceiptDestroy(handle) == 0;
        }
    }

    public static class MoxReceiptNative
    {
        public const string Library = "MoxReceipt.dll";

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int MoxReceiptCreate([MarshalAs(UnmanagedType.LPStr)] string profileName,
                                                  out ReceiptHandle builder);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int MoxReceiptDestroy(IntPtr builder);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int MoxReceiptReset(ReceiptHandle builder);

        /// <summary>UTF-8 words kept by the builder until its next call (IntPtr.Zero: a null builder).</summary>
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern IntPtr MoxReceiptLastError(IntPtr builder);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int MoxReceiptSetStyle(ReceiptHandle builder, uint styleBits);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int MoxReceiptSetSize(ReceiptHandle builder, uint width, uint height);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int MoxReceiptSetAlignment(ReceiptHandle builder, int alignment);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int MoxReceiptSetTextDrawing(ReceiptHandle builder, int enabled);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int MoxReceiptAddText(ReceiptHandle builder, [In] byte[] utf8Text);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int MoxReceiptAddTextW(ReceiptHandle builder,
                                                    [MarshalAs(UnmanagedType.LPWStr)] string utf16Text);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int MoxReceiptSetColumns(ReceiptHandle builder, uint count, [In] uint[] widths,
                                                      [In] int[] alignments);

        /// <summary>utf8Cells: pointers to NUL-terminated UTF-8 cells (IntPtr.Zero for an empty one).</summary>
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int MoxReceiptAddRow(ReceiptHandle builder, [In] IntPtr[] utf8Cells);

        /// <summary>utf16Cells: pointers to NUL-terminated UTF-16 cells, as Marshal.StringToHGlobalUni makes.</summary>
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int MoxReceiptAddRowW(ReceiptHandle builder, [In] IntPtr[] utf16Cells);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int MoxReceiptAddRule(ReceiptHandle builder, int kind);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int MoxReceiptFeed(ReceiptHandle builder, uint lines);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int MoxReceiptCut(ReceiptHandle builder, int mode);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int MoxReceiptOpenDrawer(ReceiptHandle builder, uint pin, uint onMs, uint offMs);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int MoxReceiptAddRaw(ReceiptHandle builder, [In] byte[] bytes, uint length);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int MoxReceiptAddRaw(ReceiptHandle builder, IntPtr bytes, uint length);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int MoxReceiptAddImageFile(ReceiptHandle builder,
                                                        [MarshalAs(UnmanagedType.LPStr)] string path,
                                                        uint widthDots, int dithering);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int MoxReceiptAddImageData(ReceiptHandle builder, [In] byte[] bytes, uint length,
                                                        uint widthDots, int dithering);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int MoxReceiptAddImageData(ReceiptHandle builder, IntPtr bytes, uint length,
                                                        uint widthDots, int dithering);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int MoxReceiptAddImageGrey(ReceiptHandle builder, [In] byte[] pixels, uint width,
                                                        uint height, uint stride, uint widthDots, int dithering);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int MoxReceiptAddImageGrey(ReceiptHandle builder, IntPtr pixels, uint width,
                                                        uint height, uint stride, uint widthDots, int dithering);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int MoxReceiptAddQrCode(ReceiptHandle builder, [In] byte[] utf8Data, uint moduleDots,
                                                     int errorLevel);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int MoxReceiptAddPdf417(ReceiptHandle builder, [In] byte[] utf8Data, uint moduleDots,
                                                     uint errorLevel);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int MoxReceiptAddBarcode(ReceiptHandle builder, int type, [In] byte[] utf8Data,
                                                      uint moduleDots, uint heightDots, int digits);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int MoxReceiptGetBytes(ReceiptHandle builder, [Out] byte[] buffer, uint capacity,
                                                    out uint size);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int MoxReceiptGetBytes(ReceiptHandle builder, IntPtr buffer, uint capacity,
                                                    out uint size);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int MoxReceiptPrint(ReceiptHandle builder, int kind, uint handle);
    }
}
