#pragma once
// Symbols encoded with zint: the one place that reads zint's symbol record.

#include <string>
#include <string_view>

#include "receipt/SymbolModules.h"

namespace mox::receipt {

struct ZintRequest {
    int symbology;  // zint's BARCODE_ number
    std::string_view data;
    int option1 = -1;  // zint's symbol-specific options, -1 and 0 for their defaults
    int option2 = 0;
};

struct ZintSymbol {
    ModuleGrid grid;
    // The human-readable text zint makes of the data, with the check digits it adds.
    std::string text;
};

// MOX_RECEIPT_TOO_LONG or MOX_RECEIPT_BAD_DATA with zint's words when it refuses the data.
SymbolResult<ZintSymbol> EncodeWithZint(const ZintRequest& request);

}  // namespace mox::receipt
