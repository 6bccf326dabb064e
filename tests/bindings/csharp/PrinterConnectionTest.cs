// PrinterConnection on the Linux library under mono: the bytes its calls send, its exceptions,
// its handles when an earlier port of the same kind closes, and what it makes of a printer's
// status and confirmation answers.
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Net;
using System.Net.Sockets;
using System.Runtime.InteropServices;
using System.Threading;
using MoxPrinterDll;
using static Expectations;

// A printer on loopback that answers DLE EOT n with its status[n] (nothing when missing), and
// GS ( H 48 with the process ID when it answers IDs; or closes its side of the connection at the
// first byte it receives.
sealed class ScriptedPrinter : IDisposable
{
    readonly TcpListener listener = new TcpListener(IPAddress.Loopback, 0);
    readonly Dictionary<int, byte> status;
    readonly bool answersIds, hangsUp;
    readonly Thread thread;
    readonly MemoryStream received = new MemoryStream();
    public readonly PrinterConnection Printer;

    public ScriptedPrinter(Dictionary<int, byte> status, bool answersIds = false, bool hangsUp = false)
    {
        this.status = status;
        this.answersIds = answersIds;
        this.hangsUp = hangsUp;
        listener.Start();
        thread = new Thread(Serve) { IsBackground = true };
        thread.Start();
        Printer = PrinterConnection.OpenNetwork("127.0.0.1", ((IPEndPoint)listener.LocalEndpoint).Port);
    }

    public byte[] Received { get { lock (received) return received.ToArray(); } }

    void Serve()
    {
        using (Socket connection = listener.AcceptSocket())
        {
            List<byte> pending = new List<byte>();
            byte[] buffer = new byte[256];
            int count;
            try
            {
                bool closed = false;
                while ((count = connection.Receive(buffer)) > 0)
                {
                    lock (received) received.Write(buffer, 0, count);
                    if (hangsUp)
                    {
                        // Its end closed, it reads on: the port sees the line closed, never a reset.
                        if (!closed) connection.Shutdown(SocketShutdown.Send);
                        closed = true;
                        continue;
                    }
                    pending.AddRange(buffer.Take(count));
                    Answer(connection, pending);
                }
            }
            catch (SocketException)
            {
                // A port closed with answers left unread resets the line: the test is over.
            }
        }
    }

    void Answer(Socket connection, List<byte> pending)
    {
        while (pending.Count > 0)
        {
            if (pending[0] == 0x10 && pending.Count >= 2 && pending[1] == 0x04)
            {
                if (pending.Count < 3) return;
                if (status.ContainsKey(pending[2])) connection.Send(new[] { status[pending[2]] });
                pending.RemoveRange(0, 3);
            }
            else if (pending[0] == 0x1D && pending.Count >= 3 && pending[1] == 0x28 && pending[2] == 0x48)
            {
                if (pending.Count < 11) return;
                if (answersIds)
                    connection.Send(new byte[] { 0x37, 0x22, pending[7], pending[8], pending[9], pending[10], 0 });
                pending.RemoveRange(0, 11);
            }
            else if ((pending[0] == 0x10 || pending[0] == 0x1D) && pending.Count < 3) return;
            else pending.RemoveAt(0);
        }
    }

    public void Dispose()
    {
        Printer.Dispose();
        thread.Join(10000);
        listener.Stop();
    }
}

static class PrinterConnectionTest
{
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
                    Met();
                }
            }
        }
        finally
        {
            listener.Stop();
        }
    }

    static readonly Dictionary<int, byte> Ready =
        new Dictionary<int, byte> { { 1, 0x12 }, { 2, 0x12 }, { 3, 0x12 }, { 4, 0x12 } };

    static void StatusReadsAsNamedConditions()
    {
        // (answers to DLE EOT 1-4, conditions that must be reported, conditions that must not)
        var cases = new[] {
            Tuple.Create(new byte[] { 0x12, 0x12, 0x12, 0x12 }, PrinterCondition.Online,
                         PrinterCondition.CoverOpen | PrinterCondition.PaperOut | PrinterCondition.PaperNearEnd),
            Tuple.Create(new byte[] { 0x1A, 0x16, 0x12, 0x12 }, PrinterCondition.CoverOpen,
                         PrinterCondition.Online | PrinterCondition.PaperOut),
            Tuple.Create(new byte[] { 0x12, 0x12, 0x12, 0x7E }, PrinterCondition.PaperNearEnd | PrinterCondition.PaperOut,
                         PrinterCondition.CoverOpen),
            Tuple.Create(new byte[] { 0x12, 0x12, 0x1A, 0x12 }, PrinterCondition.CutterError, PrinterCondition.PaperOut),
        };
        foreach (var c in cases)
        {
            var answers = new Dictionary<int, byte>();
            for (int n = 1; n <= 4; n++) answers[n] = c.Item1[n - 1];
            PrinterStatus status;
            using (ScriptedPrinter scripted = new ScriptedPrinter(answers)) status = scripted.Printer.QueryStatus(2000);
            string what = Hex(c.Item1) + " read as " + status + " (" + status.Conditions + ")";
            Expect(status.Raw.SequenceEqual(c.Item1), what + ": raw " + Hex(status.Raw));
            Expect(status.Has(c.Item2), what + ": lacks " + c.Item2);
            Expect((status.Conditions & c.Item3) == 0, what + ": has some of " + c.Item3);
            Expect(status.Online == ((c.Item1[0] & 0x08) == 0) && status.ToString().StartsWith("offline") != status.Online,
                   what + ": Online and its text");
        }
    }

    static void ConfirmationOutcomes()
    {
        var paperOut = new Dictionary<int, byte> { { 1, 0x12 }, { 2, 0x32 }, { 3, 0x12 }, { 4, 0x72 } };
        // (printer, time-out, outcome, what its text begins with)
        var cases = new[] {
            Tuple.Create(new Func<ScriptedPrinter>(() => new ScriptedPrinter(Ready, answersIds: true)), 5000,
                         ConfirmOutcome.Printed, "printed ("),
            Tuple.Create(new Func<ScriptedPrinter>(() => new ScriptedPrinter(paperOut)), 5000,
                         ConfirmOutcome.NotPrinted, "not printed: "),
            Tuple.Create(new Func<ScriptedPrinter>(() => new ScriptedPrinter(Ready)), 700,
                         ConfirmOutcome.NoProcessId, "no process id ("),
            Tuple.Create(new Func<ScriptedPrinter>(() => new ScriptedPrinter(new Dictionary<int, byte>())), 700,
                         ConfirmOutcome.Unknown, "unknown ("),
            Tuple.Create(new Func<ScriptedPrinter>(() => new ScriptedPrinter(Ready, hangsUp: true)), 5000,
                         ConfirmOutcome.ConnectionLost, "connection lost ("),
        };
        foreach (var c in cases)
        {
            Confirmation confirmation;
            using (ScriptedPrinter scripted = c.Item1())
            {
                scripted.Printer.Write(new byte[] { 0x1B, 0x40, 0x41, 0x0A });
                confirmation = scripted.Printer.ConfirmPrinted(c.Item2);
            }
            Expect(confirmation.Outcome == c.Item3 && confirmation.Printed == (c.Item3 == ConfirmOutcome.Printed),
                   "confirmation " + c.Item3 + ", not " + confirmation);
            Expect(confirmation.ToString().StartsWith(c.Item4), "the text of " + c.Item3 + ": " + confirmation);
            if (c.Item3 == ConfirmOutcome.NotPrinted)
                Expect(confirmation.Status.PaperOut && confirmation.ToString().Contains("paper out"),
                       "the reason is paper out: " + confirmation);
        }
    }

    static void StatusFailuresThrowTheirOwnExceptions()
    {
        // (printer's answers, call, the exception it must throw, whether anything may be sent)
        var cases = new[] {
            Tuple.Create(new Dictionary<int, byte>(), new Action<PrinterConnection>(p => p.QueryStatus(300)),
                         typeof(NoAnswerException), true),
            Tuple.Create(Ready, new Action<PrinterConnection>(p => p.ReadAutomaticStatus(300)),
                         typeof(NoAnswerException), true),
            Tuple.Create(Ready, new Action<PrinterConnection>(p => p.QueryStatus(0)), typeof(BadTimeoutException), false),
            Tuple.Create(Ready, new Action<PrinterConnection>(p => p.ConfirmPrinted(0)),
                         typeof(BadTimeoutException), false),
        };
        foreach (var c in cases)
        {
            using (ScriptedPrinter scripted = new ScriptedPrinter(c.Item1))
            {
                try
                {
                    c.Item2(scripted.Printer);
                    Expect(false, c.Item3.Name + " thrown");
                }
                catch (MoxPrinterException e)
                {
                    Expect(e.GetType() == c.Item3, c.Item3.Name + ", not " + e.GetType().Name + ": " + e.Message);
                }
                if (!c.Item4)
                {
                    Thread.Sleep(100);
                    Expect(scripted.Received.Length == 0, c.Item3.Name + " sent nothing, not " + Hex(scripted.Received));
                }
            }
        }
    }

    static int Main()
    {
        TextAndRawDataArriveAsSent();
        FailuresThrowWithTheirMeaning();
        LaterConnectionsKeepTheirSocketsWhenAnEarlierOneCloses();
        StatusReadsAsNamedConditions();
        ConfirmationOutcomes();
        StatusFailuresThrowTheirOwnExceptions();
        return Summary();
    }
}
