#include "picture/GlyphRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fstream>
#include <stdexcept>

namespace mox::picture {
namespace {

// The Debian package fonts-dejavu-core; the build finds the files.
constexpr const char* RegularFontFile = MOX_MONO_FONT;
constexpr const char* BoldFontFile = MOX_MONO_BOLD_FONT;

// Pixel sizes at which the font's advance and line height fill each printer cell.
constexpr int FontAPixels = 20;
constexpr int FontBPixels = 15;

// More distinct characters than this (only Kanji text reaches it) are drawn afresh each time.
constexpr std::size_t MaxKeptGlyphs = 4096;

}  // namespace

struct GlyphRasterizer::Faces {
    FT_Library library = nullptr;
    // [bold][font]
    FT_Face faces[2][2] = {};

    ~Faces() {
        for (auto& weight : faces)
            for (FT_Face face : weight)
                if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

CellSize FontCell(PrinterFont font) {
    return font == PrinterFont::A ? CellSize{12, 24} : CellSize{9, 17};
}

GlyphRasterizer::GlyphRasterizer() : faces_(std::make_unique<Faces>()) {
    if (FT_Init_FreeType(&faces_->library) != 0)
        throw std::runtime_error("FreeType could not start");
    for (int bold = 0; bold < 2; ++bold) {
        const char* file = bold != 0 ? BoldFontFile : RegularFontFile;
        for (int font = 0; font < 2; ++font) {
            FT_Face& face = faces_->faces[bold][font];
            if (FT_New_Face(faces_->library, file, 0, &face) != 0) {
                face = nullptr;
                throw std::runtime_error(std::string("cannot read the font ") + file +
                                         "; install Debian's fonts-dejavu-core");
            }
            FT_Set_Pixel_Sizes(face, 0, font == 0 ? FontAPixels : FontBPixels);
        }
    }
}

GlyphRasterizer::~GlyphRasterizer() = default;

std::optional<std::string> GlyphRasterizer::MissingFont() {
    for (const char* file : {RegularFontFile, BoldFontFile})
        if (!std::ifstream(file))
            return std::string("the font ") + file +
                   " is missing; install Debian's fonts-dejavu-core";
    return std::nullopt;
}

std::shared_ptr<const DotImage> GlyphRasterizer::Glyph(char32_t character, PrinterFont font,
                                                       bool bold) {
    const auto key = std::make_tuple(character, font, bold);
    if (const auto found = glyphs_.find(key); found != glyphs_.end()) return found->second;
    if (glyphs_.size() >= MaxKeptGlyphs) glyphs_.clear();
    auto glyph = std::make_shared<const DotImage>(Render(character, font, bold));
    glyphs_.emplace(key, glyph);
    return glyph;
}

DotImage GlyphRasterizer::Render(char32_t character, PrinterFont font, bool bold) {
    const CellSize cell = FontCell(font);
    DotImage image(cell.width, cell.height);
    FT_Face face = faces_->faces[bold ? 1 : 0][font == PrinterFont::A ? 0 : 1];
    if (FT_Load_Char(face, character, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return image;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // The cell's baseline sits where the font's ascent ends, its descent below.
    const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    const int descent = static_cast<int>(-face->size->metrics.descender >> 6);
    const int baseline = ascent + (cell.height - ascent - descent) / 2;
    const int left = slot->bitmap_left;
    const int top = baseline - slot->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const unsigned char* bits = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
        for (unsigned column = 0; column < bitmap.width; ++column) {
            const bool dot = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                 ? (bits[column >> 3] & (0x80 >> (column & 7))) != 0
                                 : bits[column] >= 128;
            const int x = left + static_cast<int>(column);
            const int y = top + static_cast<int>(row);
            if (dot && x >= 0 && x < cell.width && y >= 0 && y < cell.height) image.Set(x, y);
        }
    }
    return image;
}

}  // namespace mox::picture
