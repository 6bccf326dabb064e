#pragma once
// Characters as printer dots: each in the cell of its printer font (Font A 12 x 24, Font B
// 9 x 17), drawn from a monospaced TrueType font, regular or bold.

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

CellSize FontCell(PrinterFont font);

class GlyphRasterizer {
  public:
    // Throws std::runtime_error when a font file cannot be read.
    GlyphRasterizer();
    // What to install when a font file is missing; nothing when both are there.
    static std::optional<std::string> MissingFont();
    ~GlyphRasterizer();
    GlyphRasterizer(const GlyphRasterizer&) = delete;
    GlyphRasterizer& operator=(const GlyphRasterizer&) = delete;

    // The character's dots in a cell of the font's size.
    std::shared_ptr<const DotImage> Glyph(char32_t character, PrinterFont font, bool bold);

  private:
    struct Faces;
    DotImage Render(char32_t character, PrinterFont font, bool bold);

    std::unique_ptr<Faces> faces_;
    std::map<std::tuple<char32_t, PrinterFont, bool>, std::shared_ptr<const DotImage>> glyphs_;
};

}  // namespace mox::picture
