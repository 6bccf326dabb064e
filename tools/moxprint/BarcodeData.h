#pragma once
// Barcode data as typed after --barcode TYPE:DATA, checked and put in the form the printer's
// GS k m n command takes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mox::print {

struct BarcodeData {
    std::string type;         // as the user knows it: "EAN13"
    std::uint8_t system = 0;  // m of GS k m n
    std::string data;         // d1...dn, check digit included where the symbology has one
};

// TYPE is one of UPC-A, UPC-E, EAN13, EAN8, CODE39, ITF, CODABAR, CODE93, CODE128, in any letter
// case, with or without a dash. A check digit left out of UPC and EAN data is computed; a wrong
// one is refused. CODE128 data is plain ASCII text: the code sets are chosen here. Throws
// UsageError saying what is wrong with the data.
BarcodeData ParseBarcode(std::string_view typeAndData);

// GS k m n d1...dn.
std::vector<std::uint8_t> BarcodeCommand(const BarcodeData& barcode);

// The names ParseBarcode takes, for messages and help.
inline constexpr const char* BarcodeTypeNames =
    "UPC-A, UPC-E, EAN13, EAN8, CODE39, ITF, CODABAR, CODE93, CODE128";

}  // namespace mox::print
