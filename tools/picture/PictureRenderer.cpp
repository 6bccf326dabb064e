/*
 * Turns a job's commands into dots on the canvas. Characters and bit images gather as pieces of a
 * pending line, which is drawn once a feed, a piece that does not fit, or a block such as a
 * barcode or raster image ends it; the cursor then moves below it. The settings see each command
 * first, and what they do not take is drawn here. Cuts and notes are not drawn as dots but kept as
 * marks with their row numbers, and Forget drops them together with the canvas rows they belong
 * to.
 */
#include "picture/PictureRenderer.h"

#include <algorithm>
#include <utility>

#include "escpos/Barcodes.h"
#include "escpos/CodeTables.h"
#include "escpos/GlyphWidth.h"
#include "escpos/PaperCut.h"
#include "picture/BarcodeDrawing.h"
#include "picture/QrDrawing.h"
#include "picture/SymbolDrawing.h"

namespace mox::picture {
namespace {

using escpos::Command;
using escpos::CommandId;

// Between a barcode's bars and its human-readable text.
constexpr int HriGap = 4;
constexpr char32_t Unprintable = U'?';

// The first character of UTF-8 text; `Unprintable` for none.
char32_t FirstCharacter(const std::string& utf8) {
    const char32_t character = escpos::FirstCodePoint(utf8);
    return character != 0 ? character : Unprintable;
}

// The start is clamped to the command's length, so a command cut short gives an empty span instead
// of reading past its bytes.
std::span<const std::uint8_t> Tail(const Command& command, std::size_t from) {
    const std::span<const std::uint8_t> bytes(command.bytes);
    return bytes.subspan(std::min(from, bytes.size()));
}

// Bits past the end of the data read as blank, so short image data still prints at its full size.
// With 3 bytes per row, column 10 of row 2 is byte 2 * 3 + 1 = 7, mask 0x20.
bool RowDot(std::span<const std::uint8_t> data, int bytesPerRow, int column, int row) {
    const std::size_t at = static_cast<std::size_t>(row) * bytesPerRow + column / 8;
    return at < data.size() && (data[at] & (0x80 >> (column % 8))) != 0;
}

// The same for data that runs down each column first: with 3 bytes per column, row 17 of column 5
// is byte 5 * 3 + 2 = 17, mask 0x40.
bool ColumnDot(std::span<const std::uint8_t> data, int bytesPerColumn, int column, int row) {
    const std::size_t at = static_cast<std::size_t>(column) * bytesPerColumn + row / 8;
    return at < data.size() && (data[at] & (0x80 >> (row % 8))) != 0;
}

}  // namespace

PictureRenderer::PictureRenderer(int printDots, int maxRows, escpos::KanjiEncoding kanji,
                                 escpos::CodeTableSet codeTables)
    : canvas_(printDots, maxRows), kanji_(kanji), codeTables_(std::move(codeTables)) {}

void PictureRenderer::Apply(const Command& command) {
    // Past the end of the picture nothing is drawn any more, so the work stays bounded.
    if (Clipped()) return;
    // A command the settings took is finished here, except Initialize, which must also clear the
    // line buffer and the Kanji state below.
    if (settings_.Apply(command) && command.id != CommandId::Initialize) return;
    const std::uint8_t n = command.At(2);
    switch (command.id) {
        case CommandId::Text:
            PrintText(command.bytes);
            break;
        case CommandId::HorizontalTab:
            Tab();
            break;
        case CommandId::LineFeed:
            PrintLine(settings_.lineSpacing);
            break;
        case CommandId::FormFeed:
        case CommandId::PagePrint:
            PrintPendingLine();
            break;
        case CommandId::Initialize:
            // The line buffer is cleared, not printed.
            line_.clear();
            lineX_ = lineRight_ = 0;
            kanjiMode_ = false;
            kanji_.Reset();
            break;
        case CommandId::KanjiModeOn:
            kanjiMode_ = true;
            break;
        case CommandId::KanjiModeOff:
            kanjiMode_ = false;
            kanji_.Clear();
            break;
        case CommandId::KanjiCodeSystem:
            kanji_.SetCodeSystem(n);
            break;
        case CommandId::AbsolutePosition:
            // A position outside the print area is ignored. Moving lineX_ alone leaves lineRight_
            // as it was, so it does not make a line pending.
            if (static_cast<int>(command.Word(2)) < AreaWidth()) lineX_ = command.Word(2);
            break;
        case CommandId::RelativePosition: {
            // The distance is a signed 16-bit number: 0xFFF6 moves 10 dots back.
            const int x = lineX_ + static_cast<std::int16_t>(command.Word(2));
            if (x >= 0 && x < AreaWidth()) lineX_ = x;
            break;
        }
        case CommandId::FeedLines:
            FeedLines(n);
            break;
        case CommandId::FeedUnits:
            PrintLine(n);
            break;
        case CommandId::Cut:
        case CommandId::LegacyPartialCut: {
            const escpos::PaperCut cut = escpos::CutOf(command);
            PrintPendingLine();
            // The modes that feed first take the print line up to the knife and past it.
            EndBlock(cut.feedsToKnife ? cutterDots_ + cut.feedUnits : 0);
            Cut(cut.partial);
            break;
        }
        case CommandId::BitImage:
            PrintBitImage(command);
            break;
        case CommandId::RasterImage:
            PrintRaster(command);
            break;
        case CommandId::DefineDownloadedImage: {
            const auto data = Tail(command, 4);
            // The bytes are copied, as the span only looks into this command while the image is
            // printed by a later one. Sizes come in units of 8 dots, and the data runs column by
            // column.
            downloaded_ = {{data.begin(), data.end()}, n * 8, command.At(3) * 8, true};
            break;
        }
        case CommandId::PrintDownloadedImage:
            // Bit 0 doubles the width and bit 1 the height, so n = 3 prints at 2 x 2.
            PrintStored(downloaded_, (n & 1) + 1, ((n >> 1) & 1) + 1);
            break;
        case CommandId::Barcode:
            PrintBarcode(command);
            break;
        case CommandId::SymbolFunction:
            // The settings took the other functions.
            if (command.At(6) == 'Q') PrintSymbol(command.At(5));
            break;
        case CommandId::TwoDimensionalCode: {
            // ESC Z m n k dL dH data: version, error level letter, module size.
            const char level = static_cast<char>(command.At(3));
            PrintQr(Tail(command, 7), std::clamp<int>(command.At(4), 1, 16),
                    level == 'M' || level == 'Q' || level == 'H' ? level : 'L', n);
            break;
        }
        case CommandId::GraphicsFunction:
            ApplyGraphicsFunction(command, 6);
            break;
        case CommandId::ExtendedGraphicsFunction:
            ApplyGraphicsFunction(command, 8);
            break;
        default:
            break;
    }
}

void PictureRenderer::Finish() {
    // Text with no line feed after it would otherwise be missing from the picture.
    if (!Clipped()) PrintPendingLine();
}

// At least one dot of width is left, however large the margin, so AreaWidth() does not drop to
// zero through it.
int PictureRenderer::AreaLeft() const {
    return std::clamp(settings_.leftMargin, 0, canvas_.Width() - 1);
}

// A width of 0 means up to the right edge. On 576 dots with a margin of 100, a set width of 600 is
// cut to 476.
int PictureRenderer::AreaWidth() const {
    const int room = canvas_.Width() - AreaLeft();
    return settings_.printAreaWidth > 0 ? std::min(room, settings_.printAreaWidth) : room;
}

// Built on the first use of a code table and kept. A table the printer does not have is kept too,
// with each entry the unprintable sign.
const std::array<char32_t, 128>& PictureRenderer::HighHalf(std::uint8_t codeTable) {
    auto [table, added] = highHalves_.try_emplace(codeTable);
    if (added) {
        table->second.fill(Unprintable);
        if (const escpos::HighHalf* glyphs = codeTables_.HighHalfOf(codeTable))
            for (std::size_t i = 0; i < glyphs->size(); ++i)
                table->second[i] = FirstCharacter(std::string((*glyphs)[i]));
    }
    return table->second;
}

void PictureRenderer::PrintText(const std::vector<std::uint8_t>& bytes) {
    const auto& high = HighHalf(settings_.codeTable);
    for (const std::uint8_t byte : bytes) {
        // Checked for each byte, since a long text wraps into new lines and can reach the end of
        // the picture halfway.
        if (Clipped()) return;
        if (kanjiMode_) {
            // Bytes that are no character print nothing.
            if (const auto character = kanji_.Take(byte); character && !character->text.empty())
                AddCharacter(FirstCharacter(character->text), character->wide);
        } else if (byte < 0x7F)
            AddCharacter(byte);
        else if (byte >= 0x80)
            AddCharacter(high[byte - 0x80]);
    }
}

void PictureRenderer::AddCharacter(char32_t character, bool wide) {
    auto glyph = glyphs_.Glyph(character, settings_.font, settings_.Heavy(), wide);
    const int scaleX = settings_.widthMagnification;
    // The spacing is magnified with the character: a 12-dot glyph with 2 dots of spacing at double
    // width takes 28 dots.
    const int width = (glyph->width + settings_.rightSpacing) * scaleX;
    AddPiece({std::move(glyph), 0, scaleX, settings_.heightMagnification, width, settings_.reverse,
              settings_.underline});
}

// The x given by the caller is replaced by the current position. At the start of a line a piece is
// placed however wide it is, since the next line would offer no more room. In an area of 576 dots,
// 48 characters of 12 dots fill the line and the 49th wraps.
void PictureRenderer::AddPiece(Piece piece) {
    // A character that does not fit on the line goes at the start of the next.
    if (lineX_ + piece.width > AreaWidth() && lineX_ > 0) PrintLine(settings_.lineSpacing);
    // Alignment and area are fixed when the line begins, so settings changed in the middle of it
    // do not move what it already holds.
    if (line_.empty() && lineRight_ == 0) {
        lineAlignment_ = settings_.alignment;
        lineLeft_ = AreaLeft();
        lineWidth_ = AreaWidth();
    }
    piece.x = lineX_;
    lineX_ += piece.width;
    // The largest extent, not the last position: a position command may have moved back to print
    // over earlier pieces.
    lineRight_ = std::max(lineRight_, lineX_);
    line_.push_back(std::move(piece));
}

// Stops count in character cells of the current font, spacing included but not magnification: stop
// 8 with 12-dot cells is at dot 96. The first stop in list order beyond the position is taken, so
// the list must ascend. With none left inside the area the tab does nothing.
void PictureRenderer::Tab() {
    const CellSize cell = FontCell(settings_.font);
    const int unit = cell.width + settings_.rightSpacing;
    const auto next = std::find_if(settings_.tabStops.begin(), settings_.tabStops.end(),
                                   [&](int stop) { return stop * unit > lineX_; });
    if (next == settings_.tabStops.end() || *next * unit > AreaWidth()) return;
    // A tab may begin a line before any piece does. It leaves lineRight_ above zero, which is why
    // the tests for a pending line look at both.
    if (line_.empty() && lineRight_ == 0) {
        lineAlignment_ = settings_.alignment;
        lineLeft_ = AreaLeft();
        lineWidth_ = AreaWidth();
    }
    lineX_ = *next * unit;
    lineRight_ = std::max(lineRight_, lineX_);
}

// Feeds the larger of the minimum and the tallest piece: with a spacing of 30, characters 24 dots
// high feed 30, and double-height ones 48. An empty line feeds just the minimum.
void PictureRenderer::PrintLine(int minimumFeed) {
    int height = 0;
    for (const Piece& piece : line_) height = std::max(height, piece.Height());
    // Centring shares out what the line leaves free: 240 dots of text in an area of 576 leave 336,
    // so it starts 168 dots in.
    const int room = std::max(0, lineWidth_ - lineRight_);
    const int left = lineLeft_ + (lineAlignment_ == escpos::Alignment::Center  ? room / 2
                                  : lineAlignment_ == escpos::Alignment::Right ? room
                                                                               : 0);
    const int top = cursorY_;
    for (const Piece& piece : line_) {
        // Pieces of different heights stand on the same base line.
        const int x = left + piece.x;
        const int y = cursorY_ + height - piece.Height();
        // The black block goes first and the glyph is then cleared out of it; the other order
        // would cover the character.
        if (piece.reverse) canvas_.Fill(x, y, piece.width, piece.Height(), true);
        canvas_.Draw(*piece.image, x, y, piece.scaleX, piece.scaleY, !piece.reverse);
        if (piece.underline > 0)
            canvas_.Fill(x, y + piece.Height() - piece.underline, piece.width, piece.underline,
                         true);
    }
    // Must follow the drawing of all pieces, as it turns the finished rows across the whole paper,
    // and so also swaps left and right.
    if (settings_.upsideDown) canvas_.TurnOver(top, height);
    EndBlock(std::max(minimumFeed, height));
    line_.clear();
    // lineRight_ has to be reset as well, or the next test would take the empty line for a pending
    // one.
    lineX_ = lineRight_ = 0;
}

void PictureRenderer::PrintPendingLine() {
    // No minimum feed, so a block that follows starts right under the line's dots.
    if (!line_.empty() || lineRight_ > 0) PrintLine(0);
}

void PictureRenderer::FeedLines(int lines) {
    // Printing the pending line counts as the first feed: with a spacing of 30, three lines after
    // text of normal height make 30 + 60 = 90 dots. A count of 0 still prints the line and feeds
    // once.
    if (!line_.empty() || lineRight_ > 0) {
        PrintLine(settings_.lineSpacing);
        lines = std::max(0, lines - 1);
    }
    EndBlock(lines * settings_.lineSpacing);
}

void PictureRenderer::Mark(const std::string& text) {
    constexpr int Dash = 6;
    constexpr int Thickness = 2;
    constexpr int Gap = 4;
    PrintPendingLine();
    for (int x = 0; x < canvas_.Width(); x += 2 * Dash)
        canvas_.Fill(x, cursorY_ + Gap, Dash, Thickness, true);
    EndBlock(2 * Gap + Thickness);
    // The bytes go straight to AddCharacter, past Kanji mode and the code table, so the text
    // should be ASCII; it still takes the current font and alignment and wraps like other text.
    for (const char c : text) AddCharacter(static_cast<unsigned char>(c));
    PrintLine(settings_.lineSpacing);
}

// The cut is recorded at the print line, but the knife stands cutterDots_ higher: at row 200 with
// a distance of 100 it falls on row 100, and any dot in rows 100 to 199 means it went through
// print. Pending text must be printed and the feed made before this, or they would be missed. A
// throughRow of -1 says that no print was hit.
void PictureRenderer::Cut(bool partial) {
    const int row = FedRows();
    const int knife = std::max(0, row - cutterDots_);
    const bool through = cutterDots_ > 0 && canvas_.AnyDot(knife, row);
    cuts_.push_back({row, partial, through ? knife : -1});
    if (through) Note(escpos::CutThroughNote(cutterDots_));
}

void PictureRenderer::Forget(int rows) {
    canvas_.Forget(rows);
    // A cut stays while either of its rows is still to be written, and a note until its last row
    // is; a note's end is one past that row, hence <= here and < for cuts.
    std::erase_if(cuts_,
                  [rows](const CutMark& cut) { return std::max(cut.row, cut.throughRow) < rows; });
    std::erase_if(notes_,
                  [rows](const NoteMark& note) { return note.row + note.text.height <= rows; });
}

// Makes a separate image beside the canvas and does not move the cursor. The text breaks at the
// cell, not between words: on 576 dots, 64 cells of 9 dots fit in a row, so 100 characters make
// two rows, 34 dots high.
void PictureRenderer::Note(const std::string& text) {
    const CellSize cell = FontCell(PrinterFont::B);
    const int perRow = std::max(1, canvas_.Width() / cell.width);
    const int rows = static_cast<int>((text.size() + perRow - 1) / perRow);
    DotImage image(static_cast<int>(std::min<std::size_t>(text.size(), perRow)) * cell.width,
                   rows * cell.height);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto glyph =
            glyphs_.Glyph(static_cast<unsigned char>(text[i]), PrinterFont::B, false);
        const int left = static_cast<int>(i % perRow) * cell.width;
        const int top = static_cast<int>(i / perRow) * cell.height;
        // DotImage::Set does not check its bounds, so a glyph is held to its cell here.
        for (int y = 0; y < std::min(glyph->height, cell.height); ++y)
            for (int x = 0; x < std::min(glyph->width, cell.width); ++x)
                if (glyph->At(x, y)) image.Set(left + x, top + y);
    }
    notes_.push_back({cursorY_, std::move(image)});
}

// Uses the settings in force now, unlike a text line, which keeps those it began with. A block
// wider than the area starts at its left edge.
int PictureRenderer::BlockLeft(int width) const {
    const int room = std::max(0, AreaWidth() - width);
    const int offset = settings_.alignment == escpos::Alignment::Center  ? room / 2
                       : settings_.alignment == escpos::Alignment::Right ? room
                                                                         : 0;
    return AreaLeft() + offset;
}

// The cursor stops at MaxRows, so further blocks fall off the canvas instead of running the row
// numbers up. Extending the canvas makes blank feeds count as paper.
void PictureRenderer::EndBlock(int height) {
    cursorY_ = std::min(cursorY_ + height, canvas_.MaxRows());
    canvas_.Extend(cursorY_);
}

void PictureRenderer::PrintBitImage(const Command& command) {
    // ESC * m nL nH, then n columns of 1 byte (8-dot modes) or 3 bytes (24-dot modes). The
    // 8-dot modes print each bit three dots high, the single-density modes two dots wide.
    const std::uint8_t m = command.At(2);
    const bool tall = m == 32 || m == 33;
    const int bytesPerColumn = tall ? 3 : 1;
    const auto data = Tail(command, 5);
    const int scaleX = m == 0 || m == 32 ? 2 : 1;
    const int scaleY = tall ? 1 : 3;
    // Limits the work to one column more than the area holds, so that an oversized image still
    // counts as too wide to share a line: 5000 double-width columns on 576 dots become 289, which
    // is 578 dots.
    const int columns = std::min<int>(command.Word(3), AreaWidth() / scaleX + 1);
    // An image of no columns takes no room, so it must not take a place in the line either.
    if (columns == 0) return;
    // Either way the piece stands 24 dots high: 8 rows tripled or 24 single ones. As a piece it
    // shares the line with text.
    auto image = std::make_shared<DotImage>(columns, bytesPerColumn * 8);
    for (int column = 0; column < columns; ++column)
        for (int row = 0; row < image->height; ++row)
            if (ColumnDot(data, bytesPerColumn, column, row)) image->Set(column, row);
    const int width = columns * scaleX;
    AddPiece({std::move(image), 0, scaleX, scaleY, width});
}

void PictureRenderer::PrintRaster(const Command& command) {
    // GS v 0 m xL xH yL yH, then y rows of x bytes; m doubles the width (1), height (2), both.
    const std::uint8_t m = command.At(3);
    PrintImage(Tail(command, 8), static_cast<int>(command.Word(4)) * 8,
               static_cast<int>(command.Word(6)), false, (m & 1) + 1, ((m >> 1) & 1) + 1);
}

// The image's own scale and the print command's multiply: an image stored at double width and
// printed at double width is four times as wide.
void PictureRenderer::PrintStored(const StoredImage& image, int scaleX, int scaleY) {
    PrintImage(image.bytes, image.width, image.height, image.columns, scaleX * image.scaleX,
               scaleY * image.scaleY);
}

void PictureRenderer::PrintImage(std::span<const std::uint8_t> data, int width, int height,
                                 bool columns, int scaleX, int scaleY) {
    // Comes before the pending line is printed, so an empty image leaves that line open.
    if (width == 0 || height == 0) return;
    PrintPendingLine();
    // Both are rounded up to whole bytes: 10 dots take 2 bytes, with the last 6 bits unused.
    const int bytesPerRow = (width + 7) / 8;
    const int bytesPerColumn = (height + 7) / 8;
    canvas_.DrawDots(BlockLeft(width * scaleX), cursorY_, width, height, scaleX, scaleY, true,
                     [&](int column, int row) {
                         return columns ? ColumnDot(data, bytesPerColumn, column, row)
                                        : RowDot(data, bytesPerRow, column, row);
                     });
    EndBlock(height * scaleY);
}

void PictureRenderer::DrawHri(const std::string& text, PrinterFont font, int left, int top) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto glyph = glyphs_.Glyph(static_cast<unsigned char>(text[i]), font, false);
        canvas_.Draw(*glyph, left + static_cast<int>(i) * glyph->width, top);
    }
}

void PictureRenderer::PrintBarcode(const Command& command) {
    const std::uint8_t m = command.At(2);
    const std::span<const std::uint8_t> data = BarcodeData(command);
    // Before the checks, so that even a barcode that is not printed ends the line, and its note
    // stands below the text.
    PrintPendingLine();
    if (const auto refused = escpos::UnprintedBarcode(m, data)) {
        Note(*refused);
        return;
    }
    const auto bars = EncodeBarcode(m, data);
    if (!bars) return;
    const int module = settings_.barcodeModuleWidth;
    const int width = bars->modules.width * module;
    const CellSize cell = FontCell(settings_.hriFont);
    const int textWidth = static_cast<int>(bars->text.size()) * cell.width;
    const int left = BlockLeft(width);
    // Centred under the bars, but never off the paper when it is the wider.
    const int textLeft = std::clamp(left + (width - textWidth) / 2, AreaLeft(),
                                    std::max(AreaLeft(), AreaLeft() + AreaWidth() - textWidth));
    int top = cursorY_;
    if (settings_.hriAbove) {
        DrawHri(bars->text, settings_.hriFont, textLeft, top);
        top += cell.height + HriGap;
    }
    // The bars are a single row of modules, stretched to the barcode's height by the vertical
    // scale.
    canvas_.DrawDots(left, top, bars->modules.width, 1, module, settings_.barcodeHeight, true,
                     [&](int column, int) { return bars->modules.At(column, 0); });
    top += settings_.barcodeHeight;
    if (settings_.hriBelow) {
        DrawHri(bars->text, settings_.hriFont, textLeft, top + HriGap);
        top += HriGap + cell.height;
    }
    // The text counts towards the feed: a height of 162 with Font A text below makes 162 + 4 + 24
    // = 190 dots.
    EndBlock(top - cursorY_);
}

void PictureRenderer::PrintQr(std::span<const std::uint8_t> data, int moduleSize, char errorLevel,
                              int version) {
    PrintPendingLine();
    const auto modules = QrModules(data, errorLevel, version);
    // Data that cannot be encoded prints nothing and feeds nothing, though the pending line is
    // already out.
    if (!modules) return;
    const int width = modules->width * moduleSize;
    canvas_.Draw(*modules, BlockLeft(width), cursorY_, moduleSize, moduleSize);
    EndBlock(modules->height * moduleSize);
}

void PictureRenderer::PrintSymbol(std::uint8_t cn) {
    const auto& data = settings_.symbolData[cn];
    if (cn == escpos::QrCodeSymbol) {
        PrintQr(data, settings_.qrModuleSize, settings_.qrErrorLevel);
        return;
    }
    PrintPendingLine();
    const auto symbol = EncodeSymbol(cn, data, settings_);
    if (!symbol) return;
    // Modules need not be square here, so width and height have their own scale.
    const int width = symbol->modules.width * symbol->moduleWidth;
    canvas_.Draw(symbol->modules, BlockLeft(width), cursorY_, symbol->moduleWidth,
                 symbol->moduleHeight);
    EndBlock(symbol->modules.height * symbol->moduleHeight);
}

// `functionIndex` is where fn stands, which differs because the extended form has a longer length
// field. The other fields are counted from it: at 6, the width is at 11, the height at 13 and the
// image starts at 15.
void PictureRenderer::ApplyGraphicsFunction(const Command& command, std::size_t functionIndex) {
    // ... m fn, then for the store functions a bx by c xL xH yL yH and the image (112 in rows,
    // 113 in columns); 2 and 50 print what was stored.
    const std::size_t f = functionIndex;
    const std::uint8_t fn = command.At(f);
    if (fn == 112 || fn == 113) {
        const auto data = Tail(command, f + 9);
        // Replaces what was stored before. Printing does not clear it, so one stored image can be
        // printed several times.
        graphics_ = {{data.begin(), data.end()},
                     static_cast<int>(command.Word(f + 5)),
                     static_cast<int>(command.Word(f + 7)),
                     fn == 113,
                     command.At(f + 2) == 2 ? 2 : 1,
                     command.At(f + 3) == 2 ? 2 : 1};
    } else if (fn == 2 || fn == '2') {
        PrintStored(graphics_, 1, 1);
    }
}

}  // namespace mox::picture
