#pragma once
// The paper's width, spelt one way in every command: --paper MM for the paper (58 or 80 mm) and
// --chars-per-line N for the Font A characters a line holds. --width, the old name that meant
// characters in serve and demo and millimetres in render, still works for this release.

#include <optional>
#include <string_view>

#include "moxprint/CommandLine.h"
#include "picture/JobPicture.h"

namespace mox::print {

inline constexpr int DefaultCharsPerLine = picture::Paper80mm.columns;

// --chars-per-line (32, 42 or 48), else the columns of --paper, else the old --width as
// characters; 48 without any. Throws UsageError for another value, or for two of them.
int CharsPerLine(const Options& options);

// 80 or 58 mm from --paper, or from `oldName` where a command took the millimetres under another
// name; nothing when neither is given. Throws UsageError for another value, or for both.
std::optional<picture::PaperSize> PaperOption(const Options& options,
                                              std::string_view oldName = {});

}  // namespace mox::print
