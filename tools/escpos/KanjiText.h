#pragma once
// The text of Kanji mode (FS &), one character at a time: how many bytes each character takes in
// the printer's double-byte encoding, and what it is.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/MultiByteText.h"

namespace mox::escpos {

// The double-byte characters of Kanji mode: a printer model's region decides them. The
// Japanese models take JIS or Shift-JIS as FS C selects.
enum class KanjiEncoding : std::uint8_t { ShiftJis, Gb18030, Big5 };

// The bytes of one character as they came: at most four, held in place.
class KanjiBytes {
  public:
    static constexpr std::size_t Capacity = 4;

    void Add(std::uint8_t byte) { bytes_[size_++] = byte; }
    std::size_t size() const { return size_; }
    std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }
    const std::uint8_t* begin() const { return bytes_.data(); }
    const std::uint8_t* end() const { return bytes_.data() + size_; }

  private:
    std::array<std::uint8_t, Capacity> bytes_{};
    std::uint8_t size_ = 0;
};

struct KanjiCharacter {
    KanjiBytes bytes;
    // UTF-8; empty for bytes that are no character of the encoding.
    std::string text;
    // A double-byte character, as wide as two single-byte ones (half-width kana are not).
    bool wide = false;
};

class KanjiText {
  public:
    explicit KanjiText(KanjiEncoding encoding) : encoding_(encoding) {}

    // n of FS C: 0 JIS, else Shift-JIS.
    void SetCodeSystem(std::uint8_t n) { codeSystem_ = n & 0x0F; }
    // Forgets the first bytes of a character whose rest has not come.
    void Clear() { lead_ = {}; }
    // ESC @: that, and Shift-JIS again.
    void Reset();

    // The character this byte completes; nothing while its rest has not come.
    std::optional<KanjiCharacter> Take(std::uint8_t byte);

  private:
    bool Jis() const { return encoding_ == KanjiEncoding::ShiftJis && codeSystem_ == 0; }
    std::size_t CharacterLength(std::uint8_t lead, std::uint8_t next) const;
    tools::MultiByteText* Converter();

    KanjiEncoding encoding_;
    std::uint8_t codeSystem_ = 1;
    KanjiBytes lead_;
    // Opened on first use, per code page; null where this machine cannot convert.
    std::map<unsigned, std::unique_ptr<tools::MultiByteText>> converters_;
};

}  // namespace mox::escpos
