/*
 * Gathers Kanji-mode bytes one at a time into whole characters and turns each into UTF-8. Take
 * holds them in lead_, has CharacterLength judge the length from the first one or two, and returns
 * nothing until that many have come. Reset drops the held bytes and the code system but keeps the
 * opened converters.
 */
#include "escpos/KanjiText.h"

#include <algorithm>
#include <span>
#include <utility>

namespace mox::escpos {

void KanjiText::Reset() {
    lead_ = {};
    codeSystem_ = 1;
}

// Lead bytes of the double-byte codes; JIS has no single-byte characters in Kanji mode.
std::size_t KanjiText::CharacterLength(std::uint8_t lead, std::uint8_t next) const {
    if (Jis()) return lead >= 0x21 && lead <= 0x7E ? 2 : 1;
    if (lead < 0x81 || lead == 0xFF) return 1;
    switch (encoding_) {
        case KanjiEncoding::ShiftJis:
            // 0xA0 to 0xDF stand alone, half-width kana among them: 0xB1 is complete, 0x82 waits
            // for a second byte.
            return lead <= 0x9F || lead >= 0xE0 ? 2 : 1;
        case KanjiEncoding::Gb18030:
            // 0x81 0x30 waits for two more bytes; 0x81 0x40 is complete.
            return next >= '0' && next <= '9' ? 4 : 2;
        case KanjiEncoding::Big5:
            return 2;
    }
    return 1;
}

tools::MultiByteText* KanjiText::Converter() {
    const unsigned codePage = Jis()                                  ? 20932
                              : encoding_ == KanjiEncoding::ShiftJis ? 932
                              : encoding_ == KanjiEncoding::Gb18030  ? 54936
                                                                     : 950;
    // A code page that failed to open stays in the map as null, so it is not tried again for each
    // character.
    auto [converter, added] = converters_.try_emplace(codePage);
    if (added) converter->second = tools::OpenMultiByteText(codePage);
    return converter->second.get();
}

std::optional<KanjiCharacter> KanjiText::Take(std::uint8_t byte) {
    lead_.Add(byte);
    const std::size_t length = CharacterLength(lead_[0], lead_.size() > 1 ? lead_[1] : 0);
    // Until the second byte has come, GB18030 counts two: that byte tells two from four.
    if (lead_.size() < length) return std::nullopt;
    KanjiCharacter character{std::exchange(lead_, {}), {}, length > 1};
    if (length == 1 && character.bytes[0] < 0x80) {
        character.text.assign(1, static_cast<char>(character.bytes[0]));
        return character;
    }
    // JIS rows are EUC-JP's with the high bits clear.
    std::array<std::uint8_t, KanjiBytes::Capacity> code{};
    std::copy(character.bytes.begin(), character.bytes.end(), code.begin());
    // 0x30 0x21 becomes 0xB0 0xA1. The unused bytes change too, but first() below leaves them out.
    if (Jis())
        for (std::uint8_t& b : code) b |= 0x80;
    if (tools::MultiByteText* converter = Converter())
        character.text = converter->Convert(std::span(code).first(character.bytes.size()));
    return character;
}

}  // namespace mox::escpos
