#include "receipt/TwoDimensionalCommands.h"

namespace mox::receipt {
namespace {

constexpr char StoreFunction = 'P';
constexpr char PrintFunction = 'Q';
constexpr std::string_view StandardStore{"0"};

}  // namespace

std::string SymbolFunction(SymbolKind kind, char function, std::string_view parameters) {
    const std::size_t length = 2 + parameters.size();
    std::string out{0x1D,
                    '(',
                    'k',
                    static_cast<char>(length & 0xFF),
                    static_cast<char>(length >> 8),
                    static_cast<char>(kind),
                    function};
    out += parameters;
    return out;
}

std::string StoreAndPrint(SymbolKind kind, std::string_view data) {
    return SymbolFunction(kind, StoreFunction, std::string(StandardStore) + std::string(data)) +
           SymbolFunction(kind, PrintFunction, StandardStore);
}

}  // namespace mox::receipt
