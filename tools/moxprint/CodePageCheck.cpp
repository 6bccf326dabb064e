#include "moxprint/CodePageCheck.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "moxprint/Failures.h"
#include "moxprint/Utf16.h"
#include "platform/CodePageText.h"

namespace mox::print {
namespace {

// A long text full of them names the first few only.
constexpr std::size_t MostNamed = 10;
constexpr char32_t FirstPrintable = 0x20;
constexpr char32_t Delete = 0x7F;
constexpr char32_t FirstAfterC1 = 0xA0;

std::optional<std::vector<std::size_t>> MissingIfKnown(const std::u32string& text,
                                                       std::uint32_t codePage) {
    return tools::CharactersNotInCodePage(codePage, text);
}

std::vector<std::size_t> Missing(const std::u32string& text, std::uint32_t codePage) {
    auto missing = MissingIfKnown(text, codePage);
    if (!missing) {
        throw UsageError("--codepage " + std::to_string(codePage) +
                         ": this system does not know that code page; give a Windows code page "
                         "such as 437, 858 or 1252");
    }
    return std::move(*missing);
}

// As the builder takes them: line feeds end lines, carriage returns are dropped, and the other
// control characters print as '?'.
bool IsControl(char32_t c) {
    return c != U'\n' && c != U'\r' && (c < FirstPrintable || (c >= Delete && c < FirstAfterC1));
}

// An invisible character by its number: a tab shows nothing in a message.
std::string Shown(char32_t c) {
    if (!IsControl(c)) return "'" + CodePointToUtf8(c) + "'";
    char number[16];
    std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(c));
    return std::string(number) + (c == U'\t' ? " (tab)" : "");
}

std::string Place(const std::u32string& text, std::size_t at, Placing placing) {
    if (placing == Placing::InText) return "at " + std::to_string(at + 1);
    const std::size_t lastBreak = at == 0 ? std::u32string::npos : text.rfind(U'\n', at - 1);
    const std::size_t line =
        1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, U'\n'));
    const std::size_t column = lastBreak == std::u32string::npos ? at + 1 : at - lastBreak;
    return "at line " + std::to_string(line) + ", column " + std::to_string(column);
}

// "N characters WHAT: 'x' at 3, ..."
std::string Named(const std::u32string& text, const std::vector<std::size_t>& positions,
                  const std::string& what, Placing placing) {
    std::string words = std::to_string(positions.size()) +
                        (positions.size() == 1 ? " character " : " characters ") + what + ": ";
    for (std::size_t i = 0; i < positions.size() && i < MostNamed; ++i) {
        if (i > 0) words += ", ";
        words += Shown(text[positions[i]]) + " " + Place(text, positions[i], placing);
    }
    if (positions.size() > MostNamed) words += ", ...";
    return words;
}

}  // namespace

void CheckCodePageKnown(std::uint32_t codePage) {
    Missing(U"", codePage);
}

std::string CharactersNotShown(const std::u32string& text, std::uint32_t codePage,
                               Placing placing) {
    const std::vector<std::size_t> missing = Missing(text, codePage);
    if (missing.empty()) return {};
    return Named(text, missing, "not in code page " + std::to_string(codePage), placing);
}

std::string CharactersReplaced(const std::u32string& text, std::uint32_t codePage,
                               std::size_t count, Placing placing) {
    std::vector<std::size_t> replaced;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (IsControl(text[i])) replaced.push_back(i);
    if (replaced.size() < count) {
        if (const auto missing = MissingIfKnown(text, codePage)) {
            for (const std::size_t at : *missing)
                if (!IsControl(text[at])) replaced.push_back(at);
            std::sort(replaced.begin(), replaced.end());
        }
    }
    if (replaced.size() != count) {
        return std::to_string(count) + (count == 1 ? " character" : " characters") +
               " printed as '?'";
    }
    return Named(text, replaced, "printed as '?'", placing);
}

}  // namespace mox::print
