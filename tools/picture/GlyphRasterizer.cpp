#include "picture/GlyphRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <fstream>
#include <stdexcept>

#include "platform/PictureFonts.h"

namespace mox::picture {
namespace {

using tools::PictureFont;
// In the order of FaceIndex.
constexpr std::array<PictureFont, 3> Fonts{PictureFont::Mono, PictureFont::MonoBold,
                                           PictureFont::Cjk};
enum FaceIndex { Regular, Bold, Cjk };

// Pixel sizes at which the monospaced font's advance and line height fill each printer cell,
// and the CJK font's fill a Kanji cell.
constexpr int FontAPixels = 20;
constexpr int FontBPixels = 15;
constexpr int KanjiPixels = 22;

// More distinct characters than this (only Kanji text reaches it) are drawn afresh each time.
constexpr std::size_t MaxKeptGlyphs = 4096;

}  // namespace

struct GlyphRasterizer::Faces {
    FT_Library library = nullptr;
    std::array<FT_Face, Fonts.size()> faces{};

    ~Faces() {
        for (FT_Face face : faces)
            if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

CellSize FontCell(PrinterFont font, bool wide) {
    if (wide) return {24, 24};
    return font == PrinterFont::A ? CellSize{12, 24} : CellSize{9, 17};
}

GlyphRasterizer::GlyphRasterizer() : faces_(std::make_unique<Faces>()) {
    if (FT_Init_FreeType(&faces_->library) != 0)
        throw std::runtime_error("FreeType could not start");
    for (std::size_t i = 0; i < Fonts.size(); ++i) {
        const tools::FontFile file = tools::PictureFontFile(Fonts[i]);
        if (FT_New_Face(faces_->library, file.path.c_str(), 0, &faces_->faces[i]) != 0) {
            faces_->faces[i] = nullptr;
            throw std::runtime_error("cannot read the font " + file.path + "; " + file.remedy);
        }
    }
}

GlyphRasterizer::~GlyphRasterizer() = default;

std::optional<std::string> GlyphRasterizer::MissingFont() {
    for (const PictureFont font : Fonts)
        if (const tools::FontFile file = tools::PictureFontFile(font); !std::ifstream(file.path))
            return "the font " + file.path + " is missing; " + file.remedy;
    return std::nullopt;
}

std::shared_ptr<const DotImage> GlyphRasterizer::Glyph(char32_t character, PrinterFont font,
                                                       bool bold, bool wide) {
    const auto key = std::make_tuple(character, font, bold, wide);
    if (const auto found = glyphs_.find(key); found != glyphs_.end()) return found->second;
    if (glyphs_.size() >= MaxKeptGlyphs) glyphs_.clear();
    auto glyph = std::make_shared<const DotImage>(Render(character, font, bold, wide));
    glyphs_.emplace(key, glyph);
    return glyph;
}

DotImage GlyphRasterizer::Render(char32_t character, PrinterFont font, bool bold, bool wide) {
    const CellSize cell = FontCell(font, wide);
    DotImage image(cell.width, cell.height);
    FT_Face face = faces_->faces[bold ? Bold : Regular];
    int pixels = font == PrinterFont::A ? FontAPixels : FontBPixels;
    // The CJK font has no bold: a printer strikes its dots twice, one dot apart.
    bool struckTwice = false;
    if (wide || FT_Get_Char_Index(face, character) == 0) {
        face = faces_->faces[Cjk];
        if (wide) pixels = KanjiPixels;
        struckTwice = bold;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
    if (FT_Load_Char(face, character, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return image;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // The cell's baseline sits where the font's ascent ends, its descent below.
    const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    const int descent = static_cast<int>(-face->size->metrics.descender >> 6);
    const int baseline = ascent + (cell.height - ascent - descent) / 2;
    // A glyph narrower than its cell (the CJK font's) stands in the middle of it.
    const int advance = static_cast<int>(slot->advance.x >> 6);
    const int left = slot->bitmap_left + (advance < cell.width ? (cell.width - advance) / 2 : 0);
    const int top = baseline - slot->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const unsigned char* bits = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
        for (unsigned column = 0; column < bitmap.width; ++column) {
            const bool dot = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                 ? (bits[column >> 3] & (0x80 >> (column & 7))) != 0
                                 : bits[column] >= 128;
            if (!dot) continue;
            const int y = top + static_cast<int>(row);
            for (int strike = 0; strike <= (struckTwice ? 1 : 0); ++strike) {
                const int x = left + static_cast<int>(column) + strike;
                if (x >= 0 && x < cell.width && y >= 0 && y < cell.height) image.Set(x, y);
            }
        }
    }
    return image;
}

}  // namespace mox::picture
