// Every kind of symbol the builder makes, as the printer's own command or drawn, printed by the
// virtual printer's renderer and read back from its picture: zbarimg reads QR codes and barcodes,
// ZXing the PDF417 symbols zbar cannot.

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "escpos/Decoder.h"
#include "picture/JobPicture.h"
#include "tests/receipt/ReceiptTestSupport.h"

namespace mox::receipt::test {
namespace {

using namespace std::string_literals;

// A QR code whose stored data make the length bytes of its store function 10 04 (DLE EOT).
const std::string DleEotLengthData(0x0410 - 3, 'q');

enum class Kind { Qr, Pdf417, Barcode };

struct SymbolCase {
    const char* name;
    const char* profile;
    Kind kind;
    int32_t alignment;
    std::string data;
    uint32_t moduleDots;
    // The error level, or the barcode's type.
    int32_t levelOrType;
    // What the reader finds: zbarimg's "TYPE:data" line, or a PDF417 symbol's text.
    std::string read;
    // Whether the job must hold the printer's own symbol command rather than an image.
    bool native = true;
    uint32_t barHeightDots = 80;
    int32_t digits = MOX_RECEIPT_DIGITS_BELOW;
};

void PrintTo(const SymbolCase& row, std::ostream* out) {
    *out << row.name;
}

constexpr int32_t Left = MOX_RECEIPT_ALIGN_LEFT;
constexpr int32_t Centre = MOX_RECEIPT_ALIGN_CENTRE;
constexpr int32_t Right = MOX_RECEIPT_ALIGN_RIGHT;

// Symbols placed centre or right are on profiles whose print line is the picture's own (the
// virtual printer's 576 dots, the narrow printer's 384), so that their place can be checked.
const SymbolCase SymbolCases[] = {
    {"QrNative", VirtualProfile, Kind::Qr, Centre, "https://example.com/r/42?t=7", 4,
     MOX_RECEIPT_QR_LEVEL_Q, "QR-Code:https://example.com/r/42?t=7"},
    {"QrDrawnAsRaster", NarrowProfile, Kind::Qr, Right, "Caf\xc3\xa9 receipt 0042", 5,
     MOX_RECEIPT_QR_LEVEL_H, "QR-Code:Caf\xc3\xa9 receipt 0042", false},
    {"QrDrawnAsBitImage", Page437Profile, Kind::Qr, Left, "WIFI:S:Shop;T:WPA;P:secret;;", 3,
     MOX_RECEIPT_QR_LEVEL_M, "QR-Code:WIFI:S:Shop;T:WPA;P:secret;;", false},
    {"QrDrawnWhereItsCommandWouldHoldDleEot", nullptr, Kind::Qr, Left, DleEotLengthData, 4,
     MOX_RECEIPT_QR_LEVEL_L, "QR-Code:" + DleEotLengthData, false},
    {"Pdf417Native", VirtualProfile, Kind::Pdf417, Centre, "Ticket 0042, gate B, 2026-12-26", 3, 2,
     "Ticket 0042, gate B, 2026-12-26"},
    {"Pdf417DrawnAsRaster", NarrowProfile, Kind::Pdf417, Left, "Narrow paper, drawn symbol", 2, 4,
     "Narrow paper, drawn symbol", false},
    {"Pdf417DrawnAsBitImage", Page437Profile, Kind::Pdf417, Left, "ESC * bands of 24 rows", 2, 1,
     "ESC * bands of 24 rows", false},
    {"UpcA", nullptr, Kind::Barcode, Left, "03600029145", 2, MOX_RECEIPT_BARCODE_UPC_A,
     "UPC-A:036000291452"},
    {"UpcE", NarrowProfile, Kind::Barcode, Left, "425261", 3, MOX_RECEIPT_BARCODE_UPC_E,
     "UPC-E:04252614", true, 80, MOX_RECEIPT_DIGITS_NONE},
    {"Ean13", VirtualProfile, Kind::Barcode, Centre, "590123412345", 2, MOX_RECEIPT_BARCODE_EAN13,
     "EAN-13:5901234123457", true, 80, MOX_RECEIPT_DIGITS_BOTH},
    {"Ean8", Page437Profile, Kind::Barcode, Left, "9638507", 3, MOX_RECEIPT_BARCODE_EAN8,
     "EAN-8:96385074", true, 60, MOX_RECEIPT_DIGITS_ABOVE},
    {"Code39", NarrowProfile, Kind::Barcode, Left, "MOX-42 $/+%", 1, MOX_RECEIPT_BARCODE_CODE39,
     "CODE-39:MOX-42 $/+%"},
    {"Itf", nullptr, Kind::Barcode, Left, "12345678", 2, MOX_RECEIPT_BARCODE_ITF, "I2/5:12345678"},
    {"Codabar", nullptr, Kind::Barcode, Left, "A40156:/.+$-B", 2, MOX_RECEIPT_BARCODE_CODABAR,
     "Codabar:A40156:/.+$-B"},
    {"Code93", NarrowProfile, Kind::Barcode, Left, "Mox 93", 2, MOX_RECEIPT_BARCODE_CODE93,
     "CODE-93:Mox 93"},
    {"Code128SetsBAndC", VirtualProfile, Kind::Barcode, Right, "Table 12345678", 2,
     MOX_RECEIPT_BARCODE_CODE128, "CODE-128:Table 12345678"},
    {"Code128OddDigitsAndBrace", NarrowProfile, Kind::Barcode, Left, "a{b}12345", 2,
     MOX_RECEIPT_BARCODE_CODE128, "CODE-128:a{b}12345"},
    // In set C, 16 04 is DLE EOT and 16 20 DLE DC4: the bars are drawn.
    {"Code128DrawnWhereItsCommandWouldHoldDleEot", VirtualProfile, Kind::Barcode, Centre,
     "99160412", 2, MOX_RECEIPT_BARCODE_CODE128, "CODE-128:99160412", false, 80,
     MOX_RECEIPT_DIGITS_BOTH},
    {"Code128DrawnWhereItsCommandWouldHoldDleDc4", Page437Profile, Kind::Barcode, Left, "1620", 3,
     MOX_RECEIPT_BARCODE_CODE128, "CODE-128:1620", false, 60, MOX_RECEIPT_DIGITS_NONE},
    // Real-time commands in the data themselves, or in a count byte and the data after it.
    {"QrDrawnWhereItsDataHoldDleEnq", VirtualProfile, Kind::Qr, Centre, "pay\x10\x05now", 4,
     MOX_RECEIPT_QR_LEVEL_M, "QR-Code:pay\x10\x05now", false},
    {"QrWithDleAloneStaysNative", nullptr, Kind::Qr, Left,
     "a\x10"
     "A",
     4, MOX_RECEIPT_QR_LEVEL_M,
     "QR-Code:a\x10"
     "A"},
    {"Pdf417DrawnWhereItsDataHoldDleDc4", nullptr, Kind::Pdf417, Left,
     "gate\x10\x14"
     "B",
     3, 2,
     "gate\x10\x14"
     "B",
     false},
    {"Code128DrawnWhereItsControlCharactersAreDleDc4", nullptr, Kind::Barcode, Left,
     "AB\x10\x14"
     "CD",
     2, MOX_RECEIPT_BARCODE_CODE128,
     "CODE-128:AB\x10\x14"
     "CD",
     false},
    {"Code93DrawnWhereItsCountAndFirstByteAreDleEot", NarrowProfile, Kind::Barcode, Left,
     "\x04"
     "ABCDEFGHIJKLMNO",
     1, MOX_RECEIPT_BARCODE_CODE93,
     "CODE-93:\x04"
     "ABCDEFGHIJKLMNO",
     false},
};

int32_t AddSymbol(MoxReceipt* builder, const SymbolCase& row) {
    const char* data = row.data.c_str();
    switch (row.kind) {
        case Kind::Qr:
            return MoxReceiptAddQrCode(builder, data, row.moduleDots, row.levelOrType);
        case Kind::Pdf417:
            return MoxReceiptAddPdf417(builder, data, row.moduleDots,
                                       static_cast<uint32_t>(row.levelOrType));
        case Kind::Barcode:
            return MoxReceiptAddBarcode(builder, row.levelOrType, data, row.moduleDots,
                                        row.barHeightDots, row.digits);
    }
    return MOX_RECEIPT_BAD_VALUE;
}

std::string JobOf(const SymbolCase& row) {
    Builder builder(row.profile);
    EXPECT_EQ(builder.CreateResult(), MOX_RECEIPT_OK);
    EXPECT_EQ(MoxReceiptSetAlignment(builder, row.alignment), MOX_RECEIPT_OK);
    EXPECT_EQ(AddSymbol(builder, row), MOX_RECEIPT_OK) << MoxReceiptLastError(builder);
    return JobBytes(builder);
}

const picture::PaperSize& PaperOf(const char* profile) {
    const bool narrow = std::string(profile == nullptr ? "" : profile) == NarrowProfile;
    return narrow ? picture::Paper58mm : picture::Paper80mm;
}

picture::PictureFile Draw(const std::string& job, const char* profile) {
    auto drawing = picture::StartJobPicture(PaperOf(profile));
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(job.data()), job.size());
    for (const escpos::Command& command : escpos::DecodeAll(bytes)) drawing->Apply(command);
    return drawing->Finish();
}

// zbarimg's lines for the picture, UPC-A and UPC-E as themselves, QR data as their bytes.
std::string ZbarRead(const std::vector<std::uint8_t>& png) {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path path = testing::TempDir() + "mox-symbol-" +
                                       std::to_string(std::hash<std::string>{}(test->name())) +
                                       ".png";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    const std::string command = MOX_ZBARIMG " -q -Supca.enable -Supce.enable -Sqrcode.binary '" +
                                path.string() + "' 2>/dev/null";
    std::string output;
    if (const std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), pclose);
        pipe) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) {
            output.append(buffer, got);
        }
    }
    std::filesystem::remove(path);
    return output;
}

struct GreyPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

GreyPicture ReadGrey(const std::vector<std::uint8_t>& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) return {};
    image.format = PNG_FORMAT_GRAY;
    GreyPicture picture{static_cast<int>(image.width), static_cast<int>(image.height),
                        std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr) == 0) return {};
    return picture;
}

// The texts of the PDF417 symbols ZXing finds in the picture.
std::vector<std::string> Pdf417Read(const GreyPicture& picture) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::PDF417);
    std::vector<std::string> texts;
    const ZXing::ImageView view(picture.pixels.data(), picture.width, picture.height,
                                ZXing::ImageFormat::Lum);
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        texts.emplace_back(result.bytes().begin(), result.bytes().end());
    }
    return texts;
}

// White paper either side of the printed dots (pure black), within the print line.
struct Gaps {
    int left = 0;
    int right = 0;
};

Gaps GapsOfPrint(const GreyPicture& picture, const picture::PaperSize& paper) {
    int first = picture.width;
    int last = -1;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (picture.pixels[static_cast<std::size_t>(y) * picture.width + x] != 0) continue;
            first = std::min(first, x);
            last = std::max(last, x);
        }
    }
    const int lineLeft = (paper.paperDots - paper.printDots) / 2;
    return {first - lineLeft, lineLeft + paper.printDots - 1 - last};
}

// Drawn symbols carry their light margins as white dots: up to 10 modules of 3 dots.
constexpr int MostMarginDots = 30;

class SymbolPictureTest : public ::testing::TestWithParam<SymbolCase> {};

TEST_P(SymbolPictureTest, PrintedSymbolReadsBackAsItsData) {
    const SymbolCase& row = GetParam();
    const std::string job = JobOf(row);
    const bool hasOwnCommand =
        job.find("\x1d(k") != std::string::npos || job.find("\x1dk") != std::string::npos;
    EXPECT_EQ(hasOwnCommand, row.native);
    for (const char second : {'\x04', '\x05', '\x14'}) {
        EXPECT_EQ(job.find("\x10"s + second), std::string::npos) << "a real-time command";
    }
    const picture::PictureFile drawn = Draw(job, row.profile);
    ASSERT_FALSE(drawn.png.empty());
    const GreyPicture grey = ReadGrey(drawn.png);
    if (row.kind == Kind::Pdf417) {
        EXPECT_EQ(Pdf417Read(grey), std::vector<std::string>{row.read});
    } else {
        EXPECT_EQ(ZbarRead(drawn.png), row.read + "\n");
    }
    const Gaps gaps = GapsOfPrint(grey, PaperOf(row.profile));
    switch (row.alignment) {
        case Left:
            EXPECT_LE(gaps.left, MostMarginDots);
            EXPECT_GT(gaps.right, gaps.left);
            break;
        case Centre:
            EXPECT_LE(std::abs(gaps.left - gaps.right), 1);
            break;
        default:
            EXPECT_LE(gaps.right, MostMarginDots);
            EXPECT_GT(gaps.left, gaps.right);
    }
}

INSTANTIATE_TEST_SUITE_P(Symbols, SymbolPictureTest, ::testing::ValuesIn(SymbolCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mox::receipt::test
