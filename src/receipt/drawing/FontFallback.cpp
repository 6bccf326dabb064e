#include "receipt/drawing/FontFallback.h"

#include <hb-ft.h>

#include <cmath>
#include <optional>

namespace mox::receipt {
namespace {

constexpr FT_F26Dot6 SubPixels = 64;

}  // namespace

FontFallback::FontFallback(std::span<const char* const> paths) {
    for (const char* path : paths) fonts_.emplace_back().path = path;
}

std::optional<std::size_t> FontFallback::FirstHolding(char32_t c) {
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
        if (Holds(i, c)) return i;
    }
    return std::nullopt;
}

bool FontFallback::Holds(std::size_t font, char32_t c) {
    const FT_Face face = Loaded(fonts_[font]);
    return face != nullptr && FT_Get_Char_Index(face, c) != 0;
}

std::optional<FontFallback::LineScale> FontFallback::ScaleFor(std::uint32_t heightDots) {
    for (Font& font : fonts_) {
        const FT_Face face = Loaded(font);
        if (face == nullptr) continue;
        const double dotsPerUnit =
            static_cast<double>(heightDots) / (face->ascender - face->descender);
        return LineScale{
            static_cast<FT_F26Dot6>(std::floor(face->units_per_EM * dotsPerUnit * SubPixels)),
            static_cast<std::int32_t>(std::lround(face->ascender * dotsPerUnit))};
    }
    return std::nullopt;
}

FontFallback::Sized FontFallback::SizedFor(std::size_t index, FT_F26Dot6 em) {
    Font& font = fonts_[index];
    const FT_Face face = Loaded(font);
    if (font.sizedFor != em) {
        FT_Set_Char_Size(face, 0, em, 72, 72);
        hb_ft_font_changed(font.shaper.get());
        font.sizedFor = em;
    }
    return {face, font.shaper.get()};
}

FT_Face FontFallback::Loaded(Font& font) {
    if (font.tried) return font.face.get();
    font.tried = true;
    if (!libraryTried_) {
        libraryTried_ = true;
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) == 0) library_.reset(library);
    }
    if (!library_) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library_.get(), font.path, 0, &face) != 0) return nullptr;
    font.face.reset(face);
    if (!FT_IS_SCALABLE(face) || face->ascender <= face->descender) {
        font.face.reset();
        return nullptr;
    }
    font.shaper.reset(hb_ft_font_create_referenced(face));
    // The shaper's advances as the rasteriser hints them, so that glyphs sit where they are drawn.
    hb_ft_font_set_load_flags(font.shaper.get(), FT_LOAD_DEFAULT);
    return face;
}

}  // namespace mox::receipt
