#pragma once
// Prints decoded commands on a paper of a given number of columns, the way a receipt printer
// in its standard mode would: text in the selected code table and style, alignment, feeds and
// cuts, and a labelled box where the printer would print an image or a symbol.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "escpos/Command.h"
#include "escpos/Receipt.h"
#include "platform/MultiByteText.h"

namespace mox::escpos {

// The double-byte characters of Kanji mode: a printer model's region decides them. The
// Japanese models take JIS or Shift-JIS as FS C selects.
enum class KanjiEncoding : std::uint8_t { ShiftJis, Gb18030, Big5 };

class ReceiptRenderer {
  public:
    // `columns` of Font A; Font B fits four characters in the room of three.
    explicit ReceiptRenderer(int columns, KanjiEncoding kanji = KanjiEncoding::ShiftJis);

    void Apply(const Command& command);
    // The end of the job: prints what is still waiting in the line buffer.
    void Finish();
    // The lines printed since the last call.
    std::vector<ReceiptLine> TakeLines();

  private:
    enum class Alignment : std::uint8_t { Left, Center, Right };

    struct PrintState {
        std::uint8_t codeTable = 0;
        bool fontB = false;
        bool kanji = false;
        // n of FS C: 0 JIS, else Shift-JIS.
        std::uint8_t kanjiCodeSystem = 1;
        int lineSpacing = 30;
        Alignment alignment = Alignment::Left;
        bool bold = false;
        bool doubleStrike = false;
        bool underline = false;
        bool reverse = false;
        std::uint8_t widthMagnification = 1;
        std::uint8_t heightMagnification = 1;
        std::vector<int> tabStops;
        int barcodeHeight = 162;
        int qrModuleSize = 3;
        char qrErrorLevel = 'L';
        // The data stored for each 2D symbol type (cn of GS ( k), printed by its print function.
        std::map<std::uint8_t, std::vector<std::uint8_t>> symbolData;
        int graphicsWidth = 0;
        int graphicsHeight = 0;
        int downloadedWidth = 0;
        int downloadedHeight = 0;
    };

    // A bit image printed in stripes: each line feed at a spacing no higher than a stripe
    // joins the next stripe to it.
    struct OpenImage {
        int width = 0;
        int height = 0;
        int stripeHeight = 0;
        bool fed = false;
    };

    void PrintText(const std::vector<std::uint8_t>& bytes);
    void PrintKanji(std::uint8_t byte);
    std::size_t KanjiCharacterLength(std::uint8_t lead, std::uint8_t next) const;
    tools::MultiByteText* KanjiText();
    void AddBitImageStripe(const Command& command);
    // True when the feed went to an open image.
    bool FeedImage(int dots);
    void CloseImage();
    void AddCell(std::string glyph, std::uint8_t style = 0, std::uint8_t columns = 1);
    void AddMarker(const std::string& text);
    void Tab();
    void PrintLine();
    void PrintPendingLine();
    void Feed(int lines);
    void FeedTakingPendingLine(int lines);
    void Cut(bool partial);
    void Box(const std::string& label, const std::vector<std::uint8_t>& content = {});
    void Note(const std::string& text);
    void ApplySymbolFunction(const Command& command);
    void ApplyGraphicsFunction(const Command& command, std::size_t functionIndex);
    void SetPrintMode(std::uint8_t mode);
    std::uint8_t CurrentStyle() const;
    const std::array<std::string, 128>* HighGlyphs(unsigned codePage);

    int columns_;
    KanjiEncoding kanjiEncoding_;
    PrintState state_;
    std::vector<Cell> line_;
    // The width the line's characters take, in dots.
    int lineDots_ = 0;
    std::optional<OpenImage> image_;
    // The first bytes of a double-byte character whose rest has not come yet.
    std::vector<std::uint8_t> kanjiLead_;
    // Opened on first use, per code page; null where this machine cannot convert.
    std::map<unsigned, std::unique_ptr<tools::MultiByteText>> kanjiTexts_;
    Alignment lineAlignment_ = Alignment::Left;
    std::uint8_t lineHeight_ = 1;
    std::vector<ReceiptLine> printed_;
    // Filled on first use; empty for a code page this machine cannot convert from.
    std::map<unsigned, std::array<std::string, 128>> glyphTables_;
};

// The lines a whole stream prints.
std::vector<ReceiptLine> RenderReceipt(const std::vector<Command>& commands, int columns,
                                       KanjiEncoding kanji = KanjiEncoding::ShiftJis);

}  // namespace mox::escpos
