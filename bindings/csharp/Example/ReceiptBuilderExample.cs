// Builds a receipt with MoxReceipt (logo, heading, items, total, QR code, barcode, cut) and prints
// it on a network printer.
// Usage: ReceiptBuilderExample LOGO [IPV4 [PORT]]   (127.0.0.1 9100 when left out)
using System;
using MoxPrinterDll;

static class ReceiptBuilderExample
{
    static void Build(Receipt receipt, string logo)
    {
        receipt.Align(ReceiptAlign.Centre).Image(logo, widthDots: 256);
        receipt.Style(ReceiptStyle.Bold).Size(2, 2).Text("MOX CAFÉ");
        receipt.Style(0).Size(1, 1).Align(ReceiptAlign.Left);
        receipt.Columns(new[] { 30, 11 }, new[] { ReceiptAlign.Left, ReceiptAlign.Right });
        receipt.Row("Crème brûlée", "4.50");
        receipt.Row("Café crème", "3.20");
        receipt.Rule(ReceiptRule.Double);
        receipt.Style(ReceiptStyle.Bold).Row("TOTAL", "7.70");
        receipt.Style(0).Align(ReceiptAlign.Centre).QrCode("https://mox.example/r/1042", 6);
        receipt.Barcode(BarcodeType.Code128, "R1042", heightDots: 60);
        receipt.Cut(ReceiptCut.Partial);
    }

    static int Main(string[] args)
    {
        if (args.Length < 1)
        {
            Console.Error.WriteLine("Usage: ReceiptBuilderExample LOGO [IPV4 [PORT]]");
            return 2;
        }
        string ip = args.Length > 1 ? args[1] : "127.0.0.1";
        int port = args.Length > 2 ? int.Parse(args[2]) : 9100;
        try
        {
            using (PrinterConnection printer = PrinterConnection.OpenNetwork(ip, port))
            using (Receipt receipt = new Receipt())
            {
                Build(receipt, args[0]);
                receipt.PrintTo(printer);
                Confirmation confirmation = printer.ConfirmPrinted(10000);
                Console.WriteLine("receipt " + confirmation);
                return confirmation.Printed ? 0 : 1;
            }
        }
        catch (Exception error) when (error is MoxPrinterException || error is MoxReceiptException)
        {
            Console.Error.WriteLine(error.Message);
            return 1;
        }
    }
}
