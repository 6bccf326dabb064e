// One open port of the library, closed by Dispose. Handles are positions in the table of their
// kind: closing a serial, network or USB port moves the later ports of that kind down one, so
// the connections opened here keep their handles right as long as the ports of a kind are opened
// and closed through this class only.
using System;
using System.Collections.Generic;
using System.Threading;

namespace MoxPrinterDll
{
    /// <summary>A call of the library that failed, with its result and what that means.</summary>
    public class MoxPrinterException : Exception
    {
        public string Call { get; private set; }
        public int Code { get; private set; }

        public MoxPrinterException(string call, int code, PortKind kind)
            : base(call + " returned " + code + ": " + MoxResultMeanings.Describe(call, code, kind))
        {
            Call = call;
            Code = code;
        }
    }

    public sealed class PrinterConnection : IDisposable
    {
        static readonly Dictionary<PortKind, List<PrinterConnection>> OpenPorts =
            new Dictionary<PortKind, List<PrinterConnection>>();
        static readonly object OpenPortsLock = new object();

        readonly bool stopsSockets;
        bool closed;

        public PortKind Kind { get; private set; }
        public uint Handle { get; private set; }

        PrinterConnection(PortKind kind, int handle, bool stopsSockets)
        {
            Kind = kind;
            Handle = (uint)handle;
            this.stopsSockets = stopsSockets;
            lock (OpenPortsLock)
            {
                if (!OpenPorts.ContainsKey(kind)) OpenPorts[kind] = new List<PrinterConnection>();
                OpenPorts[kind].Add(this);
            }
        }

        /// <summary>A TCP printer at a dotted IPv4 address (raw port 9100 for most printers).</summary>
        public static PrinterConnection OpenNetwork(string ipv4, int port = 9100, int timeoutMs = 3000)
        {
            string[] octets = ipv4.Split('.');
            if (octets.Length != 4) throw new ArgumentException("not a dotted IPv4 address: " + ipv4);
            uint ip = 0;
            foreach (string octet in octets) ip = (ip << 8) | byte.Parse(octet);
            if (MoxPrinter.InitNetSev() == 0) throw new MoxPrinterException("InitNetSev", 0, PortKind.Net);
            int handle = MoxPrinter.ConnectNetPort(ip, (uint)port, (uint)timeoutMs);
            if (handle <= 0)
            {
                MoxPrinter.CloseNetServ();
                throw new MoxPrinterException("ConnectNetPort", handle, PortKind.Net);
            }
            return new PrinterConnection(PortKind.Net, handle, true);
        }

        /// <summary>A serial port: parity 0-4 (none, odd, even, mark, space), dtrControl 0-2
        /// (off, on, handshake), stopBits 0-2 (1, 1.5, 2).</summary>
        public static PrinterConnection OpenSerial(string portName, int baudRate = 9600, int parity = 0,
                                                   int byteSize = 8, int dtrControl = 1,
                                                   int stopBits = 0)
        {
            int handle = MoxPrinter.OpenComW(portName, (uint)baudRate, (uint)parity, (uint)byteSize,
                                             (uint)dtrControl, (uint)stopBits);
            if (handle <= 0) throw new MoxPrinterException("OpenComW", handle, PortKind.Com);
            return new PrinterConnection(PortKind.Com, handle, false);
        }

        public static PrinterConnection OpenParallel(string name)
        {
            int handle = MoxPrinter.OpenLptW(name);
            if (handle <= 0) throw new MoxPrinterException("OpenLptW", handle, PortKind.Lpt);
            return new PrinterConnection(PortKind.Lpt, handle, false);
        }

        /// <summary>The first USB printer of a known vendor, or the device with vid and pid.</summary>
        public static PrinterConnection OpenUsb(int vid = 0, int pid = 0)
        {
            bool any = vid == 0 && pid == 0;
            int handle = any ? MoxPrinter.OpenUsb() : MoxPrinter.OpenUsbEx((uint)vid, (uint)pid);
            if (handle <= 0) throw new MoxPrinterException(any ? "OpenUsb" : "OpenUsbEx", handle, PortKind.Usb);
            return new PrinterConnection(PortKind.Usb, handle, false);
        }

        /// <summary>Sends the bytes; the number the port took. It may be fewer when a write failed
        /// part-way or a network printer took fewer: those bytes arrived, so send only the rest again.</summary>
        public int Write(byte[] data)
        {
            CheckOpen();
            uint length = (uint)data.Length;
            switch (Kind)
            {
                case PortKind.Com: return Checked("WriteCom", MoxPrinter.WriteCom(Handle, data, length), length > 0);
                case PortKind.Lpt: return Checked("WriteLpt", MoxPrinter.WriteLpt(Handle, data, length), length > 0);
                case PortKind.Usb:
                    int usb = MoxPrinter.WriteUsb(Handle, data, length);
                    // Anything but the whole count is a failure: a positive result is an error number.
                    if (usb != data.Length) throw new MoxPrinterException("WriteUsb", usb, Kind);
                    return usb;
                default: return Checked("WriteToNetPort", MoxPrinter.WriteToNetPort(Handle, data, length), length > 0);
            }
        }

        /// <summary>What has arrived, at most count bytes; empty when nothing has.</summary>
        public byte[] Read(int count)
        {
            CheckOpen();
            byte[] buffer = new byte[count];
            int read;
            switch (Kind)
            {
                case PortKind.Com: read = MoxPrinter.ReadCom(Handle, buffer, (uint)count); break;
                case PortKind.Lpt: read = MoxPrinter.ReadLpt(Handle, buffer, (uint)count); break;
                case PortKind.Usb: read = MoxPrinter.ReadUsb(Handle, buffer, (uint)count); break;
                default:
                    read = MoxPrinter.ReadFromNetPort(Handle, buffer, (uint)count);
                    if (read == MoxResult.NetNoData) read = 0;
                    else if (read <= 0) throw new MoxPrinterException("ReadFromNetPort", read, Kind);
                    break;
            }
            Array.Resize(ref buffer, Math.Max(read, 0));
            return buffer;
        }

        /// <summary>UTF-16 text converted to codePage. This does not switch the printer's code
        /// table: send ESC t n for that code page first.</summary>
        public int SendText(string text, int codePage)
        {
            CheckOpen();
            return Checked("SendStringW", MoxPrinter.SendStringW(Kind, Handle, text, (uint)codePage), text.Length > 0);
        }

        /// <summary>Bytes written as hex text, such as "1B 40" or "1b40\r\n1D5601".</summary>
        public int SendHex(string hex)
        {
            CheckOpen();
            return Checked("SendHexByStringA", MoxPrinter.SendHexByStringA(Kind, Handle, hex), true);
        }

        /// <summary>GS V: a full cut, or a partial one.</summary>
        public void Cut(bool partial = false)
        {
            CheckOpen();
            Checked("SendCmd_CutPaper", MoxPrinter.SendCmd_CutPaper(Kind, Handle, partial ? 1 : 0), true);
        }

        /// <summary>count line feeds (1 to 100).</summary>
        public void Feed(int count = 1)
        {
            CheckOpen();
            Checked("SendCmd_LineFeed", MoxPrinter.SendCmd_LineFeed(Kind, Handle, count), true);
        }

        /// <summary>Sends the real-time status request DLE EOT n and waits for its one byte;
        /// null when none came within timeoutMs.</summary>
        public byte? RequestStatus(int n = 1, int timeoutMs = 1000)
        {
            Write(new byte[] { 0x10, 0x04, (byte)n });
            DateTime deadline = DateTime.UtcNow.AddMilliseconds(timeoutMs);
            do
            {
                byte[] reply = Read(1);
                if (reply.Length == 1) return reply[0];
                Thread.Sleep(10);
            } while (DateTime.UtcNow < deadline);
            return null;
        }

        /// <summary>Asks DLE EOT 1 to 4. Throws NoAnswerException when the printer did not answer
        /// them all within timeoutMs, PortFailedException when the port failed.</summary>
        public PrinterStatus QueryStatus(int timeoutMs = 1000)
        {
            return ReadStatus("QueryPrinterStatus", MoxPrinter.QueryPrinterStatus, timeoutMs);
        }

        /// <summary>The next automatic status block (after GS a n asked for them).</summary>
        public PrinterStatus ReadAutomaticStatus(int timeoutMs = 1000)
        {
            return ReadStatus("ReadAutomaticStatus", MoxPrinter.ReadAutomaticStatus, timeoutMs);
        }

        /// <summary>Waits until the printer confirms that everything sent so far has been
        /// printed, or reports why not. Call it once a whole job has been sent.</summary>
        public Confirmation ConfirmPrinted(int timeoutMs = 10000)
        {
            MoxPrinterStatus record;
            int result = Ask("ConfirmPrinted", MoxPrinter.ConfirmPrinted, timeoutMs, out record);
            if (!Enum.IsDefined(typeof(ConfirmOutcome), result))
                throw new MoxPrinterException("ConfirmPrinted", result, Kind);
            return new Confirmation((ConfirmOutcome)result, new PrinterStatus(record));
        }

        delegate int StatusCall(PortKind kind, uint handle, uint timeoutMs, out MoxPrinterStatus status);

        PrinterStatus ReadStatus(string name, StatusCall call, int timeoutMs)
        {
            MoxPrinterStatus record;
            int result = Ask(name, call, timeoutMs, out record);
            if (result != MoxResult.ReplyRead) throw new MoxPrinterException(name, result, Kind);
            return new PrinterStatus(record);
        }

        int Ask(string name, StatusCall call, int timeoutMs, out MoxPrinterStatus record)
        {
            CheckOpen();
            int result = call(Kind, Handle, (uint)timeoutMs, out record);
            if (result < 0) throw StatusErrors.For(name, result, Kind);
            return result;
        }

        public void Dispose()
        {
            if (closed) return;
            closed = true;
            switch (Kind)
            {
                case PortKind.Com: MoxPrinter.CloseCom(Handle); break;
                case PortKind.Lpt: MoxPrinter.CloseLpt(Handle); break;
                case PortKind.Usb: MoxPrinter.CloseUsb(Handle); break;
                default: MoxPrinter.CloseNetPor(Handle); break;
            }
            if (stopsSockets) MoxPrinter.CloseNetServ();
            lock (OpenPortsLock)
            {
                List<PrinterConnection> ports = OpenPorts[Kind];
                int place = ports.IndexOf(this);
                ports.RemoveAt(place);
                // A closed parallel port keeps its place in the table; the others move down.
                if (Kind != PortKind.Lpt)
                    for (int i = place; i < ports.Count; i++) ports[i].Handle--;
            }
        }

        void CheckOpen()
        {
            if (closed) throw new ObjectDisposedException("PrinterConnection");
        }

        // A negative result is a failure code; 0 is one too when there was something to send.
        int Checked(string call, int result, bool expectsBytes)
        {
            if (result < 0 || (result == 0 && expectsBytes)) throw new MoxPrinterException(call, result, Kind);
            return result;
        }
    }
}
