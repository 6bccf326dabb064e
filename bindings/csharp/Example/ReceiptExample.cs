// Prints a short receipt on a network printer, reads its status back and confirms that it printed.
// Usage: ReceiptExample [IPV4 [PORT]]   (127.0.0.1 9100 when left out)
using System;
using MoxPrinterDll;

static class ReceiptExample
{
    // Windows-1252: every Windows has it, it has the euro sign, and it is code table 16 (WPC1252).
    const int CodePage = 1252;

    static int Main(string[] args)
    {
        string ip = args.Length > 0 ? args[0] : "127.0.0.1";
        int port = args.Length > 1 ? int.Parse(args[1]) : 9100;
        try
        {
            using (PrinterConnection printer = PrinterConnection.OpenNetwork(ip, port))
            {
                // Initialise, then select code table 16: SendText converts, it does not switch.
                printer.SendHex("1B 40 1B 74 10");
                printer.SendHex("1B 61 01 1B 45 01");
                printer.SendText("MOX CAFÉ\n", CodePage);
                printer.SendHex("1B 45 00 1B 61 00");
                printer.SendText("Crème brûlée  4,50 €\n", CodePage);
                printer.SendText("Café crème    3,20 €\n", CodePage);
                printer.SendText("TOTAL         7,70 €\n", CodePage);
                printer.Feed(3);
                printer.Cut(partial: true);
                byte? status = printer.RequestStatus(1);
                if (status == null)
                {
                    Console.Error.WriteLine("the printer did not answer the status request");
                    return 1;
                }
                Console.WriteLine("status 0x{0:X2}{1}", status.Value,
                                  (status.Value & 0x08) == 0 ? " online" : " offline");
                // Only the printer knows whether the paper ran out on the way: ask it.
                Confirmation confirmation = printer.ConfirmPrinted(10000);
                Console.WriteLine("receipt " + confirmation);
                return confirmation.Printed ? 0 : 1;
            }
        }
        catch (MoxPrinterException e)
        {
            Console.Error.WriteLine(e.Message);
            return 1;
        }
    }
}
