#pragma once
// A printer's status as one JSON object for scripts: every condition by name, true or false, and
// the raw bytes it came in.

#include <string>

#include "MoxPrinterDll.h"

namespace mox::print {

// {"port":"...","conditions":{"online":true,...},"raw":[18,18,18,18]} on one line, with a
// "time" member first when `time` is not empty.
std::string StatusJson(const std::string& port, const MoxPrinterStatus& status,
                       const std::string& time = {});

}  // namespace mox::print
