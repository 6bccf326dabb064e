#pragma once
// GS ( k: the function commands of the printer's own 2D symbols.

#include <cstdint>
#include <string>
#include <string_view>

namespace mox::receipt {

// cn of GS ( k: which symbol a function is for.
enum class SymbolKind : char { Pdf417 = '0', Qr = '1' };

// GS ( k pL pH cn fn and the parameters, pL pH counting cn, fn and the parameters.
std::string SymbolFunction(SymbolKind kind, char function, std::string_view parameters);

// The symbol's data stored (fn 80, m 48), then printed (fn 81, m 48).
std::string StoreAndPrint(SymbolKind kind, std::string_view data);

// One parameter byte.
inline std::string Byte(std::uint32_t value) {
    return std::string(1, static_cast<char>(value));
}

}  // namespace mox::receipt
