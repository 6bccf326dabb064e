#pragma once
// A symbol encoded with zint, as its modules: the one place that reads zint's symbol record.

#include <optional>
#include <string>

#include "picture/DotImage.h"

namespace mox::picture {

struct ZintRequest {
    int symbology;  // zint's BARCODE_ number
    std::string data;
    int inputMode = 0;  // zint's DATA_MODE
    int option1 = -1;   // zint's symbol-specific options, -1 and 0 for their defaults
    int option2 = 0;
    int option3 = 0;
};

struct ZintSymbol {
    // One dot per module, a row per row of the symbol.
    DotImage modules;
    // The human-readable text zint makes of the data, with its check digits.
    std::string text;
};

// Nothing when zint refuses the data.
std::optional<ZintSymbol> EncodeWithZint(const ZintRequest& request);
// The symbol as zint draws it, for symbols that are not a grid of square modules (MaxiCode's
// hexagons round its bull's eye): a dot for each dark pixel, at `scale` of zint's size.
// `primary`: MaxiCode's postal code, country and service of modes 2 and 3.
std::optional<DotImage> DrawWithZint(const ZintRequest& request, float scale,
                                     const std::string& primary = {});

}  // namespace mox::picture
