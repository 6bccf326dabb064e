#pragma once
// A UTF-16 text taken in pieces of whole characters, and the searches for the NUL that ends a
// text or its bytes. A text that ends at its first NUL has that NUL found piece by piece, so that
// a long text is read from memory once: each piece is searched and converted while it is in the
// cache. The searches take sixteen units or 32 bytes a step where the processor has SSE2.

#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__) || defined(__i386__)
#include <emmintrin.h>
#define MOX_TEXT_SCAN_SSE2 1
#endif

namespace mox::platform {

namespace text_scan {

// Four units a step, each looked at only when the one before is no NUL: never past the
// terminator.
inline std::size_t UnitsBeforeNulOneByOne(const char16_t* text, std::size_t at,
                                          std::size_t limit) noexcept {
    for (; at + 4 <= limit; at += 4) {
        if (text[at] == 0) return at;
        if (text[at + 1] == 0) return at + 1;
        if (text[at + 2] == 0) return at + 2;
        if (text[at + 3] == 0) return at + 3;
    }
    while (at < limit && text[at] != 0) ++at;
    return at;
}

inline std::size_t BytesBeforeNulOneByOne(const char* bytes, std::size_t at,
                                          std::size_t size) noexcept {
    while (at < size && bytes[at] != 0) ++at;
    return at;
}

#ifdef MOX_TEXT_SCAN_SSE2
// Reads the aligned 16 bytes that hold the terminator whole, some of them past it: an aligned
// read never crosses into another page, but the sanitizers would count them.
__attribute__((target("sse2"), no_sanitize("address", "thread"))) inline std::size_t
UnitsBeforeNulSse2(const char16_t* text, std::size_t limit) noexcept {
    // Units at an odd address never reach an aligned block.
    if ((reinterpret_cast<std::uintptr_t>(text) & 1) != 0) {
        return UnitsBeforeNulOneByOne(text, 0, limit);
    }
    std::size_t at = 0;
    while (at < limit && (reinterpret_cast<std::uintptr_t>(text + at) & 15) != 0) {
        if (text[at] == 0) return at;
        ++at;
    }
    const __m128i zero = _mm_setzero_si128();
    for (; at + 16 <= limit; at += 16) {
        const __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(text + at));
        const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(text + at + 8));
        const __m128i nul = _mm_or_si128(_mm_cmpeq_epi16(low, zero), _mm_cmpeq_epi16(high, zero));
        if (_mm_movemask_epi8(nul) != 0) break;
    }
    return UnitsBeforeNulOneByOne(text, at, limit);
}

__attribute__((target("sse2"))) inline std::size_t BytesBeforeNulSse2(const char* bytes,
                                                                      std::size_t size) noexcept {
    const __m128i zero = _mm_setzero_si128();
    std::size_t at = 0;
    for (; at + 32 <= size; at += 32) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + 16));
        const __m128i nul = _mm_or_si128(_mm_cmpeq_epi8(low, zero), _mm_cmpeq_epi8(high, zero));
        if (_mm_movemask_epi8(nul) != 0) break;
    }
    return BytesBeforeNulOneByOne(bytes, at, size);
}

inline bool HasSse2() noexcept {
#ifdef __SSE2__
    return true;
#else
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2");
#endif
}
#endif

}  // namespace text_scan

// The units before the first NUL among the first limit, or limit.
inline std::size_t UnitsBeforeNul(const char16_t* text, std::size_t limit) noexcept {
#ifdef MOX_TEXT_SCAN_SSE2
    if (text_scan::HasSse2()) return text_scan::UnitsBeforeNulSse2(text, limit);
#endif
    return text_scan::UnitsBeforeNulOneByOne(text, 0, limit);
}

// The bytes before the first NUL, or size.
inline std::size_t BytesBeforeNul(const char* bytes, std::size_t size) noexcept {
#ifdef MOX_TEXT_SCAN_SSE2
    if (text_scan::HasSse2()) return text_scan::BytesBeforeNulSse2(bytes, size);
#endif
    return text_scan::BytesBeforeNulOneByOne(bytes, 0, size);
}

class TextPieces {
  public:
    // A text of known length, which may hold NULs.
    explicit TextPieces(std::u16string_view text) noexcept
        : text_(text.data()), size_(text.size()) {}
    // A text that ends right before its first NUL.
    static TextPieces UpToNul(const char16_t* text) noexcept {
        TextPieces pieces(std::u16string_view(text, 0));
        pieces.untilNul_ = true;
        return pieces;
    }

    // The next piece of at most units, at least 2: never the first unit of a surrogate pair
    // without the second. Empty once the text is over.
    std::u16string_view Next(std::size_t units) noexcept {
        const char16_t* start = text_ + at_;
        std::size_t count = 0;
        if (!untilNul_) {
            count = size_ - at_ < units ? size_ - at_ : units;
        } else if (!over_) {
            count = UnitsBeforeNul(start, units);
            over_ = count < units;
        }
        // Past a piece that fills its units lies the next unit or the terminator: it can be read.
        const bool more = untilNul_ || at_ + count < size_;
        if (count == units && more && IsHigh(start[count - 1]) && IsLow(start[count])) --count;
        at_ += count;
        return {start, count};
    }

    // The rest in one piece, for a conversion that cannot go in pieces.
    std::u16string_view Rest() noexcept {
        const char16_t* start = text_ + at_;
        std::size_t count = size_ - at_;
        if (untilNul_) {
            count = over_ ? 0 : UnitsBeforeNul(start, ~std::size_t{0} / sizeof(char16_t));
            over_ = true;
        }
        at_ += count;
        return {start, count};
    }

  private:
    static bool IsHigh(char16_t unit) noexcept { return unit >= 0xD800 && unit <= 0xDBFF; }
    static bool IsLow(char16_t unit) noexcept { return unit >= 0xDC00 && unit <= 0xDFFF; }

    const char16_t* text_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool untilNul_ = false;
    // An UpToNul text whose NUL was found.
    bool over_ = false;
};

}  // namespace mox::platform
