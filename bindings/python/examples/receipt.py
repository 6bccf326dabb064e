"""Prints a short receipt on a network printer, reads its status back and confirms that it printed.

Usage: python3 receipt.py [IPV4 [PORT]]   (127.0.0.1 9100 when left out)
"""

import sys

import moxprinter

# Windows-1252: every Windows has it, it has the euro sign, and it is code table 16 (WPC1252).
CODE_PAGE = 1252


def main(arguments):
    host = arguments[0] if arguments else "127.0.0.1"
    port = int(arguments[1]) if len(arguments) > 1 else 9100
    try:
        with moxprinter.NetworkPrinter(host, port) as printer:
            # Initialise, then select code table 16: send_text converts, it does not switch.
            printer.send_hex("1B 40 1B 74 10")
            printer.send_hex("1B 61 01 1B 45 01")
            printer.send_text("MOX CAFÉ\n", CODE_PAGE)
            printer.send_hex("1B 45 00 1B 61 00")
            printer.send_text("Crème brûlée  4,50 €\n", CODE_PAGE)
            printer.send_text("Café crème    3,20 €\n", CODE_PAGE)
            printer.send_text("TOTAL         7,70 €\n", CODE_PAGE)
            printer.feed(3)
            printer.cut(partial=True)
            status = printer.request_status(1)
            if status is None:
                print("the printer did not answer the status request", file=sys.stderr)
                return 1
            print("status 0x%02X %s" % (status, "offline" if status & 0x08 else "online"))
            # Only the printer knows whether the paper ran out on the way: ask it.
            confirmation = printer.confirm_printed(timeout_ms=10000)
    except moxprinter.MoxPrinterError as error:
        print(error, file=sys.stderr)
        return 1
    print("receipt %s" % confirmation)
    return 0 if confirmation.printed else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
