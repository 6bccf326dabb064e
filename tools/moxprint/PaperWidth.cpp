#include "moxprint/PaperWidth.h"

#include <string>

#include "moxprint/Failures.h"

namespace mox::print {
namespace {

constexpr std::string_view OldWidth = "--width";

// The one of `names` given, if any; two of them are a usage error.
std::optional<std::string_view> OneOf(const Options& options,
                                      std::initializer_list<std::string_view> names) {
    std::optional<std::string_view> given;
    for (const std::string_view name : names) {
        if (name.empty() || !options.Has(name)) continue;
        if (given)
            throw UsageError("give " + std::string(*given) + " or " + std::string(name) +
                             ", not both");
        given = name;
    }
    return given;
}

}  // namespace

std::optional<picture::PaperSize> PaperOption(const Options& options, std::string_view oldName) {
    const auto name = OneOf(options, {"--paper", oldName});
    if (!name) return std::nullopt;
    const std::string value = *options.Value(*name);
    if (value == "80") return picture::Paper80mm;
    if (value == "58") return picture::Paper58mm;
    throw UsageError(std::string(*name) +
                     " takes the paper's width in millimetres, 80 or 58, not '" + value +
                     "'; type --paper 80 or --paper 58");
}

int CharsPerLine(const Options& options) {
    const auto name = OneOf(options, {"--chars-per-line", "--paper", OldWidth});
    if (!name) return DefaultCharsPerLine;
    if (*name == "--paper") return PaperOption(options)->columns;
    const std::string value = *options.Value(*name);
    if (value != "32" && value != "42" && value != "48")
        throw UsageError(std::string(*name) + " takes 32, 42 or 48 characters, not '" + value +
                         "'; type --chars-per-line 48 for 80 mm paper or 32 for 58 mm (or "
                         "--paper 80, --paper 58)");
    return std::stoi(value);
}

}  // namespace mox::print
