#pragma once
// What a cut command (GS V, ESC i, ESC m) does: how far it feeds first, and which cut it makes.

#include "escpos/Command.h"

namespace mox::escpos {

struct PaperCut {
    int feedUnits = 0;
    bool partial = false;
};

PaperCut CutOf(const Command& command);

}  // namespace mox::escpos
