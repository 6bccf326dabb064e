#include "receipt/drawing/RunDrawing.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace mox::receipt {
namespace {

constexpr std::int32_t SubPixels = 64;
constexpr unsigned char HalfGrey = 128;

struct FontPart {
    std::size_t font;
    std::size_t start;
    std::size_t length;
};

struct PlacedGlyph {
    std::size_t font;
    unsigned glyph;
    // From the band's left and the baseline, in 64ths of a dot; y upwards.
    std::int32_t x;
    std::int32_t y;
};

struct BufferRelease {
    void operator()(hb_buffer_t* buffer) const { hb_buffer_destroy(buffer); }
};

// Spaces, punctuation and marks belong to no script: they stay in the font of the text they
// stand in when it has them, so that a word and its marks are shaped together.
bool SharedByScripts(char32_t c) {
    const hb_script_t script = hb_unicode_script(hb_unicode_funcs_get_default(), c);
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED;
}

std::optional<std::vector<FontPart>> FontParts(FontFallback& fonts, const std::u32string& text) {
    std::vector<FontPart> parts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        std::optional<std::size_t> font;
        if (!parts.empty() && SharedByScripts(c) && fonts.Holds(parts.back().font, c)) {
            font = parts.back().font;
        } else {
            font = fonts.FirstHolding(c);
        }
        if (!font) return std::nullopt;
        if (parts.empty() || parts.back().font != *font) parts.push_back({*font, i, 0});
        ++parts.back().length;
    }
    return parts;
}

// The part's glyphs after pen (advanced past them), its neighbours in the run given as context.
void ShapePart(FontFallback& fonts, const VisualRun& run, const FontPart& part, FT_F26Dot6 em,
               std::int32_t& pen, std::vector<PlacedGlyph>& glyphs) {
    const FontFallback::Sized sized = fonts.SizedFor(part.font, em);
    const std::unique_ptr<hb_buffer_t, BufferRelease> buffer(hb_buffer_create());
    hb_buffer_add_utf32(buffer.get(), reinterpret_cast<const std::uint32_t*>(run.text.data()),
                        static_cast<int>(run.text.size()), static_cast<unsigned>(part.start),
                        static_cast<int>(part.length));
    hb_buffer_set_direction(buffer.get(), run.rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer.get());
    hb_shape(sized.shaper, buffer.get(), nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);
    for (unsigned i = 0; i < count; ++i) {
        glyphs.push_back(
            {part.font, infos[i].codepoint, pen + positions[i].x_offset, positions[i].y_offset});
        pen += positions[i].x_advance;
    }
}

// The run's glyphs at a size, and how far it reaches across and above and below the baseline.
struct ShapedRun {
    std::vector<PlacedGlyph> glyphs;
    std::int32_t width = 0;
    std::int32_t above = 0;
    std::int32_t below = 0;
};

std::int32_t WholeDots(FT_Pos subPixels) {
    return static_cast<std::int32_t>((subPixels + SubPixels - 1) / SubPixels);
}

ShapedRun Shape(FontFallback& fonts, const VisualRun& run, const std::vector<FontPart>& parts,
                FT_F26Dot6 em) {
    ShapedRun shaped;
    std::int32_t pen = 0;
    for (const FontPart& part : parts) ShapePart(fonts, run, part, em, pen, shaped.glyphs);
    shaped.width = std::max(0, (pen + SubPixels / 2) / SubPixels);
    for (const PlacedGlyph& placed : shaped.glyphs) {
        const FT_Face face = fonts.SizedFor(placed.font, em).face;
        if (FT_Load_Glyph(face, placed.glyph, FT_LOAD_DEFAULT) != 0) continue;
        const FT_Glyph_Metrics& metrics = face->glyph->metrics;
        shaped.above = std::max(shaped.above, WholeDots(metrics.horiBearingY + placed.y));
        shaped.below =
            std::max(shaped.below, WholeDots(metrics.height - metrics.horiBearingY - placed.y));
    }
    return shaped;
}

void Rasterise(FontFallback& fonts, const PlacedGlyph& placed, FT_F26Dot6 em, std::int32_t baseline,
               DotBitmap& band) {
    const FT_Face face = fonts.SizedFor(placed.font, em).face;
    if (FT_Load_Glyph(face, placed.glyph, FT_LOAD_DEFAULT) != 0) return;
    const FT_GlyphSlot slot = face->glyph;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
    const FT_Bitmap& grey = slot->bitmap;
    if (grey.pixel_mode != FT_PIXEL_MODE_GRAY) return;
    const std::int32_t left = (placed.x + SubPixels / 2) / SubPixels + slot->bitmap_left;
    const std::int32_t top = baseline - slot->bitmap_top - placed.y / SubPixels;
    for (std::int32_t row = 0; row < static_cast<std::int32_t>(grey.rows); ++row) {
        const std::int32_t y = top + row;
        if (y < 0 || y >= static_cast<std::int32_t>(band.height)) continue;
        const unsigned char* levels = grey.buffer + static_cast<std::ptrdiff_t>(row) * grey.pitch;
        for (std::int32_t column = 0; column < static_cast<std::int32_t>(grey.width); ++column) {
            const std::int32_t x = left + column;
            if (x < 0 || x >= static_cast<std::int32_t>(band.width)) continue;
            if (levels[column] >= HalfGrey) {
                band.dots[static_cast<std::size_t>(y) * band.width + static_cast<std::size_t>(x)] =
                    1;
            }
        }
    }
}

}  // namespace

std::optional<DotBitmap> DrawRun(FontFallback& fonts, const VisualRun& run,
                                 std::uint32_t heightDots) {
    const auto scale = fonts.ScaleFor(heightDots);
    if (!scale || heightDots == 0) return std::nullopt;
    auto parts = FontParts(fonts, run.text);
    if (!parts) return std::nullopt;
    // The parts of a right-to-left run go right to left; the shaper gives each one's glyphs
    // left to right already.
    if (run.rightToLeft) std::reverse(parts->begin(), parts->end());
    FT_F26Dot6 em = scale->em;
    ShapedRun shaped = Shape(fonts, run, *parts, em);
    // Scripts with tall letters or deep tails (Arabic's) are made smaller only as far as it
    // takes to keep them whole, and moved up or down within the band.
    const auto height = static_cast<std::int32_t>(heightDots);
    if (shaped.above + shaped.below > height) {
        em = em * height / (shaped.above + shaped.below);
        shaped = Shape(fonts, run, *parts, em);
    }
    const std::int32_t baseline =
        std::clamp(scale->baseline, std::min(shaped.above, height),
                   std::max(height - shaped.below, std::min(shaped.above, height)));
    DotBitmap band;
    band.width = static_cast<std::uint32_t>(shaped.width);
    band.height = heightDots;
    band.dots.assign(std::size_t{band.width} * band.height, 0);
    for (const PlacedGlyph& glyph : shaped.glyphs) Rasterise(fonts, glyph, em, baseline, band);
    return band;
}

}  // namespace mox::receipt
