"""Builds a receipt with MoxReceipt (logo, heading, items, total, QR code, barcode, cut) and prints
it on a network printer.

Usage: python3 receipt_builder.py LOGO [IPV4 [PORT]]   (127.0.0.1 9100 when left out)
"""

import sys

import moxprinter
from moxprinter import Align, Barcode, Receipt, Rule, Style

ITEMS = [("Crème brûlée", "4.50"), ("Café crème", "3.20")]


def build(receipt, logo):
    receipt.align(Align.CENTRE).image(logo, width=256)
    receipt.text("MOX CAFÉ", bold=True, size=2)
    receipt.align(Align.LEFT).columns((30, 11), (Align.LEFT, Align.RIGHT))
    for name, price in ITEMS:
        receipt.row(name, price)
    receipt.rule(Rule.DOUBLE)
    receipt.style(Style.BOLD).row("TOTAL", "7.70")
    receipt.style()
    receipt.align(Align.CENTRE).qr("https://mox.example/r/1042", module=6)
    receipt.barcode(Barcode.CODE128, "R1042", height=60)
    receipt.cut(partial=True)


def main(arguments):
    if not arguments:
        print(__doc__, file=sys.stderr)
        return 2
    host = arguments[1] if len(arguments) > 1 else "127.0.0.1"
    port = int(arguments[2]) if len(arguments) > 2 else 9100
    try:
        with moxprinter.NetworkPrinter(host, port) as printer, Receipt() as receipt:
            build(receipt, arguments[0])
            receipt.print_to(printer)
            confirmation = printer.confirm_printed(timeout_ms=10000)
    except (moxprinter.MoxPrinterError, moxprinter.MoxReceiptError) as error:
        print(error, file=sys.stderr)
        return 1
    print("receipt %s" % confirmation)
    return 0 if confirmation.printed else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
