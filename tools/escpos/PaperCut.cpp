#include "escpos/PaperCut.h"

namespace mox::escpos {

PaperCut CutOf(const Command& command) {
    if (command.id != CommandId::Cut) return {0, true, false};
    // 0, 1, 48, 49 cut at once; 65, 66, 97, 98, 103, 104 feed n units first, and there the
    // even modes are the partial cuts.
    const std::uint8_t m = command.At(2);
    if (m < 65) return {0, (m & 1) != 0, false};
    return {command.At(3), (m & 1) == 0, true};
}

std::string CutThroughNote(int cutterDots) {
    constexpr int DotsPerMm = 8;
    return "cut through the last print: the knife is " +
           std::to_string((cutterDots + DotsPerMm / 2) / DotsPerMm) +
           " mm above the print line, so feed before the cut";
}

}  // namespace mox::escpos
