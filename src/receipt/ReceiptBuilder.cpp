#include "receipt/ReceiptBuilder.h"

#include <algorithm>
#include <cstring>

#include "MoxReceipt.h"
#include "receipt/DrawnText.h"
#include "receipt/PortWriting.h"

namespace mox::receipt {
namespace {

constexpr std::uint32_t KnownStyleBits = MOX_RECEIPT_BOLD | MOX_RECEIPT_UNDERLINE |
                                         MOX_RECEIPT_DOUBLE_UNDERLINE | MOX_RECEIPT_REVERSE |
                                         MOX_RECEIPT_FONT_B | MOX_RECEIPT_UPSIDE_DOWN;
constexpr std::uint32_t MaxMagnification = 8;
constexpr std::uint32_t MaxTableColumns = 16;
constexpr std::uint32_t MaxFeedLines = 255;
constexpr std::uint32_t DrawerTimeUnitMs = 2;
constexpr std::uint32_t MinDrawerMs = 2;
constexpr std::uint32_t MaxDrawerMs = 510;
constexpr std::uint32_t DrawerPin2 = 2;
constexpr std::uint32_t DrawerPin5 = 5;
constexpr char32_t SingleRuleCharacter = U'\u2500';
constexpr char32_t DoubleRuleCharacter = U'\u2550';
// The fonts' cells are 12 x 24 and 9 x 17 dots; drawn text fills their height.
constexpr std::uint32_t FontAHeightDots = 24;
constexpr std::uint32_t FontBHeightDots = 17;
// The fonts' columns are this many dots wide at width 1.
constexpr std::uint32_t FontAColumnDots = 12;
constexpr std::uint32_t FontBColumnDots = 9;
constexpr char32_t Replacement = U'?';

bool ToAlignment(std::int32_t value, Alignment& alignment) {
    if (value < MOX_RECEIPT_ALIGN_LEFT || value > MOX_RECEIPT_ALIGN_RIGHT) return false;
    alignment = static_cast<Alignment>(value);
    return true;
}

bool InRange(std::uint32_t value, std::uint32_t low, std::uint32_t high) {
    return value >= low && value <= high;
}

std::string Range(std::uint32_t low, std::uint32_t high) {
    return " is outside " + std::to_string(low) + " to " + std::to_string(high);
}

}  // namespace

ReceiptBuilder::ReceiptBuilder(const ReceiptProfile& profile)
    : profile_(profile), kanji_(profile.kanjiEncoding) {
    Reset();
}

std::int32_t ReceiptBuilder::Reset() {
    job_ = JobStart(profile_.codeTables.tables.front().number);
    printerTable_ = 0;
    kanji_.Reset();
    printerHas_ = {};
    wanted_ = {};
    table_.clear();
    drawText_ = true;
    return Succeed(MOX_RECEIPT_OK);
}

std::int32_t ReceiptBuilder::SetStyle(std::uint32_t bits) {
    if ((bits & ~KnownStyleBits) != 0) {
        return Fail(MOX_RECEIPT_BAD_VALUE,
                    "style bits " + std::to_string(bits & ~KnownStyleBits) + " mean nothing");
    }
    if ((bits & MOX_RECEIPT_FONT_B) != 0 && profile_.columnsFontB == 0) {
        return Fail(MOX_RECEIPT_NOT_SUPPORTED,
                    "the printer of profile " + std::string(profile_.name) + " has no font B");
    }
    wanted_.bold = (bits & MOX_RECEIPT_BOLD) != 0;
    wanted_.underline = (bits & MOX_RECEIPT_DOUBLE_UNDERLINE) != 0 ? Underline::Double
                        : (bits & MOX_RECEIPT_UNDERLINE) != 0      ? Underline::Single
                                                                   : Underline::None;
    wanted_.reverse = (bits & MOX_RECEIPT_REVERSE) != 0;
    wanted_.fontB = (bits & MOX_RECEIPT_FONT_B) != 0;
    wanted_.upsideDown = (bits & MOX_RECEIPT_UPSIDE_DOWN) != 0;
    return Succeed(MOX_RECEIPT_OK);
}

std::int32_t ReceiptBuilder::SetSize(std::uint32_t width, std::uint32_t height) {
    if (!InRange(width, 1, MaxMagnification)) {
        return Fail(MOX_RECEIPT_BAD_SIZE,
                    "width " + std::to_string(width) + Range(1, MaxMagnification));
    }
    if (!InRange(height, 1, MaxMagnification)) {
        return Fail(MOX_RECEIPT_BAD_SIZE,
                    "height " + std::to_string(height) + Range(1, MaxMagnification));
    }
    wanted_.width = static_cast<std::uint8_t>(width);
    wanted_.height = static_cast<std::uint8_t>(height);
    return Succeed(MOX_RECEIPT_OK);
}

std::int32_t ReceiptBuilder::SetAlignment(std::int32_t alignment) {
    if (!ToAlignment(alignment, wanted_.alignment)) {
        return Fail(MOX_RECEIPT_BAD_VALUE, "alignment " + std::to_string(alignment) +
                                               " is not left (0), centre (1) or right (2)");
    }
    return Succeed(MOX_RECEIPT_OK);
}

std::int32_t ReceiptBuilder::AddText(std::u32string_view text) {
    std::u32string withoutReturns;
    // One look at the whole text spares its lines theirs.
    const ScriptsHeld scripts = ScriptsOf(text);
    const std::uint32_t replaced =
        AddLines(WrapWords(scripts.carriageReturn ? WithoutReturns(text, withoutReturns) : text,
                           Columns(), DoubleColumns(scripts.eastAsianWide)),
                 wanted_, scripts.rightToLeft);
    return Succeed(static_cast<std::int32_t>(replaced));
}

std::int32_t ReceiptBuilder::SetTextDrawing(std::int32_t enabled) {
    if (enabled != 0 && enabled != 1) {
        return Fail(MOX_RECEIPT_BAD_VALUE,
                    "text drawing " + std::to_string(enabled) + " is not off (0) or on (1)");
    }
    drawText_ = enabled == 1;
    return Succeed(MOX_RECEIPT_OK);
}

std::int32_t ReceiptBuilder::SetColumns(std::uint32_t count, const std::uint32_t* widths,
                                        const std::int32_t* alignments) {
    if (widths == nullptr || alignments == nullptr) {
        return Fail(MOX_RECEIPT_NULL_ARGUMENT, "the widths or the alignments are null");
    }
    if (!InRange(count, 1, MaxTableColumns)) {
        return Fail(MOX_RECEIPT_BAD_SIZE,
                    "a table of " + std::to_string(count) + " columns" + Range(1, MaxTableColumns));
    }
    std::vector<TableColumn> table;
    const std::uint32_t widest = std::max(profile_.columnsFontA, profile_.columnsFontB);
    for (std::uint32_t i = 0; i < count; ++i) {
        TableColumn column{widths[i], Alignment::Left};
        if (!InRange(column.width, 1, widest)) {
            return Fail(MOX_RECEIPT_BAD_SIZE, "column " + std::to_string(i + 1) + "'s width " +
                                                  std::to_string(column.width) + Range(1, widest));
        }
        if (!ToAlignment(alignments[i], column.alignment)) {
            return Fail(MOX_RECEIPT_BAD_VALUE, "column " + std::to_string(i + 1) + "'s alignment " +
                                                   std::to_string(alignments[i]) +
                                                   " is not 0, 1 or 2");
        }
        table.push_back(column);
    }
    table_ = std::move(table);
    return Succeed(MOX_RECEIPT_OK);
}

std::int32_t ReceiptBuilder::AddRow(const std::vector<std::u32string>& cells) {
    if (table_.empty()) return Fail(MOX_RECEIPT_NO_COLUMNS, "no table columns are set");
    if (TableWidth(table_) > Columns()) {
        return Fail(MOX_RECEIPT_BAD_SIZE, "the table is " + std::to_string(TableWidth(table_)) +
                                              " characters wide; the line holds " +
                                              std::to_string(Columns()));
    }
    const PrintModes modes = SpanningModes();
    std::uint32_t replaced = 0;
    const WideCharacters wide =
        DoubleColumns(std::any_of(cells.begin(), cells.end(), [](const std::u32string& cell) {
            return ScriptsOf(cell).eastAsianWide;
        }));
    for (const std::vector<std::u32string>& pieces : WrapRow(table_, cells, wide)) {
        const std::u32string line = RowLine(table_, pieces, wide);
        replaced += drawText_ && NeedsDrawing(profile_.codeTables, line, KanjiCharacters())
                        ? AddDrawnRowLine(pieces, modes)
                        : AddLines({line}, modes);
    }
    return Succeed(static_cast<std::int32_t>(replaced));
}

std::int32_t ReceiptBuilder::AddRule(std::int32_t kind) {
    if (kind != MOX_RECEIPT_RULE_SINGLE && kind != MOX_RECEIPT_RULE_DOUBLE) {
        return Fail(MOX_RECEIPT_BAD_VALUE,
                    "rule kind " + std::to_string(kind) + " is not single (1) or double (2)");
    }
    const bool single = kind == MOX_RECEIPT_RULE_SINGLE;
    // Drawn in whichever table the printer has: a rule never switches tables.
    const auto drawn = ByteInTable(profile_.codeTables.tables[printerTable_].table,
                                   single ? SingleRuleCharacter : DoubleRuleCharacter);
    const char character = drawn ? static_cast<char>(*drawn) : single ? '-' : '=';
    ChangeModes(SpanningModes());
    kanji_.Leave(job_);
    job_.append(Columns(), character);
    job_ += '\n';
    return Succeed(MOX_RECEIPT_OK);
}

std::int32_t ReceiptBuilder::Feed(std::uint32_t lines) {
    if (!InRange(lines, 1, MaxFeedLines)) {
        return Fail(MOX_RECEIPT_BAD_SIZE,
                    "a feed of " + std::to_string(lines) + " lines" + Range(1, MaxFeedLines));
    }
    job_ += FeedLines(static_cast<std::uint8_t>(lines));
    return Succeed(MOX_RECEIPT_OK);
}

std::int32_t ReceiptBuilder::Cut(std::int32_t mode) {
    if (mode != MOX_RECEIPT_CUT_FULL && mode != MOX_RECEIPT_CUT_PARTIAL) {
        return Fail(MOX_RECEIPT_BAD_VALUE,
                    "cut mode " + std::to_string(mode) + " is not full (0) or partial (1)");
    }
    const bool partial = mode == MOX_RECEIPT_CUT_PARTIAL;
    if (!(partial ? profile_.partialCut : profile_.fullCut)) {
        return Fail(MOX_RECEIPT_NOT_SUPPORTED, "the printer of profile " +
                                                   std::string(profile_.name) + " has no " +
                                                   (partial ? "partial" : "full") + " cut");
    }
    job_ += profile_.cutterDistanceDots
                ? FeedDots(*profile_.cutterDistanceDots) + receipt::Cut(partial)
                : FeedToCutterAndCut(partial);
    return Succeed(MOX_RECEIPT_OK);
}

std::int32_t ReceiptBuilder::OpenDrawer(std::uint32_t pin, std::uint32_t onMs,
                                        std::uint32_t offMs) {
    if (pin != DrawerPin2 && pin != DrawerPin5) {
        return Fail(MOX_RECEIPT_BAD_VALUE, "drawer pin " + std::to_string(pin) + " is not 2 or 5");
    }
    if (!InRange(onMs, MinDrawerMs, MaxDrawerMs) || !InRange(offMs, MinDrawerMs, MaxDrawerMs)) {
        return Fail(MOX_RECEIPT_BAD_SIZE, "a pulse of " + std::to_string(onMs) + " ms on and " +
                                              std::to_string(offMs) + " ms off: each" +
                                              Range(MinDrawerMs, MaxDrawerMs));
    }
    if (!(pin == DrawerPin2 ? profile_.drawerPin2 : profile_.drawerPin5)) {
        return Fail(MOX_RECEIPT_NOT_SUPPORTED, "the printer of profile " +
                                                   std::string(profile_.name) +
                                                   " has no drawer on pin " + std::to_string(pin));
    }
    job_ +=
        DrawerPulse(pin == DrawerPin2 ? 0 : 1, static_cast<std::uint8_t>(onMs / DrawerTimeUnitMs),
                    static_cast<std::uint8_t>(offMs / DrawerTimeUnitMs));
    return Succeed(MOX_RECEIPT_OK);
}

std::int32_t ReceiptBuilder::AddRaw(std::string_view bytes) {
    // Raw text is more likely single-byte than Kanji.
    kanji_.Leave(job_);
    job_ += bytes;
    return Succeed(MOX_RECEIPT_OK);
}

void ReceiptBuilder::AddBitmap(const DotBitmap& bitmap) {
    AddBitmap(bitmap, wanted_.alignment);
}

void ReceiptBuilder::AddBitmap(const DotBitmap& bitmap, Alignment alignment) {
    // The commands place the picture themselves; only the justification would move it.
    PrintModes modes = printerHas_;
    modes.alignment = Alignment::Left;
    ChangeModes(modes);
    job_ += ImageCommands(bitmap, profile_, static_cast<std::int32_t>(alignment));
}

std::int32_t ReceiptBuilder::AddImage(const PreparedImage& image) {
    if (image.result != MOX_RECEIPT_OK) return Fail(image.result, image.words);
    AddBitmap(image.bitmap);
    return Succeed(MOX_RECEIPT_OK);
}

std::int32_t ReceiptBuilder::GetBytes(void* buffer, std::uint32_t capacity, std::uint32_t* size) {
    if (size == nullptr) return Fail(MOX_RECEIPT_NULL_ARGUMENT, "size is null");
    *size = static_cast<std::uint32_t>(job_.size());
    if (buffer == nullptr) return Succeed(MOX_RECEIPT_OK);
    if (capacity < job_.size()) {
        return Fail(MOX_RECEIPT_BUFFER_TOO_SMALL, "the job is " + std::to_string(job_.size()) +
                                                      " bytes; the buffer holds " +
                                                      std::to_string(capacity));
    }
    std::memcpy(buffer, job_.data(), job_.size());
    return Succeed(MOX_RECEIPT_OK);
}

std::int32_t ReceiptBuilder::Print(std::int32_t kind, std::uint32_t handle) {
    const PortWriteResult written = WriteWholeJob(kind, handle, job_);
    if (!written.knownKind) {
        return Fail(MOX_RECEIPT_BAD_KIND, "port kind " + std::to_string(kind) + " is not 1 to 4");
    }
    if (!written.whole) {
        return Fail(MOX_RECEIPT_PORT_FAILED,
                    std::to_string(written.sent) + " of " + std::to_string(job_.size()) +
                        " bytes were sent; then " + written.writer + " returned " +
                        std::to_string(written.writerResult));
    }
    return Succeed(MOX_RECEIPT_OK);
}

std::int32_t ReceiptBuilder::Fail(std::int32_t code, std::string words) {
    lastError_ = std::move(words);
    return code;
}

std::int32_t ReceiptBuilder::Succeed(std::int32_t result) {
    lastError_.clear();
    return result;
}

std::uint32_t ReceiptBuilder::Columns() const {
    const std::uint32_t font = wanted_.fontB ? profile_.columnsFontB : profile_.columnsFontA;
    return font / wanted_.width;
}

std::uint32_t ReceiptBuilder::AddLines(const std::vector<std::u32string_view>& lines,
                                       const PrintModes& modes, bool rightToLeftPossible) {
    std::uint32_t replaced = 0;
    for (const std::u32string_view line : lines) {
        if (drawText_ && kanji_.Enabled() &&
            NeedsDrawing(profile_.codeTables, line, KanjiCharacters())) {
            replaced += AddDrawnLine(line, modes);
            continue;
        }
        // Without Kanji mode a line is printed first and taken back if it needs drawing: where
        // the tables hold it all, as they mostly do, its characters are looked up once.
        const std::size_t lineStart = job_.size();
        const std::size_t tableBefore = printerTable_;
        const PrintModes modesBefore = printerHas_;
        ChangeModes(modes);
        const std::uint32_t lineReplaced =
            kanji_.Append(profile_.codeTables, printerTable_, line, job_);
        if (drawText_ && !kanji_.Enabled() &&
            (lineReplaced > 0 || (rightToLeftPossible && HasRightToLeftLetter(line))) &&
            NeedsDrawing(profile_.codeTables, line)) {
            job_.resize(lineStart);
            printerTable_ = tableBefore;
            printerHas_ = modesBefore;
            replaced += AddDrawnLine(line, modes);
            continue;
        }
        replaced += lineReplaced;
        job_ += '\n';
    }
    return replaced;
}

std::uint32_t ReceiptBuilder::AddDrawnLine(std::u32string_view line, const PrintModes& modes) {
    std::uint32_t replaced = 0;
    const VisualLine visual = Drawing().Order(Printable(line, replaced));
    PrintModes lineModes = modes;
    if (visual.rightToLeft) lineModes.alignment = Alignment::Right;
    if (modes.height > 1 && AddLinePicture(visual, lineModes)) return replaced;
    ChangeModes(lineModes);
    replaced += AppendParts(InlineParts(visual, lineModes, replaced));
    job_ += '\n';
    return replaced;
}

std::uint32_t ReceiptBuilder::AddDrawnRowLine(const std::vector<std::u32string>& pieces,
                                              const PrintModes& modes) {
    ChangeModes(modes);
    const std::uint32_t columnDots =
        (modes.fontB ? FontBColumnDots : FontAColumnDots) * modes.width;
    std::uint32_t replaced = 0;
    for (std::size_t i = 0; i < table_.size(); ++i) {
        const TableColumn& column = table_[i];
        // Each cell is a paragraph of its own, so a right-to-left cell never moves its
        // neighbours.
        std::vector<InlinePart> parts;
        if (NeedsDrawing(profile_.codeTables, pieces[i], KanjiCharacters())) {
            const VisualLine visual = Drawing().Order(Printable(pieces[i], replaced));
            parts = FittedTo(InlineParts(visual, modes, replaced), column.width * columnDots,
                             columnDots, column.alignment, KanjiCharacters());
        } else {
            parts.push_back({InlinePart::Kind::Text,
                             Aligned(pieces[i], column.width, column.alignment, KanjiCharacters()),
                             {}});
        }
        if (i > 0) parts.insert(parts.begin(), {InlinePart::Kind::Text, U" ", {}});
        replaced += AppendParts(parts);
    }
    job_ += '\n';
    return replaced;
}

std::u32string ReceiptBuilder::Printable(std::u32string_view line, std::uint32_t& replaced) {
    // Control characters print as '?' in text; drawn, they are '?' too.
    std::u32string printable(line);
    for (char32_t& c : printable) {
        if (!IsControl(c)) continue;
        c = Replacement;
        ++replaced;
    }
    return printable;
}

std::vector<InlinePart> ReceiptBuilder::InlineParts(const VisualLine& visual,
                                                    const PrintModes& modes,
                                                    std::uint32_t& replaced) {
    const std::uint32_t fontHeight = modes.fontB ? FontBHeightDots : FontAHeightDots;
    std::vector<InlinePart> parts;
    const auto addDrawn = [&](const VisualRun& run) {
        const auto drawn = Drawing().Draw(run, fontHeight);
        if (!drawn) {
            parts.push_back(
                {InlinePart::Kind::Unknown, std::u32string(run.text.size(), Replacement), {}});
            replaced += static_cast<std::uint32_t>(run.text.size());
            return;
        }
        parts.push_back({InlinePart::Kind::Band,
                         {},
                         AtFootOf(Magnified(*drawn, modes.width, 1), InlineBandRows)});
    };
    for (const VisualRun& run : visual.runs) {
        if (run.rightToLeft) {
            addDrawn(run);
            continue;
        }
        for (const TablePiece& piece :
             SplitByTables(profile_.codeTables, run.text, KanjiCharacters())) {
            if (piece.held) {
                parts.push_back({InlinePart::Kind::Text, std::u32string(piece.text), {}});
            } else {
                addDrawn({std::u32string(piece.text), false});
            }
        }
    }
    return parts;
}

std::uint32_t ReceiptBuilder::AppendParts(const std::vector<InlinePart>& parts) {
    std::uint32_t replaced = 0;
    for (const InlinePart& part : parts) {
        switch (part.kind) {
            case InlinePart::Kind::Text:
                replaced += kanji_.Append(profile_.codeTables, printerTable_, part.text, job_);
                break;
            case InlinePart::Kind::Unknown:
                kanji_.Leave(job_);
                job_.append(part.text.size(), static_cast<char>(Replacement));
                break;
            case InlinePart::Kind::Band:
                job_ += InlineBitImage(part.band);
                break;
        }
    }
    return replaced;
}

bool ReceiptBuilder::AddLinePicture(const VisualLine& visual, const PrintModes& modes) {
    const std::uint32_t fontHeight = modes.fontB ? FontBHeightDots : FontAHeightDots;
    std::vector<DotBitmap> parts;
    for (const VisualRun& run : visual.runs) {
        auto drawn = Drawing().Draw(run, fontHeight);
        if (!drawn) return false;
        parts.push_back(std::move(*drawn));
    }
    AddBitmap(Magnified(SideBySide(parts), modes.width, modes.height), modes.alignment);
    return true;
}

TextDrawing& ReceiptBuilder::Drawing() {
    if (!drawing_) drawing_ = MakeTextDrawing();
    return *drawing_;
}

void ReceiptBuilder::ChangeModes(const PrintModes& modes) {
    job_ += ModeChanges(printerHas_, modes);
    printerHas_ = modes;
}

WideCharacters ReceiptBuilder::DoubleColumns(bool eastAsianWideHeld) {
    // Asked only where it can answer yes: a predicate makes wrapping count every character.
    const bool drawnWide = drawText_ && eastAsianWideHeld;
    if (!kanji_.Enabled() && !drawnWide) return {};
    return [this, drawnWide](char32_t c) {
        if (kanji_.Enabled() && kanji_.Takes(profile_.codeTables, c)) return true;
        return drawnWide && IsEastAsianWide(c) && !HeldByTables(profile_.codeTables, c);
    };
}

std::function<bool(char32_t)> ReceiptBuilder::KanjiCharacters() {
    if (!kanji_.Enabled()) return {};
    return [this](char32_t c) { return kanji_.Takes(profile_.codeTables, c); };
}

PrintModes ReceiptBuilder::SpanningModes() const {
    PrintModes modes = wanted_;
    modes.alignment = Alignment::Left;
    return modes;
}

}  // namespace mox::receipt
