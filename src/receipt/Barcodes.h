#pragma once
// 1D barcodes: the data checked for their type and put in the form GS k takes, the commands
// that print them, and what zint takes to draw them instead.

#include <cstdint>
#include <string>
#include <string_view>

#include "receipt/SymbolModules.h"

namespace mox::receipt {

struct CheckedBarcode {
    std::uint8_t system = 0;  // m of GS k m n
    std::string commandData;  // d1...dn, check digit included, CODE128's code sets chosen
    int zintSymbology = 0;    // zint's BARCODE_ number and data for the same symbol
    std::string zintData;
};

// type is MOX_RECEIPT_BARCODE_. MOX_RECEIPT_BAD_VALUE for an unknown type, MOX_RECEIPT_BAD_DATA
// saying what is wrong with the data, MOX_RECEIPT_TOO_LONG past what GS k takes.
SymbolResult<CheckedBarcode> CheckBarcode(std::int32_t type, std::string_view data);

// GS H (digits as MOX_RECEIPT_DIGITS_ says), GS h, GS w, then GS k m n d1...dn.
std::string BarcodeCommands(const CheckedBarcode& barcode, std::uint32_t moduleDots,
                            std::uint32_t heightDots, std::int32_t digits);

}  // namespace mox::receipt
