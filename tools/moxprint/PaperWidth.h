#pragma once
// The --width option of the commands that show receipts.

#include "moxprint/CommandLine.h"

namespace mox::print {

inline constexpr int DefaultPaperWidth = 48;

// 32, 42 or 48 characters; throws UsageError for any other.
int PaperWidth(const Options& options);

}  // namespace mox::print
