#include "moxprint/PaperWidth.h"

#include "moxprint/Failures.h"

namespace mox::print {

int PaperWidth(const Options& options) {
    const auto width = options.Value("--width");
    if (!width) return DefaultPaperWidth;
    if (*width != "32" && *width != "42" && *width != "48")
        throw UsageError("--width takes 32, 42 or 48 characters, not '" + *width +
                         "'; type --width 48 for 80 mm paper or --width 32 for 58 mm");
    return std::stoi(*width);
}

}  // namespace mox::print
