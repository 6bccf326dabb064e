// Receipt on the Linux libraries under mono: its UTF-16 text and rows against the library's UTF-8
// calls, printing on a port, its exceptions with their codes and words, rows against columns,
// and a disposed builder.
using System;
using System.IO;
using System.Linq;
using System.Runtime.InteropServices;
using System.Text;
using MoxPrinterDll;
using static Expectations;

static class ReceiptTest
{
    static byte[] Utf8(string text)
    {
        return Encoding.UTF8.GetBytes(text + "\0");
    }

    // The job of the same receipt made with the narrow calls on a builder of the test's own.
    static byte[] NarrowJob(string heading, string[] cells)
    {
        ReceiptHandle builder;
        Expect(MoxReceiptNative.MoxReceiptCreate(null, out builder) == 0, "a builder for the generic printer");
        using (builder)
        {
            MoxReceiptNative.MoxReceiptAddText(builder, Utf8(heading));
            MoxReceiptNative.MoxReceiptSetColumns(builder, 2, new uint[] { 12, 8 }, new[] { 0, 2 });
            IntPtr[] pointers = cells.Select(c => c == null ? IntPtr.Zero : Marshal.AllocHGlobal(Utf8(c).Length)).ToArray();
            try
            {
                for (int i = 0; i < cells.Length; i++)
                    if (cells[i] != null) Marshal.Copy(Utf8(cells[i]), 0, pointers[i], Utf8(cells[i]).Length);
                Expect(MoxReceiptNative.MoxReceiptAddRow(builder, pointers) >= 0, "the narrow row is taken");
            }
            finally
            {
                foreach (IntPtr pointer in pointers)
                    if (pointer != IntPtr.Zero) Marshal.FreeHGlobal(pointer);
            }
            MoxReceiptNative.MoxReceiptCut(builder, 1);
            uint size;
            MoxReceiptNative.MoxReceiptGetBytes(builder, IntPtr.Zero, 0, out size);
            byte[] job = new byte[size];
            MoxReceiptNative.MoxReceiptGetBytes(builder, job, size, out size);
            return job;
        }
    }

    static void WideTextMakesTheJobOfTheNarrowCalls()
    {
        string heading = "Grüße € \U0001F600";
        string[] cells = { "Crème brûlée", null };
        using (Receipt receipt = new Receipt())
        {
            receipt.Text(heading);
            receipt.Columns(new[] { 12, 8 }, new[] { ReceiptAlign.Left, ReceiptAlign.Right });
            receipt.Row(cells);
            receipt.Cut(ReceiptCut.Partial);
            byte[] wide = receipt.GetBytes(), narrow = NarrowJob(heading, cells);
            Expect(wide.SequenceEqual(narrow), "the job " + BitConverter.ToString(wide) + ", not " + BitConverter.ToString(narrow));
        }
    }

    static void PrintToSendsTheJobToThePort()
    {
        string path = Path.GetTempFileName();
        try
        {
            byte[] job;
            using (PrinterConnection port = PrinterConnection.OpenParallel(path))
            using (Receipt receipt = new Receipt())
            {
                receipt.Text("Hello");
                receipt.Cut();
                receipt.PrintTo(port);
                job = receipt.GetBytes();
            }
            Expect(File.ReadAllBytes(path).SequenceEqual(job), "the port got the whole job");
        }
        finally
        {
            File.Delete(path);
        }
    }

    static void RefusedCallsThrowTheirCodeAndWords()
    {
        var cases = new Tuple<string, Action<Receipt>, string, ReceiptResult>[]
        {
            Tuple.Create<string, Action<Receipt>, string, ReceiptResult>(
                "size 9", r => r.Size(9, 1), "MoxReceiptSetSize", ReceiptResult.BadSize),
            Tuple.Create<string, Action<Receipt>, string, ReceiptResult>(
                "a rule of kind 7", r => r.Rule((ReceiptRule)7), "MoxReceiptAddRule", ReceiptResult.BadValue),
            Tuple.Create<string, Action<Receipt>, string, ReceiptResult>(
                "a row before columns", r => r.Row("a"), "MoxReceiptAddRowW", ReceiptResult.NoColumns),
            Tuple.Create<string, Action<Receipt>, string, ReceiptResult>(
                "a wrong check digit", r => r.Barcode(BarcodeType.Ean13, "4006381333932"), "MoxReceiptAddBarcode",
                ReceiptResult.BadData),
        };
        foreach (var c in cases)
        {
            using (Receipt receipt = new Receipt())
            {
                receipt.Text("kept");
                byte[] before = receipt.GetBytes();
                try
                {
                    c.Item2(receipt);
                    Expect(false, c.Item1 + ": nothing thrown");
                }
                catch (MoxReceiptException e)
                {
                    Expect(e.Call == c.Item3 && e.Code == c.Item4, c.Item1 + ": " + e.Call + " " + e.Code);
                    Expect(e.Words.Length > 0 && e.Message.Contains(e.Words), c.Item1 + ": the words in " + e.Message);
                }
                Expect(receipt.GetBytes().SequenceEqual(before), c.Item1 + ": the job stays as it was");
            }
        }
        try
        {
            new Receipt("no-such-printer").Dispose();
            Expect(false, "an unknown profile: nothing thrown");
        }
        catch (MoxReceiptException e)
        {
            Expect(e.Code == ReceiptResult.UnknownProfile, "an unknown profile: " + e.Code);
        }
    }

    static void RowsMustFillTheColumnsAndADisposedReceiptRefuses()
    {
        Receipt receipt = new Receipt();
        receipt.Columns(new[] { 5, 5, 5 }, new[] { ReceiptAlign.Left, ReceiptAlign.Left, ReceiptAlign.Left });
        byte[] before = receipt.GetBytes();
        foreach (string[] cells in new[] { new[] { "a", "b" }, new[] { "a", "b", "c", "d" } })
        {
            try
            {
                receipt.Row(cells);
                Expect(false, cells.Length + " cells for 3 columns taken");
            }
            catch (ArgumentException)
            {
                Met();
            }
        }
        Expect(receipt.GetBytes().SequenceEqual(before), "the refused rows left the job");
        receipt.Dispose();
        receipt.Dispose();
        try
        {
            receipt.Text("after");
            Expect(false, "a disposed receipt took text");
        }
        catch (ObjectDisposedException)
        {
            Met();
        }
    }

    static int Main()
    {
        WideTextMakesTheJobOfTheNarrowCalls();
        PrintToSendsTheJobToThePort();
        RefusedCallsThrowTheirCodeAndWords();
        RowsMustFillTheColumnsAndADisposedReceiptRefuses();
        return Summary();
    }
}
