#pragma once
// The fonts text is drawn in, tried in turn for each character; each is read from its file the
// first time a character is looked for in it, and freed with the set.

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace mox::receipt {

class FontFallback {
  public:
    explicit FontFallback(std::span<const char* const> paths);

    // The index of the first font with a glyph for c; nothing when none has one.
    std::optional<std::size_t> FirstHolding(char32_t c);
    bool Holds(std::size_t font, char32_t c);

    // The size that the first font's ascender to descender spans heightDots at, in 64ths of a
    // dot, and its baseline from the top: every font is drawn at it, so that their letters
    // match. Nothing when no font can be read.
    struct LineScale {
        FT_F26Dot6 em;
        std::int32_t baseline;
    };
    std::optional<LineScale> ScaleFor(std::uint32_t heightDots);

    struct Sized {
        FT_Face face;
        hb_font_t* shaper;
    };
    // The font at that size (of one em, in 64ths of a dot).
    Sized SizedFor(std::size_t font, FT_F26Dot6 em);

  private:
    struct LibraryRelease {
        void operator()(FT_Library library) const { FT_Done_FreeType(library); }
    };
    struct FaceRelease {
        void operator()(FT_Face face) const { FT_Done_Face(face); }
    };
    struct ShaperRelease {
        void operator()(hb_font_t* font) const { hb_font_destroy(font); }
    };
    struct Font {
        const char* path = nullptr;
        bool tried = false;
        std::unique_ptr<FT_FaceRec_, FaceRelease> face;
        // Declared after the face it refers to, so that it goes first.
        std::unique_ptr<hb_font_t, ShaperRelease> shaper;
        FT_F26Dot6 sizedFor = 0;
    };

    // The font's face, read now if it has not been tried; null when its file cannot be read.
    FT_Face Loaded(Font& font);

    std::unique_ptr<FT_LibraryRec_, LibraryRelease> library_;
    bool libraryTried_ = false;
    std::vector<Font> fonts_;
};

}  // namespace mox::receipt
