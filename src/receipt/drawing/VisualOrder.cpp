#include "receipt/drawing/VisualOrder.h"

#include <fribidi.h>

#include <algorithm>
#include <vector>

namespace mox::receipt {
namespace {

struct LevelRun {
    std::size_t start;
    std::size_t length;
    FriBidiLevel level;
};

std::vector<LevelRun> LevelRuns(const std::vector<FriBidiLevel>& levels) {
    std::vector<LevelRun> runs;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (runs.empty() || runs.back().level != levels[i]) {
            runs.push_back({i, 0, levels[i]});
        }
        ++runs.back().length;
    }
    return runs;
}

// From the highest level down to the lowest odd one, every stretch of runs at that level or
// above turns round: what the bidirectional algorithm's reordering does, a run at a time.
void Reorder(std::vector<LevelRun>& runs) {
    if (runs.empty()) return;
    const auto [low, high] = std::minmax_element(
        runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.level < b.level; });
    const FriBidiLevel lowestOdd = low->level % 2 == 1 ? low->level : low->level + 1;
    for (FriBidiLevel level = high->level; level >= lowestOdd && level > 0; --level) {
        for (auto first = runs.begin(); first != runs.end();) {
            if (first->level < level) {
                ++first;
                continue;
            }
            auto last =
                std::find_if(first, runs.end(), [&](const auto& r) { return r.level < level; });
            std::reverse(first, last);
            first = last;
        }
    }
}

}  // namespace

VisualLine VisualOrderOf(std::u32string_view line) {
    VisualLine visual;
    if (line.empty()) return visual;
    const std::vector<FriBidiChar> text(line.begin(), line.end());
    const auto length = static_cast<FriBidiStrIndex>(text.size());
    std::vector<FriBidiCharType> types(text.size());
    std::vector<FriBidiBracketType> brackets(text.size());
    std::vector<FriBidiLevel> levels(text.size());
    fribidi_get_bidi_types(text.data(), length, types.data());
    fribidi_get_bracket_types(text.data(), length, types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_ON;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction,
                                            levels.data()) == 0) {
        visual.runs.push_back({std::u32string(line), false});
        return visual;
    }
    visual.rightToLeft = FRIBIDI_IS_RTL(direction);
    // Spaces at the line's end take the paragraph's level, so they stay at its far end.
    const FriBidiLevel paragraph = visual.rightToLeft ? 1 : 0;
    for (std::size_t i = text.size(); i-- > 0 && FRIBIDI_IS_EXPLICIT_OR_BN_OR_WS(types[i]);) {
        levels[i] = paragraph;
    }
    std::vector<LevelRun> runs = LevelRuns(levels);
    Reorder(runs);
    for (const LevelRun& run : runs) {
        visual.runs.push_back(
            {std::u32string(line.substr(run.start, run.length)), run.level % 2 == 1});
    }
    return visual;
}

}  // namespace mox::receipt
