#pragma once
// What the library's result codes mean, in words, call by call.

#include <cstdint>
#include <string>

namespace mox::print {

// `call` is the export's name, such as "ConnectNetPort"; for the printer-data calls the meaning
// depends on the port kind too (1 USB, 2 COM, 3 network, 4 LPT).
std::string ResultMeaning(const std::string& call, std::int32_t code, std::int32_t kind = 0);

}  // namespace mox::print
