#pragma once
// A job built through MoxReceipt's exports, one call an item, in the order given: text in the
// styles, size and alignment that hold at that point, table rows, rules, images, codes, paper
// and drawer. A --file item stays a file, sent from the disk between the builder's bytes.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "moxprint/ImageRaster.h"
#include "moxprint/PrinterPort.h"
#include "moxprint/QrCode.h"
#include "moxprint/RawFile.h"

struct MoxReceipt;

namespace mox::print {

// What holds for the whole job, wherever it was given.
struct JobSettings {
    std::string profile;  // empty for the generic printer
    int widthDots = 576;
    Dithering dithering = Dithering::FloydSteinberg;
    int qrModuleDots = 6;
    QrErrorLevel qrLevel = QrErrorLevel::M;
    bool qrImage = false;
    std::vector<std::uint8_t> barcodeSetup;  // GS h, GS w and GS H as given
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
Dithering ParseDithering(const std::string& what, std::string_view value);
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

    // Each throws UsageError naming `what` for a value the item cannot take.
    void Text(const std::string& what, const std::string& utf8);
    // "W[lcr],W[lcr],...": columns W characters wide, aligned left (the default), centre or
    // right.
    void Columns(const std::string& what, std::string_view spec);
    void Row(const std::string& what, const std::vector<std::string>& cells);
    void Rule(const std::string& what, std::int32_t kind);
    void Feed(const std::string& what, std::uint32_t lines);
    void Cut(const std::string& what, bool partial);
    void Drawer(const std::string& what, std::uint32_t pin);
    void Hex(const std::string& what, std::string_view hexText);
    void File(const std::string& what, const std::string& path);
    void Image(const std::string& what, const std::string& path, Dithering dithering);
    void Qr(const std::string& what, const std::string& text);
    // "TYPE:DATA".
    void Barcode(const std::string& what, std::string_view typeAndData);

    // The code page the profile's text is sent in.
    std::uint32_t CodePage() const;
    bool Empty() const { return items_.empty(); }
    // Characters the code page lacks, one warning a text that has them.
    const std::vector<std::string>& Warnings() const { return warnings_; }
    BuiltJob Finish();

  private:
    struct Item {
        std::string description;  // empty for lines of text, counted from their bytes
        std::size_t begin;
        std::size_t end;
    };
    std::size_t Size() const;
    void ApplyLook(const std::string& what);
    // Throws UsageError with the builder's words when `result` is a failure.
    std::int32_t Check(const std::string& what, std::int32_t result) const;
    void Raw(const std::string& what, const std::vector<std::uint8_t>& bytes);
    // Bytes of an image or a code, aligned as the look says; the printer's alignment is put back
    // after them, since the builder takes its own to hold.
    void AlignedRaw(const std::string& what, std::vector<std::uint8_t> bytes);
    void Added(std::string description, std::size_t begin, bool raw = false);

    JobSettings settings_;
    MoxReceipt* builder_ = nullptr;
    std::size_t start_ = 0;
    std::size_t columns_ = 0;
    // What the builder last sent: the wanted one before text, left before rows and rules.
    std::int32_t printerAlignment_ = 0;
    bool onlyRaw_ = true;
    TextLook look_;
    std::vector<Item> items_;
    std::vector<BuiltJob::FileAt> files_;
    std::vector<std::string> warnings_;
};

}  // namespace mox::print
