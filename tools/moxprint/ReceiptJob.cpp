#include "moxprint/ReceiptJob.h"

#include <algorithm>
#include <cctype>
#include <span>

#include "MoxReceipt.h"
#include "PrinterProfiles.h"
#include "escpos/CodeTables.h"
#include "escpos/Decoder.h"
#include "moxprint/CodePageCheck.h"
#include "moxprint/CommandLine.h"
#include "moxprint/Failures.h"
#include "moxprint/HexTextCheck.h"
#include "moxprint/ProgressBar.h"
#include "moxprint/Utf16.h"
#include "picture/QrDrawing.h"

namespace mox::print {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t MaxColumns = 16;
constexpr std::uint32_t MaxMagnification = 8;
// ESC @ then ESC t n: the builder's job starts with them.
constexpr std::size_t CodeTableAt = 4;
// White around a drawn QR code, in modules.
constexpr int QrQuietModules = 4;
// A 50 ms pulse, then 500 ms off, which drawer solenoids take.
constexpr std::uint32_t DrawerOnMs = 50;
constexpr std::uint32_t DrawerOffMs = 500;

template <typename T>
struct Named {
    std::string_view name;
    T value;
};

// The value whose name is `value`, or UsageError listing the names.
template <typename T, std::size_t N>
T OneOf(const std::string& what, std::string_view value, const Named<T> (&names)[N]) {
    std::string list;
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i].name == value) return names[i].value;
        list += std::string(i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::string(names[i].name);
    }
    throw UsageError(what + " takes " + list + ", not '" + std::string(value) + "'");
}

std::string Plural(std::size_t count, const std::string& one) {
    return std::to_string(count) + " " + one + (count == 1 ? "" : "s");
}

std::size_t LineFeeds(std::span<const std::uint8_t> bytes) {
    std::size_t count = 0;
    for (const escpos::Command& command : escpos::DecodeAll(bytes))
        if (command.id == escpos::CommandId::LineFeed) ++count;
    return count;
}

// "image 576 x 120 dots", from its raster bands (GS v 0) or bit image rows (ESC *).
std::string ImageSize(std::span<const std::uint8_t> bytes) {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    for (const escpos::Command& command : escpos::DecodeAll(bytes)) {
        if (command.id == escpos::CommandId::RasterImage) {
            width = command.Word(4) * 8;
            height += command.Word(6);
        } else if (command.id == escpos::CommandId::BitImage) {
            width = command.Word(3);
            height += command.At(2) >= 32 ? 24 : 8;
        }
    }
    return "image " + std::to_string(width) + " x " + std::to_string(height) + " dots";
}

}  // namespace

std::int32_t ParseAlignment(const std::string& what, std::string_view value) {
    static constexpr Named<std::int32_t> names[] = {{"left", MOX_RECEIPT_ALIGN_LEFT},
                                                    {"centre", MOX_RECEIPT_ALIGN_CENTRE},
                                                    {"center", MOX_RECEIPT_ALIGN_CENTRE},
                                                    {"right", MOX_RECEIPT_ALIGN_RIGHT}};
    return OneOf(what, value, names);
}

Underline ParseUnderline(const std::string& what, std::string_view value) {
    static constexpr Named<Underline> names[] = {
        {"single", Underline::Single}, {"double", Underline::Double}, {"none", Underline::None}};
    return OneOf(what, value.empty() ? "single" : value, names);
}

void ParseSize(const std::string& what, std::string_view value, TextLook& look) {
    const std::size_t x = value.find_first_of("xX");
    const auto width = ParseNumber(value.substr(0, x), 1, MaxMagnification);
    const auto height = x == std::string_view::npos
                            ? std::nullopt
                            : ParseNumber(value.substr(x + 1), 1, MaxMagnification);
    if (!width || !height)
        throw UsageError(what + " takes WIDTHxHEIGHT, each 1 to 8 times, such as 2x2, not '" +
                         std::string(value) + "'");
    look.width = static_cast<std::uint32_t>(*width);
    look.height = static_cast<std::uint32_t>(*height);
}

bool ParseFontB(const std::string& what, std::string_view value) {
    static constexpr Named<bool> names[] = {{"A", false}, {"B", true}};
    return OneOf(what, value == "a" ? "A" : value == "b" ? "B" : value, names);
}

std::int32_t ParseRuleKind(const std::string& what, std::string_view value) {
    static constexpr Named<std::int32_t> names[] = {{"single", MOX_RECEIPT_RULE_SINGLE},
                                                    {"double", MOX_RECEIPT_RULE_DOUBLE}};
    return OneOf(what, value.empty() ? "single" : value, names);
}

bool ParsePartialCut(const std::string& what, std::string_view value) {
    static constexpr Named<bool> names[] = {{"full", false}, {"partial", true}};
    return OneOf(what, value, names);
}

std::int32_t ParseDithering(const std::string& what, std::string_view value) {
    static constexpr Named<std::int32_t> names[] = {
        {"floyd-steinberg", MOX_RECEIPT_DITHER_FLOYD_STEINBERG},
        {"atkinson", MOX_RECEIPT_DITHER_ATKINSON},
        {"ordered", MOX_RECEIPT_DITHER_ORDERED},
        {"threshold", MOX_RECEIPT_DITHER_THRESHOLD}};
    return OneOf(what, value, names);
}

std::int32_t ParseQrLevel(const std::string& what, std::string_view value) {
    static constexpr Named<std::int32_t> names[] = {{"L", MOX_RECEIPT_QR_LEVEL_L},
                                                    {"M", MOX_RECEIPT_QR_LEVEL_M},
                                                    {"Q", MOX_RECEIPT_QR_LEVEL_Q},
                                                    {"H", MOX_RECEIPT_QR_LEVEL_H}};
    std::string upper(value);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return OneOf(what, upper, names);
}

std::int32_t ParseBarcodeDigits(const std::string& what, std::string_view value) {
    static constexpr Named<std::int32_t> names[] = {{"none", MOX_RECEIPT_DIGITS_NONE},
                                                    {"above", MOX_RECEIPT_DIGITS_ABOVE},
                                                    {"below", MOX_RECEIPT_DIGITS_BELOW},
                                                    {"both", MOX_RECEIPT_DIGITS_BOTH}};
    return OneOf(what, value, names);
}

std::uint32_t ParseFeedLines(const std::string& what, std::string_view value) {
    const auto lines = ParseNumber(value, 1, 100);
    if (!lines)
        throw UsageError(what + " takes a whole number from 1 to 100, not '" + std::string(value) +
                         "'");
    return static_cast<std::uint32_t>(*lines);
}

std::uint32_t ParseDrawerPin(const std::string& what, std::string_view value) {
    static constexpr Named<std::uint32_t> names[] = {{"2", 2}, {"5", 5}};
    return OneOf(what, value.empty() ? "2" : value, names);
}

void BuiltJob::SendTo(PrinterPort& port) const {
    std::size_t at = start_;
    const auto sendUpTo = [&](std::size_t end) {
        if (end <= at) return;
        ProgressBar bar(end - at);
        port.WriteAll(std::span(bytes_).subspan(at, end - at),
                      [&](std::size_t done) { bar.Update(done); });
        at = end;
    };
    for (const FileAt& file : files_) {
        sendUpTo(file.offset);
        ProgressBar bar(file.file->Size());
        file.file->SendTo(port, [&](std::uint64_t done) { bar.Update(done); });
    }
    sendUpTo(bytes_.size());
}

std::vector<std::uint8_t> BuiltJob::AllBytes() const {
    Bytes all;
    std::size_t at = start_;
    for (const FileAt& file : files_) {
        all.insert(all.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at),
                   bytes_.begin() + static_cast<std::ptrdiff_t>(file.offset));
        file.file->AppendTo(all);
        at = file.offset;
    }
    all.insert(all.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at), bytes_.end());
    return all;
}

ReceiptJob::ReceiptJob(JobSettings settings) : settings_(std::move(settings)) {
    const std::int32_t result = MoxReceiptCreate(
        settings_.profile.empty() ? nullptr : settings_.profile.c_str(), &builder_);
    if (result == MOX_RECEIPT_UNKNOWN_PROFILE)
        throw UsageError("--profile: no receipt profile is named '" + settings_.profile +
                         "'; moxprint profiles lists them, or leave --profile out for the "
                         "generic printer");
    if (result != MOX_RECEIPT_OK)
        throw PrinterFailure("MoxReceiptCreate returned " + std::to_string(result));
    start_ = Size();
    Bytes start(start_);
    std::uint32_t size = 0;
    MoxReceiptGetBytes(builder_, start.data(), static_cast<std::uint32_t>(start.size()), &size);
    const escpos::CodeTable* table =
        start_ > CodeTableAt ? escpos::CodeTableByNumber(start[CodeTableAt]) : nullptr;
    if (table != nullptr) codePage_ = table->codePage;
    const profiles::PrinterProfile* printer = settings_.profile.empty()
                                                  ? &profiles::DefaultProfile()
                                                  : profiles::FindProfile(settings_.profile);
    if (printer != nullptr) printDots_ = static_cast<std::uint32_t>(printer->printWidthDots);
}

ReceiptJob::~ReceiptJob() {
    MoxReceiptDestroy(builder_);
}

std::size_t ReceiptJob::Size() const {
    std::uint32_t size = 0;
    MoxReceiptGetBytes(builder_, nullptr, 0, &size);
    return size;
}

std::int32_t ReceiptJob::Check(const std::string& what, std::int32_t result) const {
    if (result < 0) {
        const std::string words = MoxReceiptLastError(builder_);
        if (result == MOX_RECEIPT_NO_MEMORY) throw PrinterFailure(what + ": " + words);
        throw UsageError(what + ": " + words);
    }
    return result;
}

void ReceiptJob::ApplyLook(const std::string& what) {
    std::uint32_t style = 0;
    if (look_.bold) style |= MOX_RECEIPT_BOLD;
    if (look_.underline == Underline::Single) style |= MOX_RECEIPT_UNDERLINE;
    if (look_.underline == Underline::Double) style |= MOX_RECEIPT_DOUBLE_UNDERLINE;
    if (look_.fontB) style |= MOX_RECEIPT_FONT_B;
    Check(what, MoxReceiptSetStyle(builder_, style));
    Check(what, MoxReceiptSetSize(builder_, look_.width, look_.height));
    Check(what, MoxReceiptSetAlignment(builder_, look_.alignment));
}

void ReceiptJob::Added(std::string description, std::size_t begin, bool raw, Counted counted) {
    items_.push_back({std::move(description), begin, Size(), counted});
    if (!raw) onlyRaw_ = false;
}

void ReceiptJob::Text(const std::string& what, const std::string& utf8, Placing placing) {
    const auto characters = Utf8ToCodePoints(utf8);
    if (!characters) throw UsageError(what + ": the text is not valid UTF-8; save it as UTF-8");
    if (characters->empty()) throw UsageError(what + " is empty; give the text to print");
    ApplyLook(what);
    const std::size_t begin = Size();
    if (const std::int32_t missing = Check(what, MoxReceiptAddText(builder_, utf8.c_str()));
        missing > 0)
        warnings_.push_back(what + ": " +
                            CharactersReplaced(*characters, CodePage(),
                                               static_cast<std::size_t>(missing), placing));
    Added({}, begin, false, Counted::Lines);
}

void ReceiptJob::Columns(const std::string& what, std::string_view layout) {
    std::vector<std::uint32_t> widths;
    std::vector<std::int32_t> alignments;
    const auto refuse = [&] {
        return UsageError(what + " takes 1 to 16 column widths between commas, each with l, c or " +
                          "r for its alignment (left when left out), such as 20l,8r, not '" +
                          std::string(layout) + "'");
    };
    for (std::size_t at = 0; at <= layout.size();) {
        const std::size_t comma = std::min(layout.find(',', at), layout.size());
        std::string_view column = layout.substr(at, comma - at);
        std::int32_t alignment = MOX_RECEIPT_ALIGN_LEFT;
        if (!column.empty() &&
            (column.back() == 'l' || column.back() == 'c' || column.back() == 'r')) {
            alignment = column.back() == 'l'   ? MOX_RECEIPT_ALIGN_LEFT
                        : column.back() == 'c' ? MOX_RECEIPT_ALIGN_CENTRE
                                               : MOX_RECEIPT_ALIGN_RIGHT;
            column.remove_suffix(1);
        }
        const auto width = ParseNumber(column, 1, 255);
        if (!width || widths.size() == MaxColumns) throw refuse();
        widths.push_back(static_cast<std::uint32_t>(*width));
        alignments.push_back(alignment);
        at = comma + 1;
    }
    Check(what, MoxReceiptSetColumns(builder_, static_cast<std::uint32_t>(widths.size()),
                                     widths.data(), alignments.data()));
    columns_ = widths.size();
}

void ReceiptJob::Row(const std::string& what, const std::vector<std::string>& cells) {
    if (columns_ > 0 && cells.size() > columns_)
        throw UsageError(what + ": " + Plural(cells.size(), "cell") + " for " +
                         Plural(columns_, "column") + "; give a cell a column");
    ApplyLook(what);
    std::vector<const char*> pointers;
    for (const std::string& cell : cells) pointers.push_back(cell.c_str());
    // The builder reads a cell for each of its columns: missing ones are empty.
    pointers.resize(std::max<std::size_t>(pointers.size(), MaxColumns), nullptr);
    const std::size_t begin = Size();
    Check(what, MoxReceiptAddRow(builder_, pointers.data()));
    Added({}, begin, false, Counted::Lines);
}

void ReceiptJob::Rule(const std::string& what, std::int32_t kind) {
    ApplyLook(what);
    const std::size_t begin = Size();
    Check(what, MoxReceiptAddRule(builder_, kind));
    Added(kind == MOX_RECEIPT_RULE_DOUBLE ? "double rule" : "rule", begin);
}

void ReceiptJob::Feed(const std::string& what, std::uint32_t lines) {
    const std::size_t begin = Size();
    Check(what, MoxReceiptFeed(builder_, lines));
    Added(Plural(lines, "line feed"), begin);
}

void ReceiptJob::Cut(const std::string& what, bool partial) {
    const std::size_t begin = Size();
    Check(what, MoxReceiptCut(builder_, partial ? MOX_RECEIPT_CUT_PARTIAL : MOX_RECEIPT_CUT_FULL));
    Added(partial ? "partial cut" : "full cut", begin);
}

void ReceiptJob::Drawer(const std::string& what, std::uint32_t pin) {
    const std::size_t begin = Size();
    Check(what, MoxReceiptOpenDrawer(builder_, pin, DrawerOnMs, DrawerOffMs));
    Added("drawer pulse on pin " + std::to_string(pin), begin);
}

void ReceiptJob::Raw(const std::string& what, const std::vector<std::uint8_t>& bytes) {
    Check(what, MoxReceiptAddRaw(builder_, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
}

void ReceiptJob::Hex(const std::string& what, std::string_view hexText) {
    const Bytes bytes = HexTextBytes(what, hexText);
    const std::size_t begin = Size();
    Raw(what, bytes);
    Added(Plural(bytes.size(), "byte") + " of hex text", begin, true);
}

void ReceiptJob::File(const std::string& what, const std::string& path) {
    auto file = std::make_shared<RawFile>(what, path);
    const std::size_t at = Size();
    Added(Plural(file->Size(), "byte") + " of " + path, at, true);
    files_.push_back({at, std::move(file)});
}

void ReceiptJob::Image(const std::string& what, const std::string& path, std::int32_t dithering) {
    ApplyLook(what);
    const std::size_t begin = Size();
    Check(what, MoxReceiptAddImageFile(builder_, path.c_str(), settings_.imageDots, dithering));
    Added("image", begin, false, Counted::ImageDots);
}

void ReceiptJob::QrImage(const std::string& what, const std::string& text) {
    static constexpr char levels[] = "LMQH";
    const auto modules = picture::QrModules(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
        levels[settings_.qrLevel]);
    if (!modules) throw UsageError(what + ": the text is more than a QR code holds at that level");
    const int dots = static_cast<int>(settings_.qrModuleDots);
    const int count = modules->width + 2 * QrQuietModules;
    const int side = count * dots;
    // Scaled down to the paper, its modules would no longer be whole dots.
    const std::uint32_t room =
        settings_.imageDots > 0 ? std::min(settings_.imageDots, printDots_) : printDots_;
    if (static_cast<std::uint32_t>(side) > room)
        throw UsageError(what + ": the code is " + std::to_string(side) + " dots wide (" +
                         std::to_string(count) + " modules of " + std::to_string(dots) +
                         "), wider than the paper's " + std::to_string(room) +
                         "; choose a smaller --qr-size");
    Bytes grey(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0xFF);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int moduleX = x / dots - QrQuietModules;
            const int moduleY = y / dots - QrQuietModules;
            if (moduleX >= 0 && moduleX < modules->width && moduleY >= 0 &&
                moduleY < modules->height && modules->At(moduleX, moduleY))
                grey[static_cast<std::size_t>(y) * static_cast<std::size_t>(side) +
                     static_cast<std::size_t>(x)] = 0;
        }
    }
    const auto sideDots = static_cast<std::uint32_t>(side);
    Check(what, MoxReceiptAddImageGrey(builder_, grey.data(), sideDots, sideDots, sideDots,
                                       sideDots, MOX_RECEIPT_DITHER_THRESHOLD));
}

void ReceiptJob::Qr(const std::string& what, const std::string& text) {
    if (text.empty()) throw UsageError(what + " is empty; give the text or address to encode");
    ApplyLook(what);
    const std::size_t begin = Size();
    if (settings_.qrImage) {
        QrImage(what, text);
    } else {
        Check(what, MoxReceiptAddQrCode(builder_, text.c_str(), settings_.qrModuleDots,
                                        settings_.qrLevel));
    }
    Added("QR code \"" + text + "\"", begin);
}

void ReceiptJob::Barcode(const std::string& what, std::string_view typeAndData) {
    static constexpr Named<std::int32_t> types[] = {
        {"UPCA", MOX_RECEIPT_BARCODE_UPC_A},      {"UPCE", MOX_RECEIPT_BARCODE_UPC_E},
        {"EAN13", MOX_RECEIPT_BARCODE_EAN13},     {"EAN8", MOX_RECEIPT_BARCODE_EAN8},
        {"CODE39", MOX_RECEIPT_BARCODE_CODE39},   {"ITF", MOX_RECEIPT_BARCODE_ITF},
        {"CODABAR", MOX_RECEIPT_BARCODE_CODABAR}, {"CODE93", MOX_RECEIPT_BARCODE_CODE93},
        {"CODE128", MOX_RECEIPT_BARCODE_CODE128}};
    const std::size_t colon = typeAndData.find(':');
    if (colon == std::string_view::npos || colon + 1 == typeAndData.size())
        throw UsageError(what + " takes TYPE:DATA, such as EAN13:400638133393, not '" +
                         std::string(typeAndData) + "'");
    // Any letter case, with or without a dash: "upc-a", "UPCA".
    std::string type;
    for (const char c : typeAndData.substr(0, colon))
        if (c != '-') type += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::int32_t system = OneOf(what + "'s type", type, types);
    const std::string data(typeAndData.substr(colon + 1));
    ApplyLook(what);
    const std::size_t begin = Size();
    Check(what, MoxReceiptAddBarcode(builder_, system, data.c_str(), settings_.barcodeModuleDots,
                                     settings_.barcodeHeightDots, settings_.barcodeDigits));
    Added(type + " barcode " + data, begin);
}

BuiltJob ReceiptJob::Finish() {
    Bytes bytes(Size());
    std::uint32_t size = 0;
    Check("the job", MoxReceiptGetBytes(builder_, bytes.data(),
                                        static_cast<std::uint32_t>(bytes.size()), &size));
    std::string summary;
    std::size_t lines = 0;
    const auto add = [&](const std::string& part) {
        if (!summary.empty()) summary += ", ";
        summary += part;
    };
    const auto endLines = [&] {
        if (lines > 0) add(Plural(lines, "line") + " of text");
        lines = 0;
    };
    for (const Item& item : items_) {
        const auto itemBytes = std::span(bytes).subspan(item.begin, item.end - item.begin);
        if (item.counted == Counted::Lines) {
            lines += LineFeeds(itemBytes);
            continue;
        }
        endLines();
        add(item.counted == Counted::ImageDots ? ImageSize(itemBytes) : item.description);
    }
    endLines();
    return BuiltJob(std::move(bytes), onlyRaw_ ? start_ : 0, std::move(files_), std::move(summary));
}

}  // namespace mox::print
