#include "receipt/QrSymbol.h"

#include <qrencode.h>

#include <cerrno>
#include <memory>

#include "MoxReceipt.h"
#include "receipt/TwoDimensionalCommands.h"

namespace mox::receipt {
namespace {

constexpr char ModelFunction = 'A';
constexpr char ModuleSizeFunction = 'C';
constexpr char ErrorLevelFunction = 'E';
constexpr char Model2 = '2';
constexpr char LevelL = '0';

}  // namespace

std::string QrCommands(std::string_view data, std::uint32_t moduleDots, std::int32_t level) {
    return SymbolFunction(SymbolKind::Qr, ModelFunction, std::string{Model2, '\0'}) +
           SymbolFunction(SymbolKind::Qr, ModuleSizeFunction, Byte(moduleDots)) +
           SymbolFunction(SymbolKind::Qr, ErrorLevelFunction,
                          Byte(static_cast<std::uint32_t>(LevelL + level))) +
           StoreAndPrint(SymbolKind::Qr, data);
}

SymbolResult<ModuleGrid> QrModules(const std::string& data, std::int32_t level) {
    // The modes chosen for the shortest symbol, as a printer chooses them.
    errno = 0;
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(data.c_str(), 0, static_cast<QRecLevel>(level), QR_MODE_8, 1),
        QRcode_free);
    if (!code) {
        if (errno == ENOMEM) return SymbolFailure{MOX_RECEIPT_NO_MEMORY, "out of memory"};
        return SymbolFailure{MOX_RECEIPT_TOO_LONG,
                             std::to_string(data.size()) +
                                 " bytes are more than a QR code holds at error level " +
                                 "LMQH"[level]};
    }
    ModuleGrid grid;
    grid.width = grid.height = static_cast<std::uint32_t>(code->width);
    grid.modules.resize(static_cast<std::size_t>(code->width) * code->width);
    for (std::size_t i = 0; i < grid.modules.size(); ++i) grid.modules[i] = code->data[i] & 1;
    return grid;
}

}  // namespace mox::receipt
