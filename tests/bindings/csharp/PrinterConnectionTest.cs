// PrinterConnection on the Linux library under mono: the bytes its calls send, its exceptions,
// and its handles when an earlier port of the same kind closes.
using System;
using System.IO;
using System.Linq;
using System.Net;
using System.Net.Sockets;
using System.Runtime.InteropServices;
using MoxPrinterDll;

static class PrinterConnectionTest
{
    static int passed, failed;

    static void Expect(bool condition, string what)
    {
        if (condition) passed++;
        else
        {
            failed++;
            Console.WriteLine("FAIL: " + what);
        }
    }

    static string Hex(byte[] bytes)
    {
        return BitConverter.ToString(bytes);
    }

    // A parallel "port" that is a file: what the library writes lands in it.
    static void TextAndRawDataArriveAsSent()
    {
        string path = Path.GetTempFileName();
        try
        {
            using (PrinterConnection port = PrinterConnection.OpenParallel(path))
            {
                Expect(port.SendHex("1B 74 13") == 3, "SendHex sends 3 bytes");
                Expect(port.SendText("Grüße €\n", 858) == 8, "SendText sends 8 bytes");
                Expect(port.Write(new byte[] { 0x1D, 0x56, 0x01 }) == 3, "Write sends 3 bytes");
                IntPtr memory = Marshal.AllocHGlobal(2);
                try
                {
                    Marshal.WriteByte(memory, 0, 0x0A);
                    Marshal.WriteByte(memory, 1, 0x0A);
                    Expect(MoxPrinter.WriteLpt(port.Handle, memory, 2) == 2, "the IntPtr overload writes");
                }
                finally
                {
                    Marshal.FreeHGlobal(memory);
                }
            }
            byte[] expected = { 0x1B, 0x74, 0x13, (byte)'G', (byte)'r', 0x81, 0xE1, (byte)'e', (byte)' ',
                                0xD5, 0x0A, 0x1D, 0x56, 0x01, 0x0A, 0x0A };
            byte[] written = File.ReadAllBytes(path);
            Expect(written.SequenceEqual(expected), "the file holds " + Hex(written) + ", not " + Hex(expected));
        }
        finally
        {
            File.Delete(path);
        }
    }

    static void FailuresThrowWithTheirMeaning()
    {
        // A bound socket that does not listen: connections to its port are refused.
        using (Socket unused = new Socket(AddressFamily.InterNetwork, SocketType.Stream, ProtocolType.Tcp))
        {
            unused.Bind(new IPEndPoint(IPAddress.Loopback, 0));
            int port = ((IPEndPoint)unused.LocalEndPoint).Port;
            try
            {
                PrinterConnection.OpenNetwork("127.0.0.1", port, 500).Dispose();
                Expect(false, "a refused connection throws");
            }
            catch (MoxPrinterException e)
            {
                Expect(e.Call == "ConnectNetPort" && e.Code == MoxResult.NetTimedOut, "ConnectNetPort -3, not " + e.Message);
                Expect(e.Message.StartsWith("ConnectNetPort returned -3: no connection within the time-out"), e.Message);
            }
        }
        // The failed open stopped the sockets layer it started.
        Expect(MoxPrinter.CloseNetServ() == 0, "no sockets layer is left started");
        try
        {
            PrinterConnection.OpenSerial("/dev/no-such-port").Dispose();
            Expect(false, "a missing serial port throws");
        }
        catch (MoxPrinterException e)
        {
            Expect(e.Code == MoxResult.ComOpenFailed && e.Message.Contains("does not exist"), e.Message);
        }
        string path = Path.GetTempFileName();
        try
        {
            using (PrinterConnection port = PrinterConnection.OpenParallel(path))
            {
                try
                {
                    port.SendHex("1B 4G");
                    Expect(false, "hex text that is not hex throws");
                }
                catch (MoxPrinterException e)
                {
                    Expect(e.Code == MoxResult.HexNoBytes && e.Message.Contains("yields no bytes"), e.Message);
                }
            }
            Expect(new FileInfo(path).Length == 0, "nothing of the bad hex text was written");
        }
        finally
        {
            File.Delete(path);
        }
    }

    static void LaterConnectionsKeepTheirSocketsWhenAnEarlierOneCloses()
    {
        TcpListener listener = new TcpListener(IPAddress.Loopback, 0);
        listener.Start();
        try
        {
            int port = ((IPEndPoint)listener.LocalEndpoint).Port;
            PrinterConnection first = PrinterConnection.OpenNetwork("127.0.0.1", port);
            using (Socket firstEnd = listener.AcceptSocket())
            using (PrinterConnection second = PrinterConnection.OpenNetwork("127.0.0.1", port))
            using (Socket secondEnd = listener.AcceptSocket())
            {
                Expect(first.Handle == 1 && second.Handle == 2, "handles 1 and 2");
                first.Dispose();
                Expect(second.Handle == 1, "the second connection moved down to handle 1");
                second.Write(new byte[] { 0x41, 0x42 });
                byte[] buffer = new byte[16];
                secondEnd.ReceiveTimeout = 5000;
                int received = secondEnd.Receive(buffer);
                Expect(received == 2 && buffer[0] == 0x41 && buffer[1] == 0x42, "the bytes reached the second socket");
                firstEnd.ReceiveTimeout = 5000;
                Expect(firstEnd.Receive(buffer) == 0, "the first socket was closed and got nothing");
                try
                {
                    first.Write(new byte[] { 0x41 });
                    Expect(false, "a disposed connection throws");
                }
                catch (ObjectDisposedException)
                {
                    passed++;
                }
            }
        }
        finally
        {
            listener.Stop();
        }
    }

    static int Main()
    {
        TextAndRawDataArriveAsSent();
        FailuresThrowWithTheirMeaning();
        LaterConnectionsKeepTheirSocketsWhenAnEarlierOneCloses();
        Console.WriteLine("{0} passed, {1} failed", passed, failed);
        return failed == 0 ? 0 : 1;
    }
}
