#pragma once
// Characters no code table holds that the printer's Kanji encoding holds as a double-byte
// character: printed in Kanji mode (FS &) in that encoding, two columns wide. The bytes come from
// the library's own code-page conversion, so that Linux and Windows send the same.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "receipt/CodeTables.h"

namespace mox::receipt {

class KanjiMode {
  public:
    // The profile's Kanji encoding by its name (Shift_JIS, GB18030, Big5); with an empty or
    // unknown name every character is left to the tables.
    explicit KanjiMode(std::string_view encoding);

    bool Enabled() const { return codePage_ != 0; }
    // Whether c goes in Kanji mode: no table holds it and the encoding has two bytes for it.
    bool Takes(const TextTables& tables, char32_t c);

    // The line put into the tables and, for the characters Takes, into Kanji mode. `table` is
    // the index of the table the printer has, as AppendInTables keeps it. Returns how many
    // characters were '?'.
    std::uint32_t Append(const TextTables& tables, std::size_t& table, std::u32string_view line,
                         std::string& out);
    // Before single-byte text that does not go through Append.
    void Leave(std::string& out);
    // The printer was reset (ESC @): out of Kanji mode, and its code system unchosen.
    void Reset();

  private:
    void Enter(std::string& out);
    // The character's two bytes, high byte first; 0 where the encoding has no two for it.
    std::uint16_t CodeOf(char32_t c);

    std::uint32_t codePage_ = 0;
    bool shiftJis_ = false;
    bool on_ = false;
    bool codeSystemSent_ = false;
    // The conversion costs far more than a look-up, and a receipt repeats its characters.
    std::unordered_map<char32_t, std::uint16_t> codes_;
};

}  // namespace mox::receipt
