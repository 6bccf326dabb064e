#include "escpos/PaperCut.h"

namespace mox::escpos {

PaperCut CutOf(const Command& command) {
    if (command.id != CommandId::Cut) return {0, true};
    // 0, 1, 48, 49 cut at once; 65, 66, 97, 98, 103, 104 feed n units first, and there the
    // even modes are the partial cuts.
    const std::uint8_t m = command.At(2);
    if (m < 65) return {0, (m & 1) != 0};
    return {command.At(3), (m & 1) == 0};
}

}  // namespace mox::escpos
