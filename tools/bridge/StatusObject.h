#pragma once
// A printer's status as the bridge's JSON tells it to pages: online, the conditions in the
// tool's words, one line of words and the four raw bytes.

#include <nlohmann/json.hpp>

#include "MoxPrinterDll.h"

namespace mox::bridge {

// {"online":true,"conditions":["paper out"],"words":"paper out","remedy":"put paper in",
//  "raw":"12 12 12 12"}
nlohmann::ordered_json StatusObject(const MoxPrinterStatus& status);

}  // namespace mox::bridge
