#include "moxprint/CodePageCheck.h"

#include <optional>
#include <vector>

#include "moxprint/Failures.h"
#include "moxprint/Utf16.h"
#include "platform/CodePageText.h"

namespace mox::print {
namespace {

// A long text full of them names the first few only.
constexpr std::size_t MostNamed = 10;

std::vector<std::size_t> Missing(const std::u32string& text, std::uint32_t codePage) {
    const auto missing = tools::CharactersNotInCodePage(codePage, text);
    if (!missing) {
        throw UsageError("--codepage " + std::to_string(codePage) +
                         ": this system does not know that code page; give a Windows code page "
                         "such as 437, 858, 1252 or 65001");
    }
    return *missing;
}

}  // namespace

void CheckCodePageKnown(std::uint32_t codePage) {
    Missing(U"", codePage);
}

std::string CharactersNotShown(const std::u32string& text, std::uint32_t codePage) {
    const std::vector<std::size_t> missing = Missing(text, codePage);
    if (missing.empty()) return {};
    std::string warning = std::to_string(missing.size()) +
                          (missing.size() == 1 ? " character" : " characters") +
                          " not in code page " + std::to_string(codePage) + ": ";
    for (std::size_t i = 0; i < missing.size() && i < MostNamed; ++i) {
        if (i > 0) warning += ", ";
        warning +=
            "'" + CodePointToUtf8(text[missing[i]]) + "' at " + std::to_string(missing[i] + 1);
    }
    if (missing.size() > MostNamed) warning += ", ...";
    return warning;
}

}  // namespace mox::print
