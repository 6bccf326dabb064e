#pragma once
// A receipt job being built for one printer profile: the bytes so far, the modes the printer
// will be in after them, the modes wanted for what comes next, and the table columns.
// Every call returns a MoxReceipt.h result and keeps words for a failure.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "receipt/CodeTables.h"
#include "receipt/DrawnText.h"
#include "receipt/ImageCommands.h"
#include "receipt/ImagePreparation.h"
#include "receipt/KanjiMode.h"
#include "receipt/LineWrapping.h"
#include "receipt/PrintModes.h"
#include "receipt/ReceiptProfile.h"
#include "receipt/TableLayout.h"
#include "receipt/TextDrawing.h"

namespace mox::receipt {

class ReceiptBuilder {
  public:
    explicit ReceiptBuilder(const ReceiptProfile& profile);

    std::int32_t Reset();
    std::int32_t SetStyle(std::uint32_t styleBits);
    std::int32_t SetSize(std::uint32_t width, std::uint32_t height);
    std::int32_t SetAlignment(std::int32_t alignment);
    // Text and rows in code points; a cell of a row per column.
    std::int32_t AddText(std::u32string_view text);
    // Drawing of text no table holds: 1 on, 0 off.
    std::int32_t SetTextDrawing(std::int32_t enabled);
    std::int32_t SetColumns(std::uint32_t count, const std::uint32_t* widths,
                            const std::int32_t* alignments);
    std::int32_t AddRow(const std::vector<std::u32string>& cells);
    std::size_t ColumnCount() const { return table_.size(); }
    // Room the text calls decode into, kept so that a long text is not fresh pages each call.
    std::u32string& TextRoom() { return textRoom_; }
    std::int32_t AddRule(std::int32_t kind);
    std::int32_t Feed(std::uint32_t lines);
    std::int32_t Cut(std::int32_t mode);
    std::int32_t OpenDrawer(std::uint32_t pin, std::uint32_t onMs, std::uint32_t offMs);
    std::int32_t AddRaw(std::string_view bytes);
    // Symbols (Symbols.cpp): data as bytes, sizes and levels as MoxReceipt.h gives them.
    std::int32_t AddQrCode(const std::string& data, std::uint32_t moduleDots,
                           std::int32_t errorLevel);
    std::int32_t AddPdf417(const std::string& data, std::uint32_t moduleDots,
                           std::uint32_t errorLevel);
    std::int32_t AddBarcode(std::int32_t type, std::string_view data, std::uint32_t moduleDots,
                            std::uint32_t heightDots, std::int32_t digits);
    // A picture or drawn symbol, placed as the wanted alignment says.
    void AddBitmap(const DotBitmap& bitmap);
    void AddBitmap(const DotBitmap& bitmap, Alignment alignment);
    // A picture, or the failure its preparation met.
    std::int32_t AddImage(const PreparedImage& image);
    std::uint32_t PrintWidthDots() const { return profile_.printWidthDots; }
    std::int32_t GetBytes(void* buffer, std::uint32_t capacity, std::uint32_t* size);
    std::int32_t Print(std::int32_t kind, std::uint32_t handle);

    // The words for the last call's result.
    std::int32_t Fail(std::int32_t code, std::string words);
    const std::string& LastError() const { return lastError_; }

  private:
    std::int32_t Succeed(std::int32_t result);
    // Characters a line holds in the wanted font and width.
    std::uint32_t Columns() const;
    // Lines of text, each in the modes given, put in the code tables and ended; returns how many
    // characters no table held. rightToLeftPossible: false where the caller knows the lines hold
    // no right-to-left letter.
    std::uint32_t AddLines(const std::vector<std::u32string_view>& lines, const PrintModes& modes,
                           bool rightToLeftPossible = true);
    // A line with drawn parts, ended; returns how many characters were '?'.
    std::uint32_t AddDrawnLine(std::u32string_view line, const PrintModes& modes);
    // A line of a table row with drawn cells, ended: each cell ordered on its own and exactly
    // its column's width, the columns left to right as given.
    std::uint32_t AddDrawnRowLine(const std::vector<std::u32string>& pieces,
                                  const PrintModes& modes);
    // The line with control characters as '?', counted in replaced.
    static std::u32string Printable(std::u32string_view line, std::uint32_t& replaced);
    // The parts the tables hold as text between the drawn ones as bands; what cannot be drawn
    // is '?', counted in replaced.
    std::vector<InlinePart> InlineParts(const VisualLine& visual, const PrintModes& modes,
                                        std::uint32_t& replaced);
    // The parts put in the job; returns how many characters no table held.
    std::uint32_t AppendParts(const std::vector<InlinePart>& parts);
    // The whole line drawn as one picture, magnified as the modes say; false when a part of it
    // cannot be drawn.
    bool AddLinePicture(const VisualLine& visual, const PrintModes& modes);
    TextDrawing& Drawing();
    // The commands that put the printer in the modes given.
    void ChangeModes(const PrintModes& modes);
    PrintModes SpanningModes() const;
    // The characters that go in Kanji mode: printed as text, two columns wide.
    std::function<bool(char32_t)> KanjiCharacters();
    // The characters that take two columns: Kanji mode's, and where the text holds East Asian
    // wide ones, those that are drawn (as wide as two columns); empty where every one takes one.
    WideCharacters DoubleColumns(bool eastAsianWideHeld);
    // A symbol as the printer's own command, after the wanted alignment and no other mode.
    void AddNativeSymbol(std::string_view commands);
    // A drawn symbol as an image between lines of text (none when empty); MOX_RECEIPT_BAD_SIZE
    // when it is wider than the paper.
    std::int32_t AddDrawnSymbol(const DotBitmap& bitmap, const std::string& what,
                                std::string_view linesAbove = {}, std::string_view linesBelow = {});
    // Text lines in plain font A at the wanted alignment.
    void AddPlainLines(std::string_view ascii);

    ReceiptProfile profile_;
    std::string job_;
    PrintModes printerHas_;
    PrintModes wanted_;
    // Which of profile_.codeTables.tables the printer has after the job so far.
    std::size_t printerTable_ = 0;
    KanjiMode kanji_;
    std::vector<TableColumn> table_;
    std::string lastError_;
    std::u32string textRoom_;
    bool drawText_ = true;
    // Made when a line is first drawn.
    std::unique_ptr<TextDrawing> drawing_;
};

}  // namespace mox::receipt
