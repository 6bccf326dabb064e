#include "escpos/CodeTables.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "CharacterTables.h"

namespace mox::escpos {
namespace {

constexpr std::array Tables{
    CodeTable{0, 437, "PC437"},         CodeTable{2, 850, "PC850"},
    CodeTable{3, 860, "PC860"},         CodeTable{4, 863, "PC863"},
    CodeTable{5, 865, "PC865"},         CodeTable{11, 851, "PC851"},
    CodeTable{13, 857, "PC857"},        CodeTable{14, 737, "PC737"},
    CodeTable{15, 28597, "ISO8859-7"},  CodeTable{16, 1252, "WPC1252"},
    CodeTable{17, 866, "PC866"},        CodeTable{18, 852, "PC852"},
    CodeTable{19, 858, "PC858"},        CodeTable{33, 775, "WPC775"},
    CodeTable{34, 855, "PC855"},        CodeTable{35, 861, "PC861"},
    CodeTable{36, 862, "PC862"},        CodeTable{37, 864, "PC864"},
    CodeTable{38, 869, "PC869"},        CodeTable{39, 28592, "ISO8859-2"},
    CodeTable{40, 28605, "ISO8859-15"}, CodeTable{44, 1125, "PC1125"},
    CodeTable{45, 1250, "WPC1250"},     CodeTable{46, 1251, "WPC1251"},
    CodeTable{47, 1253, "WPC1253"},     CodeTable{48, 1254, "WPC1254"},
    CodeTable{49, 1255, "WPC1255"},     CodeTable{50, 1256, "WPC1256"},
    CodeTable{51, 1257, "WPC1257"},     CodeTable{52, 1258, "WPC1258"},
};

template <typename Matches>
const CodeTable* FindTable(Matches matches) {
    const auto found = std::find_if(Tables.begin(), Tables.end(), matches);
    return found == Tables.end() ? nullptr : &*found;
}

}  // namespace

const CodeTable* CodeTableByNumber(std::uint8_t number) {
    return FindTable([number](const CodeTable& t) { return t.number == number; });
}

const CodeTable* CodeTableByCodePage(unsigned codePage) {
    return FindTable([codePage](const CodeTable& t) { return t.codePage == codePage; });
}

namespace {

// One character of the first plane as UTF-8: at most three bytes.
using Utf8Character = std::array<char, 3>;

std::string_view EncodeUtf8(char16_t c, Utf8Character& out) {
    if (c == 0) return {};
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return {out.data(), 1};
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | c >> 6);
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return {out.data(), 2};
    }
    out[0] = static_cast<char>(0xE0 | c >> 12);
    out[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return {out.data(), 3};
}

// The profiles' tables' upper halves as UTF-8, in their order, made once: each half's text
// beside the views into it.
struct Utf8Table {
    std::array<Utf8Character, 128> text;
    HighHalf high;
};

const std::vector<Utf8Table>& Utf8Tables() {
    static const std::vector<Utf8Table> tables = [] {
        const auto source = profiles::CharacterTables();
        std::vector<Utf8Table> made(source.size());
        for (std::size_t t = 0; t < source.size(); ++t) {
            for (std::size_t i = 0; i < made[t].high.size(); ++i)
                made[t].high[i] = EncodeUtf8(source[t].upper[i], made[t].text[i]);
        }
        return made;
    }();
    return tables;
}

const HighHalf* HighHalfOf(const profiles::CharacterTable* table) {
    if (table == nullptr) return nullptr;
    return &Utf8Tables()[static_cast<std::size_t>(table - profiles::CharacterTables().data())].high;
}

}  // namespace

const HighHalf* HighHalfOfEncoding(std::string_view encoding) {
    return HighHalfOf(profiles::FindCharacterTable(encoding));
}

const HighHalf* HighHalfOfCodePage(unsigned codePage) {
    return HighHalfOf(profiles::FindCharacterTableOfCodePage(codePage));
}

CodeTableSet::CodeTableSet() {
    for (const CodeTable& table : Tables)
        choices_.push_back({table.number, HighHalfOfCodePage(table.codePage)});
}

const HighHalf* CodeTableSet::HighHalfOf(std::uint8_t number) const {
    const auto found = std::find_if(choices_.begin(), choices_.end(),
                                    [number](const Choice& c) { return c.number == number; });
    return found == choices_.end() ? nullptr : found->high;
}

}  // namespace mox::escpos
