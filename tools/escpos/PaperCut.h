#pragma once
// What a cut command (GS V, ESC i, ESC m) does: how far it feeds first, and which cut it makes.

#include <string>

#include "escpos/Command.h"

namespace mox::escpos {

struct PaperCut {
    // Past the knife, for the modes that feed the print line up to it first.
    int feedUnits = 0;
    bool partial = false;
    bool feedsToKnife = false;
};

PaperCut CutOf(const Command& command);

// What both views say of a cut without a feed through print that the knife, `cutterDots` above
// the print line, went through.
std::string CutThroughNote(int cutterDots);

}  // namespace mox::escpos
