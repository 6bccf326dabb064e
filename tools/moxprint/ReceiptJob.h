#pragma once
// A job built through MoxReceipt's exports, one call an item, in the order given: text in the
// styles, size and alignment that hold at that point, table rows, rules, images, codes, paper
// and drawer. A --file item stays a file, sent from the disk between the builder's bytes.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "MoxReceipt.h"
#include "moxprint/CodePageCheck.h"
#include "moxprint/PrinterPort.h"
#include "moxprint/RawFile.h"

struct MoxReceipt;

namespace mox::print {

// What holds for the whole job, wherever it was given.
// MoxReceipt's values (MOX_RECEIPT_DITHER_, _QR_LEVEL_, _DIGITS_).
struct JobSettings {
    std::string profile;  // empty for the generic printer
    // Images this many dots across; 0 keeps their own width. Never wider than the paper.
    std::uint32_t imageDots = 0;
    std::int32_t dithering = 0;
    std::uint32_t qrModuleDots = 6;
    std::int32_t qrLevel = 1;
    // QR codes drawn here and sent as images, for printers without the QR command.
    bool qrImage = false;
    // Bars 3 dots wide and 162 high, as a printer starts, and the digits below them, as the
    // receipt library's callers ask for most.
    std::uint32_t barcodeModuleDots = 3;
    std::uint32_t barcodeHeightDots = 162;
    std::int32_t barcodeDigits = MOX_RECEIPT_DIGITS_BELOW;
};

enum class Underline : std::uint8_t { None, Single, Double };

// How the text that follows looks, and where it and the images and codes stand.
struct TextLook {
    bool bold = false;
    Underline underline = Underline::None;
    bool fontB = false;
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    std::int32_t alignment = 0;  // MOX_RECEIPT_ALIGN_
};

// Values as options and job files give them. Each throws UsageError whose words start with
// `what` ("--align", "item 3 \"align\"") and say what it takes.
std::int32_t ParseAlignment(const std::string& what, std::string_view value);
Underline ParseUnderline(const std::string& what, std::string_view value);
// "WxH", each 1 to 8: "2x1".
void ParseSize(const std::string& what, std::string_view value, TextLook& look);
bool ParseFontB(const std::string& what, std::string_view value);
std::int32_t ParseRuleKind(const std::string& what, std::string_view value);
bool ParsePartialCut(const std::string& what, std::string_view value);
std::int32_t ParseDithering(const std::string& what, std::string_view value);
std::int32_t ParseQrLevel(const std::string& what, std::string_view value);
std::int32_t ParseBarcodeDigits(const std::string& what, std::string_view value);
std::uint32_t ParseFeedLines(const std::string& what, std::string_view value);
// "2" or "5"; an empty value is pin 2.
std::uint32_t ParseDrawerPin(const std::string& what, std::string_view value);

// The bytes of a finished job, with the files that go between them.
class BuiltJob {
  public:
    struct FileAt {
        std::size_t offset;  // into the builder's bytes, where the file goes
        std::shared_ptr<RawFile> file;
    };
    BuiltJob(std::vector<std::uint8_t> bytes, std::size_t start, std::vector<FileAt> files,
             std::string summary)
        : bytes_(std::move(bytes)),
          start_(start),
          files_(std::move(files)),
          summary_(std::move(summary)) {}

    void SendTo(PrinterPort& port) const;
    // Everything SendTo sends, files read in.
    std::vector<std::uint8_t> AllBytes() const;
    // What the receipt has: "3 lines of text, QR code \"https://example.com\", partial cut".
    const std::string& Summary() const { return summary_; }

  private:
    std::vector<std::uint8_t> bytes_;
    // Where sending starts: after the builder's reset for a job of raw bytes alone.
    std::size_t start_;
    std::vector<FileAt> files_;
    std::string summary_;
};

class ReceiptJob {
  public:
    // Throws UsageError for a profile MoxReceipt does not know.
    explicit ReceiptJob(JobSettings settings);
    ReceiptJob(const ReceiptJob&) = delete;
    ReceiptJob& operator=(const ReceiptJob&) = delete;
    ~ReceiptJob();

    const JobSettings& Settings() const { return settings_; }
    // The look of what follows; items take it as it is when they are added.
    TextLook& Look() { return look_; }

    // Each throws UsageError naming `what` for a value the item cannot take. A warning names a
    // character printed as '?' by its line and column where `placing` says so.
    void Text(const std::string& what, const std::string& utf8, Placing placing = Placing::InText);
    // "W[lcr],W[lcr],...": columns W characters wide, aligned left (the default), centre or
    // right.
    void Columns(const std::string& what, std::string_view layout);
    void Row(const std::string& what, const std::vector<std::string>& cells);
    void Rule(const std::string& what, std::int32_t kind);
    void Feed(const std::string& what, std::uint32_t lines);
    void Cut(const std::string& what, bool partial);
    void Drawer(const std::string& what, std::uint32_t pin);
    void Hex(const std::string& what, std::string_view hexText);
    void File(const std::string& what, const std::string& path);
    void Image(const std::string& what, const std::string& path, std::int32_t dithering);
    void Qr(const std::string& what, const std::string& text);
    // "TYPE:DATA".
    void Barcode(const std::string& what, std::string_view typeAndData);

    // The code page the profile's text is sent in.
    std::uint32_t CodePage() const { return codePage_; }
    bool Empty() const { return items_.empty(); }
    // Characters the code page lacks, one warning a text that has them.
    const std::vector<std::string>& Warnings() const { return warnings_; }
    BuiltJob Finish();

  private:
    // What the summary counts in an item's bytes, where its words cannot say it beforehand.
    enum class Counted : std::uint8_t { Nothing, Lines, ImageDots };
    struct Item {
        std::string description;
        std::size_t begin;
        std::size_t end;
        Counted counted = Counted::Nothing;
    };
    std::size_t Size() const;
    void ApplyLook(const std::string& what);
    // Throws UsageError with the builder's words when `result` is a failure.
    std::int32_t Check(const std::string& what, std::int32_t result) const;
    void Raw(const std::string& what, const std::vector<std::uint8_t>& bytes);
    // The code drawn here, for a printer without the QR command.
    void QrImage(const std::string& what, const std::string& text);
    void Added(std::string description, std::size_t begin, bool raw = false,
               Counted counted = Counted::Nothing);

    JobSettings settings_;
    MoxReceipt* builder_ = nullptr;
    std::size_t start_ = 0;
    std::size_t columns_ = 0;
    // The profile's print line, from the profile table.
    std::uint32_t printDots_ = 0;
    // As read from the job's ESC t; 437, the printers' own, where the table has none.
    std::uint32_t codePage_ = 437;
    bool onlyRaw_ = true;
    TextLook look_;
    std::vector<Item> items_;
    std::vector<BuiltJob::FileAt> files_;
    std::vector<std::string> warnings_;
};

}  // namespace mox::print
