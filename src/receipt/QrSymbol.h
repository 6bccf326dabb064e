#pragma once
// QR codes (model 2): the printer's own commands, and the modules libqrencode makes of the data
// for a printer without them and to tell whether the data fit.

#include <cstdint>
#include <string>
#include <string_view>

#include "receipt/SymbolModules.h"

namespace mox::receipt {

// The light margin round a QR code, in modules.
inline constexpr std::uint32_t QrQuietModules = 4;

// Model 2, module size, error level (MOX_RECEIPT_QR_LEVEL_), the data stored, printed.
std::string QrCommands(std::string_view data, std::uint32_t moduleDots, std::int32_t level);

// The smallest symbol of that level that holds the data; MOX_RECEIPT_TOO_LONG when none does.
SymbolResult<ModuleGrid> QrModules(const std::string& data, std::int32_t level);

}  // namespace mox::receipt
