#pragma once
// Prints decoded commands on a paper of a given number of columns, the way a receipt printer
// in its standard mode would: text in the selected code table and style, alignment, feeds and
// cuts, and a labelled box where the printer would print an image or a symbol.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "escpos/CodeTables.h"
#include "escpos/Command.h"
#include "escpos/KanjiText.h"
#include "escpos/PrintSettings.h"
#include "escpos/Receipt.h"

namespace mox::escpos {

class ReceiptRenderer {
  public:
    // `columns` of Font A; Font B fits four characters in the room of three. `codeTables` are
    // what ESC t selects.
    explicit ReceiptRenderer(int columns, KanjiEncoding kanji = KanjiEncoding::ShiftJis,
                             CodeTableSet codeTables = {});

    void Apply(const Command& command);
    // The end of the job: prints what is still waiting in the line buffer.
    void Finish();
    // Text, or the stripe of a bit image, waits in the line buffer for the line's end.
    bool LineWaiting() const { return !line_.empty() || (image_ && image_->waiting); }
    // The lines printed since the last call.
    std::vector<ReceiptLine> TakeLines();
    // The caller is done with lines it took: their storage holds the lines to come, so a line
    // of text is printed without an allocation of its own.
    void Recycle(std::vector<ReceiptLine>&& lines);
    // A line of its own about what the printer did besides printing.
    void Note(const std::string& text);
    // The knife is this many dots above the print line: a cut with less fed since the last print
    // cuts through it, which a note says.
    void SetCutterDistance(int dots) { cutterDots_ = std::max(0, dots); }

  private:
    // What the printer keeps beyond the print settings.
    struct PrintState {
        bool kanji = false;
        int graphicsWidth = 0;
        int graphicsHeight = 0;
        int downloadedWidth = 0;
        int downloadedHeight = 0;
    };

    // A bit image printed in stripes: each line feed at a spacing no higher than a stripe
    // joins the next stripe to it. Its last stripe waits in the line buffer until fed, so text
    // that follows it on the line takes that stripe into the line.
    struct OpenImage {
        int width = 0;  // of the stripes fed
        int height = 0;
        int stripeHeight = 0;
        bool waiting = false;
        int waitingWidth = 0;  // in columns
        int waitingDots = 0;   // across the paper
        Alignment waitingAlignment = Alignment::Left;
    };

    void PrintText(const std::vector<std::uint8_t>& bytes);
    void PrintKanji(std::uint8_t byte);
    void AddBitImageStripe(const Command& command);
    // The open image's waiting stripe goes into the line as text would; the stripes fed before
    // it print as their image.
    void TakeStripeIntoLine();
    // A bit image among the line's characters: a run of shaded cells as wide as it is.
    void AddImageCells(int dots);
    // True when the feed went to an open image.
    bool FeedImage(int dots);
    void CloseImage();
    // The columns of the text view and the dots across the paper a character takes.
    struct CellExtent {
        std::uint8_t width;
        int dots;
    };
    CellExtent ExtentOf(std::uint8_t style, std::uint8_t columns) const;
    // The line is printed first where the next character would not fit on it.
    void MakeRoom(int dots);
    // `glyphColumns`: what a terminal gives the glyph, when not `columns`.
    void AddCell(Glyph glyph, std::uint8_t style = 0, std::uint8_t columns = 1,
                 std::optional<std::uint8_t> glyphColumns = std::nullopt);
    // Single-byte characters below DEL, as AddCell adds them one by one.
    void AddAsciiCells(std::span<const std::uint8_t> text);
    void AddMarker(const std::string& text);
    void Tab();
    // ESC $ and ESC \: the next character prints `dots` from the line's start.
    void MoveTo(int dots);
    void PrintLine();
    void PrintPendingLine();
    void Feed(int lines);
    void FeedTakingPendingLine(int lines);
    void Cut(bool partial);
    void Box(const std::string& label, const std::vector<std::uint8_t>& content = {});
    void PrintSymbol(std::uint8_t cn);
    void ApplyGraphicsFunction(const Command& command, std::size_t functionIndex);
    std::uint8_t CurrentStyle() const;

    int columns_;
    KanjiText kanji_;
    CodeTableSet codeTables_;
    PrintSettings settings_;
    PrintState state_;
    std::vector<Cell> line_;
    // The columns the line's cells take in the text view.
    int lineColumns_ = 0;
    // The width the line's characters take, in dots.
    int lineDots_ = 0;
    std::optional<OpenImage> image_;
    Alignment lineAlignment_ = Alignment::Left;
    std::uint8_t lineHeight_ = 1;
    std::vector<ReceiptLine> printed_;
    // Storage handed back by the caller, each with one owner: the renderer until it is reused.
    std::vector<std::vector<Cell>> spareCells_;
    std::vector<ReceiptLine> spareLines_;
    int cutterDots_ = 0;
    // Fed since the last print, which is nothing until something prints.
    std::optional<int> fedSincePrint_;
};

// The lines a whole stream prints.
std::vector<ReceiptLine> RenderReceipt(const std::vector<Command>& commands, int columns,
                                       KanjiEncoding kanji = KanjiEncoding::ShiftJis,
                                       CodeTableSet codeTables = {}, int cutterDots = 0);

}  // namespace mox::escpos
