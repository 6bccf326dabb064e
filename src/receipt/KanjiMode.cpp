#include "receipt/KanjiMode.h"

#include <optional>

#include "os/Platform.h"
#include "receipt/DrawnText.h"

namespace mox::receipt {
namespace {

constexpr char Fs = 0x1C;
constexpr char EnterKanji = '&';
constexpr char LeaveKanji = '.';
constexpr char ChooseCodeSystem = 'C';
// FS C's n for Shift-JIS; 0 would be JIS.
constexpr char ShiftJisSystem = 1;

constexpr std::uint32_t ShiftJisCodePage = 932;

struct NamedEncoding {
    std::string_view name;
    std::uint32_t codePage;
};
constexpr NamedEncoding KanjiEncodings[] = {
    {"Shift_JIS", ShiftJisCodePage}, {"GB18030", 54936}, {"Big5", 950}};

constexpr char32_t FirstTableByte = 0x80;
constexpr char32_t LastInFirstPlane = 0xFFFF;
constexpr char32_t LastCodePoint = 0x10FFFF;

bool IsSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

std::u16string Utf16Of(char32_t c) {
    if (c <= LastInFirstPlane) return std::u16string(1, static_cast<char16_t>(c));
    const char32_t above = c - 0x10000;
    return {static_cast<char16_t>(0xD800 + (above >> 10)),
            static_cast<char16_t>(0xDC00 + (above & 0x3FF))};
}

}  // namespace

KanjiMode::KanjiMode(std::string_view encoding) {
    for (const NamedEncoding& known : KanjiEncodings) {
        if (known.name == encoding) codePage_ = known.codePage;
    }
    shiftJis_ = codePage_ == ShiftJisCodePage;
}

std::uint16_t KanjiMode::CodeOf(char32_t c) {
    const auto [cached, added] = codes_.try_emplace(c, 0);
    if (!added) return cached->second;
    if (IsSurrogate(c) || c > LastCodePoint) return 0;
    const std::optional<std::string> bytes =
        platform::NarrowToCodePage(codePage_, Utf16Of(c), platform::Unconvertible::Fail);
    if (bytes && bytes->size() == 2) {
        cached->second = static_cast<std::uint16_t>(static_cast<unsigned char>((*bytes)[0]) << 8 |
                                                    static_cast<unsigned char>((*bytes)[1]));
    }
    return cached->second;
}

bool KanjiMode::Takes(const TextTables& tables, char32_t c) {
    return Enabled() && c >= FirstTableByte && !HeldByTables(tables, c) && CodeOf(c) != 0;
}

std::uint32_t KanjiMode::Append(const TextTables& tables, std::size_t& table,
                                std::u32string_view line, std::string& out) {
    if (!Enabled()) return AppendInTables(tables, table, line, out);
    std::uint32_t replaced = 0;
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t runStart = at;
        while (at < line.size() && !Takes(tables, line[at])) ++at;
        if (at > runStart) {
            Leave(out);
            replaced += AppendInTables(tables, table, line.substr(runStart, at - runStart), out);
        }
        for (; at < line.size() && Takes(tables, line[at]); ++at) {
            Enter(out);
            const std::uint16_t code = CodeOf(line[at]);
            out += static_cast<char>(code >> 8);
            out += static_cast<char>(code & 0xFF);
        }
    }
    return replaced;
}

void KanjiMode::Enter(std::string& out) {
    if (on_) return;
    if (shiftJis_ && !codeSystemSent_) {
        out += {Fs, ChooseCodeSystem, ShiftJisSystem};
        codeSystemSent_ = true;
    }
    out += {Fs, EnterKanji};
    on_ = true;
}

void KanjiMode::Leave(std::string& out) {
    if (!on_) return;
    out += {Fs, LeaveKanji};
    on_ = false;
}

void KanjiMode::Reset() {
    on_ = false;
    codeSystemSent_ = false;
}

}  // namespace mox::receipt
