#pragma once
// Characters as printer dots: each in the cell of its printer font (Font A 12 x 24, Font B
// 9 x 17, double-byte Kanji 24 x 24), drawn from a monospaced TrueType font, regular or bold,
// and from a CJK font for what the monospaced one lacks.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "escpos/PrintSettings.h"
#include "picture/DotImage.h"

namespace mox::picture {

using escpos::PrinterFont;

struct CellSize {
    int width;
    int height;
};

// `wide`: a double-byte character of Kanji mode.
CellSize FontCell(PrinterFont font, bool wide = false);

class GlyphRasterizer {
  public:
    // Throws std::runtime_error when a font file cannot be read.
    GlyphRasterizer();
    ~GlyphRasterizer();
    GlyphRasterizer(const GlyphRasterizer&) = delete;
    GlyphRasterizer& operator=(const GlyphRasterizer&) = delete;

    // What to install when a font file is missing; nothing when all are there.
    static std::optional<std::string> MissingFont();

    // The character's dots in a cell of the font's size.
    std::shared_ptr<const DotImage> Glyph(char32_t character, PrinterFont font, bool bold,
                                          bool wide = false);

  private:
    struct Faces;
    DotImage Render(char32_t character, PrinterFont font, bool bold, bool wide);

    std::unique_ptr<Faces> faces_;
    std::map<std::tuple<char32_t, PrinterFont, bool, bool>, std::shared_ptr<const DotImage>>
        glyphs_;
};

}  // namespace mox::picture
