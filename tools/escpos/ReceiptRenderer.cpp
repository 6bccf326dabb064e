#include "escpos/ReceiptRenderer.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "escpos/Barcodes.h"
#include "escpos/ByteRuns.h"
#include "escpos/CodeTables.h"
#include "escpos/GlyphWidth.h"
#include "escpos/PaperCut.h"
#include "escpos/PrintSettings.h"
#include "escpos/SpareStorage.h"

namespace mox::escpos {
namespace {

// Motion units per line at the default line spacing (1/6 inch).
constexpr int DotsPerLine = PrintSettings::DefaultLineSpacing;
constexpr std::size_t TruncatedBytesShown = 8;
// Character widths in dots: Font A, Font B and a double-byte character of Font A.
constexpr int FontADots = 12;
constexpr int FontBDots = 9;
constexpr int KanjiDots = 24;
// The height of a Font A character.
constexpr int CharacterDots = 24;
constexpr int BitImageStripe = 8;
constexpr int WideBitImageStripe = 24;
// A cell of a bit image printed among the characters of a line.
constexpr std::string_view ImageCell = "\u2592";
// Drawer pulse times count in units of 2 ms.
constexpr int PulseUnitMs = 2;

std::string HexByte(std::uint8_t byte) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    return {Digits[byte >> 4], Digits[byte & 0xF]};
}

std::string HexBytes(const std::vector<std::uint8_t>& bytes, std::size_t limit) {
    std::string text;
    for (std::size_t i = 0; i < std::min(limit, bytes.size()); ++i) {
        if (i > 0) text += ' ';
        text += HexByte(bytes[i]);
    }
    return text;
}

// Data of a barcode or symbol as text: printable ASCII as it is, any other byte as <XX>.
std::string Printable(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    for (const std::uint8_t byte : bytes) {
        if (byte >= 0x20 && byte < 0x7F)
            text += static_cast<char>(byte);
        else
            text += "<" + HexByte(byte) + ">";
    }
    return text;
}

std::string_view SymbolName(std::uint8_t cn) {
    static constexpr std::string_view Names[] = {
        "PDF417", "QR code", "MaxiCode", "GS1 DataBar", "composite", "Aztec code", "DataMatrix"};
    if (cn < 48 || cn - 48 >= static_cast<int>(std::size(Names))) return "2D code";
    return Names[cn - 48];
}

std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::size_t from,
                                std::size_t to) {
    from = std::min(from, bytes.size());
    return {bytes.begin() + from, bytes.begin() + std::max(from, std::min(to, bytes.size()))};
}

std::string Size(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height) + " dots";
}

ReceiptLine BlankLine() {
    return {};
}

// Commands that leave a bit image printed in stripes open for its next stripe.
bool KeepsImageOpen(CommandId id) {
    switch (id) {
        case CommandId::BitImage:
        case CommandId::LineFeed:
        case CommandId::FeedUnits:
        case CommandId::LineSpacing:
        case CommandId::DefaultLineSpacing:
        case CommandId::CarriageReturn:
        case CommandId::Nul:
        case CommandId::RealTimeStatus:
        case CommandId::RealTimeRequest:
        case CommandId::TransmitStatus:
        case CommandId::AutomaticStatusBack:
            return true;
        default:
            return false;
    }
}

// Commands that put something in the line buffer where they stand.
bool PutsInLine(CommandId id) {
    switch (id) {
        case CommandId::Text:
        case CommandId::HorizontalTab:
        case CommandId::AbsolutePosition:
        case CommandId::RelativePosition:
        case CommandId::Unknown:
        case CommandId::Truncated:
            return true;
        default:
            return false;
    }
}

// Commands besides the print settings that change how what follows prints, and print nothing.
bool ChangesModeOnly(CommandId id) {
    return id == CommandId::KanjiModeOn || id == CommandId::KanjiModeOff ||
           id == CommandId::KanjiCodeSystem;
}

// Line storage kept for reuse: as many lines as a read of the stream prints in the usual run,
// each no wider than a few lines of the paper.
constexpr std::size_t MaxSpareLines = 256;
constexpr std::size_t MaxSpareWidths = 4;

std::string Megabytes(std::uint64_t bytes) {
    return std::to_string(bytes >> 20) + " MiB";
}

}  // namespace

ReceiptRenderer::ReceiptRenderer(int columns, KanjiEncoding kanji, CodeTableSet codeTables)
    : columns_(columns), kanji_(kanji), codeTables_(std::move(codeTables)) {}

void ReceiptRenderer::Apply(const Command& command) {
    const std::uint8_t n = command.At(2);
    const bool setting = settings_.Apply(command) && command.id != CommandId::Initialize;
    if (image_ && !KeepsImageOpen(command.id)) {
        // A style, alignment or mode between a stripe and the text after it leaves both in one
        // line.
        if (image_->waiting && PutsInLine(command.id))
            TakeStripeIntoLine();
        else if (!(image_->waiting && (setting || ChangesModeOnly(command.id))))
            CloseImage();
    }
    if (setting) return;
    switch (command.id) {
        case CommandId::Text:
            PrintText(command.bytes);
            break;
        case CommandId::HorizontalTab:
            Tab();
            break;
        case CommandId::AbsolutePosition:
            MoveTo(static_cast<int>(command.Word(2)));
            break;
        case CommandId::RelativePosition:
            MoveTo(lineDots_ + static_cast<std::int16_t>(command.Word(2)));
            break;
        case CommandId::LineFeed:
            if (!FeedImage(settings_.lineSpacing)) PrintLine();
            break;
        case CommandId::FormFeed:
        case CommandId::PagePrint:
            PrintPendingLine();
            break;
        case CommandId::Initialize:
            state_ = PrintState{};
            line_.clear();
            lineColumns_ = 0;
            lineDots_ = 0;
            lineHeight_ = 1;
            kanji_.Reset();
            break;
        case CommandId::KanjiModeOn:
            state_.kanji = true;
            break;
        case CommandId::KanjiModeOff:
            state_.kanji = false;
            kanji_.Clear();
            break;
        case CommandId::KanjiCodeSystem:
            kanji_.SetCodeSystem(n);
            break;
        case CommandId::FeedLines:
            FeedTakingPendingLine(n);
            break;
        case CommandId::FeedUnits:
            if (!FeedImage(n)) {
                FeedTakingPendingLine(n / DotsPerLine);
                // The units short of a line move the paper too.
                if (fedSincePrint_) *fedSincePrint_ += n % DotsPerLine;
            }
            break;
        case CommandId::Cut:
        case CommandId::LegacyPartialCut: {
            const PaperCut cut = CutOf(command);
            // The modes that feed first take the print line past the knife; the text view shows
            // only the feed asked for beyond it.
            if (cut.feedsToKnife) {
                FeedTakingPendingLine(cut.feedUnits / DotsPerLine);
                fedSincePrint_.reset();
            }
            Cut(cut.partial);
            break;
        }
        case CommandId::DrawerPulse:
            // The times show what the printer took, so that bytes a client left out and the
            // printer took from what followed are seen.
            Note(std::string("cash drawer pulse on pin ") + ((n & 1) != 0 ? "5" : "2") + ": on " +
                 std::to_string(command.At(3) * PulseUnitMs) + " ms, off " +
                 std::to_string(command.At(4) * PulseUnitMs) + " ms");
            break;
        case CommandId::BitImage:
            AddBitImageStripe(command);
            break;
        case CommandId::RasterImage: {
            static constexpr std::string_view Scales[] = {"", ", double width", ", double height",
                                                          ", quadruple"};
            Box("raster image " + Size(command.Word(4) * 8, command.Word(6)) +
                std::string(Scales[command.At(3) & 3]));
            break;
        }
        case CommandId::DefineDownloadedImage:
            state_.downloadedWidth = n * 8;
            state_.downloadedHeight = command.At(3) * 8;
            break;
        case CommandId::PrintDownloadedImage:
            Box("downloaded image " + Size(state_.downloadedWidth, state_.downloadedHeight));
            break;
        case CommandId::NvImagePrint:
            Box("NV image " + std::to_string(n));
            break;
        case CommandId::Barcode: {
            if (const auto refused = UnprintedBarcode(n, BarcodeData(command))) {
                PrintPendingLine();
                Note(*refused);
                break;
            }
            const BarcodeSystem* system = FindBarcodeSystem(n);
            const std::string text = HumanReadableText(n, BarcodeData(command));
            Box("barcode " + std::string(system != nullptr ? system->name : "of unknown type") +
                    ", " + std::to_string(settings_.barcodeHeight) + " dots high",
                {text.begin(), text.end()});
            break;
        }
        case CommandId::SymbolFunction:
            // The settings took the other functions.
            PrintSymbol(command.At(5));
            break;
        case CommandId::TwoDimensionalCode:
            Box("QR code", Slice(command.bytes, 7, command.bytes.size()));
            break;
        case CommandId::GraphicsFunction:
            ApplyGraphicsFunction(command, 6);
            break;
        case CommandId::ExtendedGraphicsFunction:
            ApplyGraphicsFunction(command, 8);
            break;
        case CommandId::ExtendedFunction:
        case CommandId::EscExtendedFunction:
        case CommandId::KanjiExtendedFunction:
            if (const std::string note = UnknownFunctionNote(command); !note.empty()) Note(note);
            break;
        case CommandId::Unknown:
            AddMarker("<" + HexBytes(command.bytes, command.bytes.size()) + ">");
            break;
        case CommandId::Truncated:
            AddMarker("<cut off: " + HexBytes(command.bytes, TruncatedBytesShown) +
                      (command.bytes.size() > TruncatedBytesShown ? " ..." : "") +
                      (command.dropped > 0
                           ? "; " + Megabytes(command.Length()) + " long, only the first " +
                                 Megabytes(command.bytes.size()) + " kept"
                           : "") +
                      ">");
            break;
        default:
            break;
    }
}

void ReceiptRenderer::Finish() {
    if (image_) CloseImage();
    PrintPendingLine();
}

std::vector<ReceiptLine> ReceiptRenderer::TakeLines() {
    std::vector<ReceiptLine> lines = std::exchange(printed_, std::move(spareLines_));
    spareLines_ = {};
    // As many as last time, most likely.
    printed_.reserve(lines.size());
    return lines;
}

void ReceiptRenderer::Recycle(std::vector<ReceiptLine>&& lines) {
    for (ReceiptLine& line : lines) {
        if (spareCells_.size() >= MaxSpareLines) break;
        if (line.cells.capacity() == 0 ||
            line.cells.capacity() > static_cast<std::size_t>(columns_) * MaxSpareWidths)
            continue;
        line.cells.clear();
        spareCells_.push_back(std::move(line.cells));
    }
    lines.clear();
    if (lines.capacity() <= MaxSpareLines) spareLines_ = std::move(lines);
}

std::uint8_t ReceiptRenderer::CurrentStyle() const {
    return (settings_.Heavy() ? Bold : 0) | (settings_.underline != 0 ? Underlined : 0) |
           (settings_.reverse ? Reversed : 0);
}

void ReceiptRenderer::PrintText(const std::vector<std::uint8_t>& bytes) {
    if (state_.kanji) {
        for (const std::uint8_t byte : bytes) PrintKanji(byte);
        return;
    }
    // Looked up at the first byte that needs it: most text has none.
    std::optional<const HighHalf*> high;
    const std::span<const std::uint8_t> text(bytes);
    for (std::size_t at = 0; at < text.size();) {
        // Up to DEL, each byte is its own character.
        const std::size_t run = at + FirstAbove(text.subspan(at), 0x7E);
        AddAsciiCells(text.subspan(at, run - at));
        if (run == text.size()) break;
        const std::uint8_t byte = text[run];
        if (byte >= 0x80 && !high) high = codeTables_.HighHalfOf(settings_.codeTable);
        if (byte >= 0x80 && *high != nullptr && !(**high)[byte - 0x80].empty()) {
            const std::string_view glyph = (**high)[byte - 0x80];
            AddCell(glyph, 0, 1, TerminalColumns(glyph));
        } else {
            AddMarker("<" + HexByte(byte) + ">");
        }
        at = run + 1;
    }
}

void ReceiptRenderer::PrintKanji(std::uint8_t byte) {
    const auto character = kanji_.Take(byte);
    if (!character) return;
    // A control code in Kanji mode prints nothing, nor does a user-defined character that was
    // never defined, and a terminal cannot show either in its columns.
    const char32_t point = FirstCodePoint(character->text);
    const bool unshown = point < 0x20 || point == 0x7F || (point >= 0xE000 && point <= 0xF8FF);
    if (character->text.empty() || unshown) {
        for (const std::uint8_t b : character->bytes) AddMarker("<" + HexByte(b) + ">");
        return;
    }
    AddCell(Glyph(character->text), 0, character->wide ? 2 : 1);
}

void ReceiptRenderer::AddBitImageStripe(const Command& command) {
    const std::uint8_t m = command.At(2);
    const int width = static_cast<int>(command.Word(3));
    const int height = m > 1 ? WideBitImageStripe : BitImageStripe;
    // The single-density modes print each column two dots wide.
    const int dots = m == 0 || m == 32 ? 2 * width : width;
    // Two stripes without a feed between them stand side by side.
    if (image_ && image_->waiting) TakeStripeIntoLine();
    if (!line_.empty()) {
        AddImageCells(dots);
        return;
    }
    if (image_ && height != image_->stripeHeight) CloseImage();
    if (!image_) image_ = OpenImage{0, 0, height};
    image_->waiting = true;
    image_->waitingWidth = width;
    image_->waitingDots = dots;
    image_->waitingAlignment = settings_.alignment;
}

bool ReceiptRenderer::FeedImage(int dots) {
    if (!image_ || !line_.empty()) return false;
    if (!image_->waiting || dots > image_->stripeHeight) {
        const bool fedAlready = !image_->waiting;
        CloseImage();
        // The feed that printed the image's last stripe leaves no blank line.
        return !fedAlready;
    }
    image_->width = std::max(image_->width, image_->waitingWidth);
    image_->height += image_->stripeHeight;
    image_->waiting = false;
    return true;
}

void ReceiptRenderer::CloseImage() {
    OpenImage image = *image_;
    image_.reset();
    if (image.waiting) {
        image.width = std::max(image.width, image.waitingWidth);
        image.height += image.stripeHeight;
    }
    Box("bit image " + Size(image.width, image.height));
}

void ReceiptRenderer::TakeStripeIntoLine() {
    const OpenImage image = *image_;
    image_.reset();
    if (image.height > 0) Box("bit image " + Size(image.width, image.height));
    AddImageCells(image.waitingDots);
    // The line began with the stripe, so it takes the alignment the stripe found.
    if (!line_.empty()) lineAlignment_ = image.waitingAlignment;
}

void ReceiptRenderer::AddImageCells(int dots) {
    if (dots <= 0) return;
    if (lineDots_ > 0 && lineDots_ + dots > columns_ * FontADots) PrintLine();
    if (line_.empty()) lineAlignment_ = settings_.alignment;
    const int columns = (dots + FontADots - 1) / FontADots;
    line_.insert(line_.end(), columns, Cell{ImageCell});
    lineColumns_ += columns;
    lineDots_ += dots;
}

ReceiptRenderer::CellExtent ReceiptRenderer::ExtentOf(std::uint8_t style,
                                                      std::uint8_t columns) const {
    if (style == Marker) return {1, FontADots};
    const int magnified = settings_.widthMagnification;
    const int dots = columns > 1                        ? KanjiDots * magnified
                     : settings_.font == PrinterFont::B ? FontBDots * magnified
                                                        : FontADots * magnified;
    return {static_cast<std::uint8_t>(columns * magnified), dots};
}

void ReceiptRenderer::MakeRoom(int dots) {
    if (lineDots_ + dots > columns_ * FontADots) PrintLine();
    if (line_.empty()) lineAlignment_ = settings_.alignment;
}

void ReceiptRenderer::AddCell(Glyph glyph, std::uint8_t style, std::uint8_t columns,
                              std::optional<std::uint8_t> glyphColumns) {
    const bool marker = style == Marker;
    const CellExtent extent = ExtentOf(style, columns);
    MakeRoom(extent.dots);
    // Characters added one at a time take room for a line at once, not a cell at a time.
    if (line_.capacity() == 0) line_.reserve(static_cast<std::size_t>(columns_));
    line_.push_back(Cell{glyph, marker ? Marker : CurrentStyle(), extent.width,
                         glyphColumns.value_or(columns)});
    lineColumns_ += extent.width;
    lineDots_ += extent.dots;
    if (!marker) {
        lineHeight_ =
            static_cast<std::uint8_t>(std::max<int>(lineHeight_, settings_.heightMagnification));
    }
}

void ReceiptRenderer::AddAsciiCells(std::span<const std::uint8_t> text) {
    if (text.empty()) return;
    const CellExtent extent = ExtentOf(0, 1);
    const Cell shape{Glyph(), CurrentStyle(), extent.width, 1};
    // Copied as one word, a cell is one store: a copy of the cell itself was rebuilt in memory
    // and read back for every cell, a stalled load each.
    std::uint64_t shapeWord = 0;
    static_assert(sizeof(Cell) == sizeof(shapeWord));
    std::memcpy(&shapeWord, &shape, sizeof shapeWord);
    const int room = columns_ * FontADots;
    for (std::size_t at = 0; at < text.size();) {
        MakeRoom(extent.dots);
        // The first goes in whatever room is left; those after it while they fit. Most runs fit
        // whole, which needs no division.
        const std::size_t rest = text.size() - at;
        const int left = room - lineDots_ - extent.dots;
        const std::size_t count =
            static_cast<std::int64_t>(rest - 1) * extent.dots <= left
                ? rest
                : 1 + (left > 0 ? static_cast<std::size_t>(left / extent.dots) : 0);
        const std::size_t start = line_.size();
        line_.resize(start + count);
        // Through a pointer of its own: a store to a glyph's chars could be to the vector's end
        // for all the compiler knows.
        Cell* cell = line_.data() + start;
        for (const std::uint8_t byte : text.subspan(at, count)) {
            std::memcpy(static_cast<void*>(cell), &shapeWord, sizeof shapeWord);
            (cell++)->glyph = static_cast<char>(byte);
        }
        lineColumns_ += static_cast<int>(count) * extent.width;
        lineDots_ += static_cast<int>(count) * extent.dots;
        lineHeight_ =
            static_cast<std::uint8_t>(std::max<int>(lineHeight_, settings_.heightMagnification));
        at += count;
    }
}

void ReceiptRenderer::AddMarker(const std::string& text) {
    for (const char c : text) AddCell(Glyph(c), Marker);
}

// Tab positions count in characters of the font in use.
void ReceiptRenderer::Tab() {
    const int characterDots = settings_.font == PrinterFont::B ? FontBDots : FontADots;
    const int used = (lineDots_ + characterDots - 1) / characterDots;
    const auto next = std::find_if(settings_.tabStops.begin(), settings_.tabStops.end(),
                                   [used](int stop) { return stop > used; });
    if (next == settings_.tabStops.end() || *next * characterDots > columns_ * FontADots) return;
    if (line_.empty()) lineAlignment_ = settings_.alignment;
    line_.resize(line_.size() + (*next - used), Cell{" "});
    lineColumns_ += *next - used;
    lineDots_ = *next * characterDots;
}

// A position past the line's end is ignored, as the printer does. Where text goes back over
// text already in the line, the text view shows the later text in place of the earlier.
void ReceiptRenderer::MoveTo(int dots) {
    if (dots < 0 || dots >= columns_ * FontADots) return;
    if (line_.empty()) lineAlignment_ = settings_.alignment;
    const int column = dots / FontADots;
    int taken = 0;
    std::size_t kept = 0;
    while (kept < line_.size() && taken + line_[kept].width <= column) taken += line_[kept++].width;
    line_.resize(kept);
    line_.resize(kept + (column - taken), Cell{" "});
    lineColumns_ = column;
    lineDots_ = dots;
}

void ReceiptRenderer::PrintLine() {
    const bool printsDots = std::any_of(line_.begin(), line_.end(), [](const Cell& cell) {
        return (cell.style & Marker) == 0 && cell.glyph != " ";
    });
    // The feed that prints a line leaves what its characters do not fill of the spacing.
    if (printsDots)
        fedSincePrint_ = std::max(0, settings_.lineSpacing - CharacterDots * lineHeight_);
    else if (fedSincePrint_)
        *fedSincePrint_ += settings_.lineSpacing;
    const int used = lineColumns_;
    // Font B fits more characters on the paper than the text view has columns: such a line
    // takes no padding, and goes on over as many lines as it needs.
    const int room = std::clamp(
        std::min(columns_ * FontADots - lineDots_, (columns_ - used) * FontADots) / FontADots, 0,
        columns_);
    const int padding = lineAlignment_ == Alignment::Center  ? room / 2
                        : lineAlignment_ == Alignment::Right ? room
                                                             : 0;
    ReceiptLine line;
    if (padding == 0 && used <= columns_) {
        // The line buffer becomes the printed line as it is; the new buffer is one handed back,
        // or the next line's first run of text gives it its size.
        line.cells = std::exchange(line_, TakeSpare(spareCells_));
    } else {
        line.cells = TakeSpare(spareCells_);
        line.cells.reserve(padding + line_.size());
        line.cells.assign(padding, Cell{" "});
        auto from = line_.cbegin();
        if (padding + used > columns_) {
            int width = padding;
            for (auto cell = line_.cbegin(); cell != line_.cend(); ++cell) {
                if (width + cell->width > columns_ && (!line.cells.empty() || cell != from)) {
                    line.cells.insert(line.cells.end(), from, cell);
                    printed_.push_back(std::exchange(line, {}));
                    line.continued = true;
                    width = 0;
                    from = cell;
                }
                width += cell->width;
            }
        }
        line.cells.insert(line.cells.end(), from, line_.cend());
    }
    printed_.push_back(std::move(line));
    Feed(lineHeight_ - 1);
    line_.clear();
    lineColumns_ = 0;
    lineDots_ = 0;
    lineHeight_ = 1;
}

void ReceiptRenderer::PrintPendingLine() {
    if (!line_.empty()) PrintLine();
}

void ReceiptRenderer::Feed(int lines) {
    for (int i = 0; i < lines; ++i) printed_.push_back(BlankLine());
    if (fedSincePrint_ && lines > 0) *fedSincePrint_ += lines * DotsPerLine;
}

void ReceiptRenderer::FeedTakingPendingLine(int lines) {
    if (!line_.empty()) {
        PrintLine();
        lines = std::max(0, lines - 1);
    }
    Feed(lines);
}

void ReceiptRenderer::Cut(bool partial) {
    PrintPendingLine();
    if (cutterDots_ > 0 && fedSincePrint_ && *fedSincePrint_ < cutterDots_)
        Note(CutThroughNote(cutterDots_));
    fedSincePrint_.reset();
    const std::string label = partial ? " partial cut " : " full cut ";
    const char fill = partial ? '-' : '=';
    const int before = std::max(0, (columns_ - static_cast<int>(label.size())) / 2);
    const int after = std::max(0, columns_ - before - static_cast<int>(label.size()));
    printed_.push_back(
        {LineKind::Cut, AsciiCells(std::string(before, fill) + label + std::string(after, fill))});
}

void ReceiptRenderer::Box(const std::string& label, const std::vector<std::uint8_t>& content) {
    PrintPendingLine();
    const std::size_t inner = std::max(1, columns_ - 4);
    const std::string edge = "+" + std::string(columns_ - 2, '-') + "+";
    const auto addRow = [&](std::string text) {
        text.resize(inner, ' ');
        printed_.push_back({LineKind::Box, AsciiCells("| " + text + " |")});
    };
    printed_.push_back({LineKind::Box, AsciiCells(edge)});
    for (const std::string& row : WrapAtBlanks(label, inner)) addRow(row);
    const std::string data = Printable(content);
    for (std::size_t at = 0; at < data.size(); at += inner) addRow(data.substr(at, inner));
    printed_.push_back({LineKind::Box, AsciiCells(edge)});
    fedSincePrint_ = 0;
}

// A note longer than the paper is wide goes on as many lines as it needs, each in brackets.
void ReceiptRenderer::Note(const std::string& text) {
    for (const std::string& row : WrapAtBlanks(text, std::max(1, columns_ - 4))) {
        const std::string note = "[ " + row + " ]";
        const int padding = std::max(0, (columns_ - static_cast<int>(note.size())) / 2);
        printed_.push_back({LineKind::Note, AsciiCells(std::string(padding, ' ') + note)});
    }
}

void ReceiptRenderer::PrintSymbol(std::uint8_t cn) {
    std::string label(SymbolName(cn));
    if (cn == QrCodeSymbol)
        label += ", " + std::to_string(settings_.qrModuleSize) + "-dot modules, error correction " +
                 settings_.qrErrorLevel;
    const auto stored = settings_.symbolData.find(cn);
    Box(label, stored != settings_.symbolData.end() ? stored->second : std::vector<std::uint8_t>{});
}

void ReceiptRenderer::ApplyGraphicsFunction(const Command& command, std::size_t functionIndex) {
    // ... m fn, then for the store functions a bx by c xL xH yL yH and the image
    const std::uint8_t fn = command.At(functionIndex);
    if (fn == 112 || fn == 113) {
        state_.graphicsWidth = command.Word(functionIndex + 5);
        state_.graphicsHeight = command.Word(functionIndex + 7);
    } else if (fn == 2 || fn == '2') {
        Box("graphics " + Size(state_.graphicsWidth, state_.graphicsHeight));
    }
}

std::vector<ReceiptLine> RenderReceipt(const std::vector<Command>& commands, int columns,
                                       KanjiEncoding kanji, CodeTableSet codeTables,
                                       int cutterDots) {
    ReceiptRenderer renderer(columns, kanji, std::move(codeTables));
    renderer.SetCutterDistance(cutterDots);
    for (const Command& command : commands) renderer.Apply(command);
    renderer.Finish();
    return renderer.TakeLines();
}

}  // namespace mox::escpos
