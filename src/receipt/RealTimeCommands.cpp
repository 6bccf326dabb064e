#include "receipt/RealTimeCommands.h"

namespace mox::receipt {
namespace {

constexpr char Dle = 0x10;
constexpr std::string_view RealTimeSecondBytes{"\x04\x05\x14"};

}  // namespace

bool HoldsRealTimeCommand(std::string_view bytes) {
    for (std::size_t at = bytes.find(Dle); at != std::string_view::npos && at + 1 < bytes.size();
         at = bytes.find(Dle, at + 1)) {
        if (RealTimeSecondBytes.find(bytes[at + 1]) != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace mox::receipt
