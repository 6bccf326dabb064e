// Short meanings of the results a call can fail with, for messages and exceptions.
using System.Collections.Generic;

namespace MoxPrinterDll
{
    public static class MoxResultMeanings
    {
        // The three calls that ask the printer share their codes; declared before Meanings,
        // which is built from them.
        static readonly Dictionary<int, string> StatusMeanings = new Dictionary<int, string>
        {
            { MoxResult.KindUnknown, "the port kind is not 1 to 4; nothing was sent" },
            { MoxResult.ReplyNoStatus, "no status record was given; nothing was sent" },
            { MoxResult.ReplyBadHandle, "no open port of that kind has the handle; nothing was sent" },
            { MoxResult.ReplyBadTimeout, "the time-out is 0; nothing was sent" },
            { MoxResult.ReplyNoAnswer, "the printer did not answer within the time-out" },
            { MoxResult.ReplyPortFailed, "a write or read failed, or the printer closed the line" },
        };

        static readonly Dictionary<int, string> ConfirmMeanings = new Dictionary<int, string>(StatusMeanings)
        {
            { (int)ConfirmOutcome.Printed, "everything sent before has been printed" },
            { (int)ConfirmOutcome.NotPrinted, "the printer reports why it does not print" },
            { (int)ConfirmOutcome.Unknown, "the printer answered nothing within the time-out" },
            { (int)ConfirmOutcome.ConnectionLost, "the port failed or closed before the answer: unknown" },
            { (int)ConfirmOutcome.NoProcessId, "the printer reports no fault but did not confirm in time" },
        };

        static readonly Dictionary<string, Dictionary<int, string>> Meanings =
            new Dictionary<string, Dictionary<int, string>>
        {
            { "OpenComW", new Dictionary<int, string> {
                { MoxResult.ComOpenFailed, "the port does not exist, is in use or is refused" },
                { MoxResult.ComBadByteSize, "the data bits are outside 4 to 8" },
                { MoxResult.ComBadParity, "the parity is above 4" },
                { MoxResult.ComBadDtrControl, "the DTR control is above 2" },
                { MoxResult.ComBadStopBits, "the stop bits are above 2" } } },
            { "WriteCom", new Dictionary<int, string> {
                { 0, "the write failed or the handle names no open port" } } },
            { "OpenLptW", new Dictionary<int, string> {
                { MoxResult.LptOpenFailed, "the device could not be opened" } } },
            { "WriteLpt", new Dictionary<int, string> {
                { 0, "the write failed, timed out or the handle names no open port" } } },
            { "InitNetSev", new Dictionary<int, string> {
                { 0, "the sockets layer did not start at version 1.1" } } },
            { "ConnectNetPort", new Dictionary<int, string> {
                { MoxResult.NetNoSocket, "no socket: the sockets layer is not started, or the table is full" },
                { MoxResult.NetNotNonblocking, "the socket refused non-blocking mode" },
                { MoxResult.NetTimedOut, "no connection within the time-out (or the printer refused it)" },
                { MoxResult.NetSelectFailed, "the wait for the connection failed" } } },
            { "WriteToNetPort", new Dictionary<int, string> {
                { MoxResult.NetWriteFailed, "the printer took no byte: the send failed or its buffer is full" },
                { MoxResult.NetInvalidHandle, "the handle names no connection" } } },
            { "ReadFromNetPort", new Dictionary<int, string> {
                { 0, "the printer closed the connection" },
                { MoxResult.NetInvalidHandle, "the handle names no connection" } } },
            { "OpenUsb", new Dictionary<int, string> {
                { MoxResult.UsbNotFound, "no matching USB printer is present" },
                { MoxResult.UsbNoDevicePath, "the platform did not give an interface's path" },
                { MoxResult.UsbNoInterfaceList, "the platform did not list its USB interfaces" },
                { MoxResult.UsbOpenFailed, "the printer was found but could not be opened (in use, or no permission)" } } },
            { "WriteUsb", new Dictionary<int, string> {
                { MoxResult.UsbInvalidHandle, "the handle names no open device" } } },
            { "QueryPrinterStatus", StatusMeanings },
            { "ReadAutomaticStatus", StatusMeanings },
            { "ConfirmPrinted", ConfirmMeanings },
        };

        /// <summary>What code means as the result of call; kind is the port kind of a Send* call.</summary>
        public static string Describe(string call, int code, PortKind kind)
        {
            if (call.StartsWith("Send"))
            {
                if (code == MoxResult.KindUnknown) return "the port kind is not 1 to 4";
                if (call.StartsWith("SendHex") && code == MoxResult.HexNoBytes)
                    return "the hex text yields no bytes";
                if (call.StartsWith("SendHex") && code == MoxResult.HexNoBuffer)
                    return "no memory for the bytes";
                if (code == MoxResult.TextNoBuffer) return "no memory for the converted text";
                if (code == 0)
                    return "nothing was sent: the text does not convert to that code page, or the write failed";
                call = WriterOf(kind);
            }
            if (call == "OpenUsbEx") call = "OpenUsb";
            Dictionary<int, string> codes;
            string meaning;
            if (Meanings.TryGetValue(call, out codes) && codes.TryGetValue(code, out meaning))
                return meaning;
            if (call == "WriteUsb" && code > 0)
                return "the write failed with system error " + code;
            return "a result this call does not document";
        }

        static string WriterOf(PortKind kind)
        {
            switch (kind)
            {
                case PortKind.Usb: return "WriteUsb";
                case PortKind.Com: return "WriteCom";
                case PortKind.Net: return "WriteToNetPort";
                default: return "WriteLpt";
            }
        }
    }
}
