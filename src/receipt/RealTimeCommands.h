#pragma once
// The real-time commands a printer acts on as soon as their bytes arrive, even inside another
// command's data.

#include <string_view>

namespace mox::receipt {

// DLE EOT, DLE ENQ or DLE DC4 anywhere in the bytes.
bool HoldsRealTimeCommand(std::string_view bytes);

}  // namespace mox::receipt
