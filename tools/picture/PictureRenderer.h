#pragma once
// Draws decoded commands as a thermal printer at 203 dpi prints them: text in its font, size and
// style, aligned in the print area; raster and bit images as their dots; QR codes and barcodes
// encoded from their data; feeds and cuts. Works in standard mode, line by line.

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "escpos/CodeTables.h"
#include "escpos/Command.h"
#include "escpos/KanjiText.h"
#include "escpos/PrintSettings.h"
#include "picture/DotCanvas.h"
#include "picture/GlyphRasterizer.h"

namespace mox::picture {

struct CutMark {
    int row;  // of the canvas, where the knife went through
    bool partial;
    // Where the knife, which sits above the print line, really cut when that was through
    // print: a cut without a feed before it. -1 when it cut blank paper.
    int throughRow = -1;
};

// What the printer did that leaves no print, or that spoilt it, written over the picture.
struct NoteMark {
    int row;
    DotImage text;
};

class PictureRenderer {
  public:
    // 1 km of paper at 203 dpi, past any roll: the most one job's picture holds, so that a job
    // that only feeds cannot write pictures for ever.
    static constexpr int DefaultMaxRows = 8'000'000;

    // `printDots` wide: 576 for 80 mm paper, 384 for 58 mm; `kanji` as the printer's region.
    explicit PictureRenderer(int printDots, int maxRows = DefaultMaxRows,
                             escpos::KanjiEncoding kanji = escpos::KanjiEncoding::ShiftJis,
                             escpos::CodeTableSet codeTables = {});

    void Apply(const escpos::Command& command);
    // The end of the job: prints what is still waiting in the line buffer.
    void Finish();
    // Where the printer stopped or went on: a dashed line across the paper and `text` under it.
    void Mark(const std::string& text);

    // The knife is this many dots above the print line: a cut without a feed cuts through what
    // was printed in them, and a cut that feeds first feeds them too.
    void SetCutterDistance(int dots) { cutterDots_ = std::max(0, dots); }
    // How far above the print line a later command still reads or marks the paper: the rows
    // that far up are not done yet.
    int ReachBack() const { return cutterDots_; }
    // The rows above `rows` are written out: their dots, and the notes and cuts that lie wholly
    // above them, are dropped.
    void Forget(int rows);

    const DotCanvas& Canvas() const { return canvas_; }
    const std::vector<NoteMark>& Notes() const { return notes_; }
    const std::vector<CutMark>& Cuts() const { return cuts_; }
    // How far the paper was fed: the length of the printed receipt in dots.
    int FedRows() const { return std::min(cursorY_, canvas_.MaxRows()); }
    // The job went on past the most rows a picture holds; the rest was not drawn.
    bool Clipped() const { return cursorY_ >= canvas_.MaxRows(); }

  private:
    // Something in the line buffer: a character or a bit image.
    struct Piece {
        std::shared_ptr<const DotImage> image;
        int x;
        int scaleX;
        int scaleY;
        int width;  // with the character's right-side spacing
        bool reverse = false;
        int underline = 0;
        int Height() const { return image->height * scaleY; }
    };

    // A stored picture, printed by a later command: its bytes as they came, read when printed.
    struct StoredImage {
        std::vector<std::uint8_t> bytes;
        int width = 0;
        int height = 0;
        bool columns = false;  // column format (each column top to bottom), else rows
        int scaleX = 1;
        int scaleY = 1;
    };

    void PrintText(const std::vector<std::uint8_t>& bytes);
    void AddCharacter(char32_t character, bool wide = false);
    void AddPiece(Piece piece);
    void Tab();
    void PrintLine(int minimumFeed);
    void PrintPendingLine();
    void FeedLines(int lines);
    void Cut(bool partial);
    // A note at the paper's current row, in Font B, wrapped at the print area.
    void Note(const std::string& text);
    // A whole-width block (image, symbol): printed on its own after the line buffer, aligned.
    int BlockLeft(int width) const;
    void EndBlock(int height);
    void PrintBitImage(const escpos::Command& command);
    void PrintRaster(const escpos::Command& command);
    void PrintStored(const StoredImage& image, int scaleX, int scaleY);
    // An image in rows (each row's bits left to right) or columns (each column's top to bottom).
    void PrintImage(std::span<const std::uint8_t> data, int width, int height, bool columns,
                    int scaleX, int scaleY);
    void PrintBarcode(const escpos::Command& command);
    void DrawHri(const std::string& text, PrinterFont font, int left, int top);
    void PrintQr(std::span<const std::uint8_t> data, int moduleSize, char errorLevel,
                 int version = 0);
    // The print function of GS ( k for symbol type cn.
    void PrintSymbol(std::uint8_t cn);
    void ApplyGraphicsFunction(const escpos::Command& command, std::size_t functionIndex);
    int AreaLeft() const;
    int AreaWidth() const;
    const std::array<char32_t, 128>& HighHalf(std::uint8_t codeTable);

    DotCanvas canvas_;
    GlyphRasterizer glyphs_;
    escpos::PrintSettings settings_;
    bool kanjiMode_ = false;
    escpos::KanjiText kanji_;
    std::vector<Piece> line_;
    int lineX_ = 0;
    int lineRight_ = 0;
    escpos::Alignment lineAlignment_ = escpos::Alignment::Left;
    int lineLeft_ = 0;
    int lineWidth_ = 0;
    int cursorY_ = 0;
    std::vector<CutMark> cuts_;
    std::vector<NoteMark> notes_;
    int cutterDots_ = 0;
    StoredImage graphics_;
    StoredImage downloaded_;
    std::map<std::uint8_t, std::array<char32_t, 128>> highHalves_;
    escpos::CodeTableSet codeTables_;
};

}  // namespace mox::picture
