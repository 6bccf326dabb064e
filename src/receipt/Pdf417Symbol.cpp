#include "receipt/Pdf417Symbol.h"

#include <zint.h>

#include <algorithm>

#include "MoxReceipt.h"
#include "receipt/TwoDimensionalCommands.h"
#include "receipt/ZintEncoding.h"

namespace mox::receipt {
namespace {

constexpr char ColumnsFunction = 'A';
constexpr char RowsFunction = 'B';
constexpr char ModuleWidthFunction = 'C';
constexpr char RowHeightFunction = 'D';
constexpr char ErrorLevelFunction = 'E';
constexpr std::uint32_t ChosenByPrinter = 0;
constexpr char LevelSetting = '0';
constexpr char LevelZero = '0';
// Each codeword is 17 modules; start, stop and the two row indicators come round the data
// columns, the stop pattern one module wider.
constexpr std::uint32_t CodewordModules = 17;
constexpr std::uint32_t FrameModules = 4 * CodewordModules + 1;
constexpr std::uint32_t MostColumns = 30;

}  // namespace

std::string Pdf417Commands(std::string_view data, std::uint32_t moduleDots,
                           std::uint32_t errorLevel) {
    return SymbolFunction(SymbolKind::Pdf417, ColumnsFunction, Byte(ChosenByPrinter)) +
           SymbolFunction(SymbolKind::Pdf417, RowsFunction, Byte(ChosenByPrinter)) +
           SymbolFunction(SymbolKind::Pdf417, ModuleWidthFunction, Byte(moduleDots)) +
           SymbolFunction(SymbolKind::Pdf417, RowHeightFunction, Byte(Pdf417RowHeightModules)) +
           SymbolFunction(SymbolKind::Pdf417, ErrorLevelFunction,
                          std::string{LevelSetting, static_cast<char>(LevelZero + errorLevel)}) +
           StoreAndPrint(SymbolKind::Pdf417, data);
}

SymbolResult<ModuleGrid> Pdf417Modules(std::string_view data, std::uint32_t errorLevel,
                                       std::uint32_t columns) {
    auto encoded = EncodeWithZint(
        {BARCODE_PDF417, data, static_cast<int>(errorLevel), static_cast<int>(columns)});
    if (auto* failure = std::get_if<SymbolFailure>(&encoded)) {
        if (failure->code == MOX_RECEIPT_TOO_LONG) {
            failure->words = std::to_string(data.size()) +
                             " bytes are more than a PDF417 symbol holds at error level " +
                             std::to_string(errorLevel);
        }
        return std::move(*failure);
    }
    return std::move(std::get<ZintSymbol>(encoded).grid);
}

std::uint32_t Pdf417ColumnsWithin(std::uint32_t widthModules) {
    if (widthModules < FrameModules + CodewordModules) return 0;
    return std::min(MostColumns, (widthModules - FrameModules) / CodewordModules);
}

}  // namespace mox::receipt
