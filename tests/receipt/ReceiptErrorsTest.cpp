// Bad input: each call gives its named code, leaves the job as it was and says why in words.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include <vector>

#include "tests/receipt/ReceiptByteCases.h"
#include "tests/receipt/ReceiptTestSupport.h"

namespace mox::receipt::test {
namespace {

const std::string GenericStart{"\x1b@\x1bt\x00", 5};
// Two columns of 10 with one character between them make a table 21 wide. The columns alone are
// accepted; the row that prints them at double width on narrow paper is what fails.
const uint32_t TwoWidths[] = {10, 10};
// Serves the one-column and bad-width rows too, so that the alignments are in order there and the
// refusal can come only from the width or the count.
const int32_t TwoAlignments[] = {MOX_RECEIPT_ALIGN_LEFT, MOX_RECEIPT_ALIGN_RIGHT};
// Good cells for rows where the fault lies elsewhere: no columns set yet, or a table wider than
// the line.
const char* TwoCells[] = {"a", "b"};
// The first cell is good and the second holds a byte that UTF-8 never uses. A call that wrote
// cells as it checked them would leave the "a" in the job, so this catches a check that comes too
// late.
const char* BadSecondCell[] = {"a", "\xff"};
// Each width is valid by itself, and the array really has 17 entries, so only the count can be
// refused and a call that reads all the entries stays inside the array.
const uint32_t SeventeenWidths[17] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
// Filled with zeros, a value the calls accept, and as long as the widths beside it.
const int32_t SeventeenAlignments[17] = {};
// The fault sits in the second entry to show that the check goes past the first. The message
// counts columns from one, hence "column 2".
const uint32_t SecondWidthZero[] = {4, 0};
// Refused when the columns are set, before the current character size matters. A table that is
// merely too wide for the present line is refused later, when a row is added.
const uint32_t WiderThanAnyLine[] = {65};
// A valid 0 comes first, so the refusal has to come from the second entry.
const int32_t SecondAlignmentSeven[] = {0, 7};
// A high surrogate must be followed by a low one from 0xDC00 to 0xDFFF; here an 'a' follows. The 0
// ends the text.
const MoxWideChar UnpairedHigh[] = {0xD800, 'a', 0};
// The opposite fault: a low surrogate with no high one before it. It stands last, so the check has
// to run to the end of the text.
const MoxWideChar LoneLow[] = {'a', 0xDC00, 0};
// A whole, valid grey PNG of 9000 x 1 pixels: one side past the most a picture may have.
const std::string WidePng =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x23\x28\x00\x00"
    "\x00\x01\x08\x00\x00\x00\x00\x96\x48\x5a\x99\x00\x00\x00\x1f\x49\x44\x41\x54\x78\xda"
    "\xed\xc1\x01\x01\x00\x00\x00\x82\x20\xff\xaf\x6e\x48\x40\x01\x00\x00\x00\x00\x00\x00"
    "\x00\xc0\x81\x01\x23\x29\x00\x01\xa7\x64\x2f\x66\x00\x00\x00\x00\x49\x45\x4e\x44\xae"
    "\x42\x60\x82"s;
// Grey rows enough for the largest picture the calls take, and one pixel more.
const std::vector<uint8_t> ManyPixels(8193 * 2, 128);
// The table's lambdas capture nothing and reach the pixels through this name. It must stay below
// ManyPixels, since objects in one source file are initialised in order. The rows with 8193 pixels
// on one side describe 8193 bytes, and the buffer holds 16386, so even a call that read before
// checking would stay inside it.
const uint8_t* Pixels = ManyPixels.data();
// A picture of the fixtures, as its bytes.
std::string Fixture(const char* name) {
    // The folder macro has to be a string literal, because it is joined to "/" at compile time.
    // Binary mode keeps the picture's bytes unchanged on Windows, where text mode would alter line
    // ends. A file that does not open gives an empty string, not an error here.
    std::ifstream file(std::string(MOX_IMAGE_FIXTURES_DIR "/") + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
// A JPEG cut short: a file that stopped coming, half of it there.
const std::string HalfAJpeg = [] {
    // Keeping the first half keeps the JPEG signature, so the bytes are still taken for a JPEG and
    // fail in decoding. Without that start the answer would be "neither PNG nor JPEG", which is
    // another row's case.
    const std::string whole = Fixture("halves.jpg");
    return whole.substr(0, whole.size() / 2);
}();
// A JPEG whose scan holds a marker halfway: data damaged on the way, which a viewer shows
// anyway and a printer should not print.
const std::string DamagedJpeg = [] {
    // Works on a copy of the picture that decodes well, so the two bytes changed below are the
    // only damage.
    std::string bytes = Fixture("halves.jpg");
    // FF DA is the JPEG start-of-scan marker. Compressed scan data follow an FF byte with 00, so
    // the pair cannot turn up inside them by chance, and searching from the back finds the last
    // scan. The fixture must hold this marker for the position below to mean anything.
    const std::size_t scan = bytes.rfind("\xff\xda");
    // Halfway between the marker and the end of the file: with the scan at 600 in 1000 bytes, the
    // position is (600 + 1000) / 2 = 800. Two bytes are overwritten with FF D3, a restart marker,
    // so the length stays the same and the head and the end of the file stay whole. Only the
    // inside of the scan is wrong, unlike in the pictures cut short.
    bytes.replace((scan + bytes.size()) / 2, 2, "\xff\xd3");
    return bytes;
}();
// Hands a whole picture file to the call from memory, with 0 for the argument between size and
// dithering. Dithering has a default because just one row using this helper needs a bad one. A
// plain literal turned into the string parameter ends at its first zero byte, so picture bytes
// with zeros in them have to arrive as a std::string built with its length.
int32_t AddBytes(MoxReceipt* receipt, const std::string& bytes, int32_t dithering = 0) {
    // The length goes along because picture bytes hold zeros and cannot end at one. The call takes
    // 32 bits, hence the cast from size_t; the pictures here are far below that limit.
    return MoxReceiptAddImageData(receipt, bytes.data(), static_cast<uint32_t>(bytes.size()), 0,
                                  dithering);
}

// One row of the table: a printer, a call that must fail on it, and the answer expected. The test
// makes the builder and compares the job, so a row holds only what differs from case to case.
struct BadCall {
    // Becomes the last part of the test's name, where GoogleTest takes only letters, digits and
    // underscores and refuses duplicates. A new row therefore needs a name of its own without
    // spaces or hyphens.
    const char* name;
    // Null leaves the choice to the default, whose paper is 512 dots wide by the QR row that asks
    // for 708. A row names a profile when the fault depends on the printer, such as paper of 384
    // dots or a missing cutter, drawer or font.
    const char* profile;
    // A plain function pointer, so the lambda stored here can capture nothing. This is why the
    // arrays and pictures the rows use stand at namespace scope. What it returns is the result
    // under test.
    int32_t (*call)(MoxReceipt*);
    // Near neighbours get different codes, so pick with care. 1274 bytes at level H are more than
    // any QR symbol holds and give the too-long code; 1273 bytes fit a symbol, but at 4 dots a
    // module it is 708 dots wide and gives the bad-size code.
    int32_t expected;
    // Words the error must hold.
    const char* words;
};

// Wraps the body in a lambda whose builder is named r. The body brings its own semicolons, which
// is why the next argument often starts with a comma on a new line. Commas inside parentheses are
// harmless, but one outside them, as in "int a = 0, b = 0;", would split the body into two macro
// arguments. The return type is spelled out, so each body must end by returning the code to test.
#define MOX_BAD(name, profile, body, code, words)                         \
    BadCall {                                                             \
        name, profile, [](MoxReceipt* r) -> int32_t { body }, code, words \
    }

// Each row runs on a fresh builder, so rows may stand in any order and setup in one cannot reach
// another. Setup calls inside a body come after the first copy of the job is taken, so settings
// such as columns or size must add no bytes until something is printed. The NoImageProfile rows
// also fix an order of checks: at 2 dots a module the barcode is 154 dots on paper of 100 and the
// width is reported, while at 1 dot it is 77, fits, and the lacking command is reported.
const BadCall BadCalls[] = {
    MOX_BAD("WidthZero", nullptr, return MoxReceiptSetSize(r, 0, 1);
            , MOX_RECEIPT_BAD_SIZE, "width 0"),
    MOX_BAD("WidthNine", nullptr, return MoxReceiptSetSize(r, 9, 1);
            , MOX_RECEIPT_BAD_SIZE, "1 to 8"),
    MOX_BAD("HeightZero", nullptr, return MoxReceiptSetSize(r, 1, 0);
            , MOX_RECEIPT_BAD_SIZE, "height 0"),
    MOX_BAD("HeightNine", nullptr, return MoxReceiptSetSize(r, 8, 9);
            , MOX_RECEIPT_BAD_SIZE, "height 9"),
    MOX_BAD("UnknownStyleBit", nullptr, return MoxReceiptSetStyle(r, MOX_RECEIPT_BOLD | 0x40);
            , MOX_RECEIPT_BAD_VALUE, "64"),
    MOX_BAD("AlignmentThree", nullptr, return MoxReceiptSetAlignment(r, 3);
            , MOX_RECEIPT_BAD_VALUE, "alignment 3"),
    MOX_BAD("AlignmentNegative", nullptr, return MoxReceiptSetAlignment(r, -1);
            , MOX_RECEIPT_BAD_VALUE, "alignment -1"),
    MOX_BAD("NullText", nullptr, return MoxReceiptAddText(r, nullptr);
            , MOX_RECEIPT_NULL_ARGUMENT, "null"),
    MOX_BAD("NullWideText", nullptr, return MoxReceiptAddTextW(r, nullptr);
            , MOX_RECEIPT_NULL_ARGUMENT, "null"),
    MOX_BAD("StrayContinuationByte", nullptr, return MoxReceiptAddText(r, "ok \x80");
            , MOX_RECEIPT_BAD_TEXT, "not well formed"),
    MOX_BAD("OverlongUtf8", nullptr, return MoxReceiptAddText(r, "\xc0\x80");
            , MOX_RECEIPT_BAD_TEXT, "not well formed"),
    MOX_BAD("SurrogateInUtf8", nullptr, return MoxReceiptAddText(r, "\xed\xa0\x80");
            , MOX_RECEIPT_BAD_TEXT, "not well formed"),
    MOX_BAD("TruncatedUtf8", nullptr, return MoxReceiptAddText(r, "\xe2\x82");
            , MOX_RECEIPT_BAD_TEXT, "not well formed"),
    MOX_BAD("BeyondUnicodeUtf8", nullptr, return MoxReceiptAddText(r, "\xf4\x90\x80\x80");
            , MOX_RECEIPT_BAD_TEXT, "not well formed"),
    MOX_BAD("UnpairedHighSurrogate", nullptr, return MoxReceiptAddTextW(r, UnpairedHigh);
            , MOX_RECEIPT_BAD_TEXT, "not well formed"),
    MOX_BAD("LoneLowSurrogate", nullptr, return MoxReceiptAddTextW(r, LoneLow);
            , MOX_RECEIPT_BAD_TEXT, "not well formed"),
    MOX_BAD("NoColumns", nullptr, return MoxReceiptSetColumns(r, 0, TwoWidths, TwoAlignments);
            , MOX_RECEIPT_BAD_SIZE, "0 columns"),
    MOX_BAD("SeventeenColumns", nullptr,
            return MoxReceiptSetColumns(r, 17, SeventeenWidths, SeventeenAlignments);
            , MOX_RECEIPT_BAD_SIZE, "17 columns"),
    MOX_BAD("ColumnWidthZero", nullptr,
            return MoxReceiptSetColumns(r, 2, SecondWidthZero, TwoAlignments);
            , MOX_RECEIPT_BAD_SIZE, "column 2"),
    MOX_BAD("ColumnWiderThanAnyLine", nullptr,
            return MoxReceiptSetColumns(r, 1, WiderThanAnyLine, TwoAlignments);
            , MOX_RECEIPT_BAD_SIZE, "width 65"),
    MOX_BAD("ColumnAlignment", nullptr,
            return MoxReceiptSetColumns(r, 2, TwoWidths, SecondAlignmentSeven);
            , MOX_RECEIPT_BAD_VALUE, "alignment 7"),
    MOX_BAD("NullWidths", nullptr, return MoxReceiptSetColumns(r, 2, nullptr, TwoAlignments);
            , MOX_RECEIPT_NULL_ARGUMENT, "null"),
    MOX_BAD("RowBeforeColumns", nullptr, return MoxReceiptAddRow(r, TwoCells);
            , MOX_RECEIPT_NO_COLUMNS, "no table columns"),
    MOX_BAD("NullCells", nullptr, MoxReceiptSetColumns(r, 2, TwoWidths, TwoAlignments);
            return MoxReceiptAddRow(r, nullptr);, MOX_RECEIPT_NULL_ARGUMENT, "null"),
    // 21 characters of table; at double width a line of font A holds 16.
    MOX_BAD("TableWiderThanLine", NarrowProfile,
            MoxReceiptSetColumns(r, 2, TwoWidths, TwoAlignments);
            MoxReceiptSetSize(r, 2, 1); return MoxReceiptAddRow(r, TwoCells);
            , MOX_RECEIPT_BAD_SIZE, "holds 16"),
    MOX_BAD("BadCellText", nullptr, MoxReceiptSetColumns(r, 2, TwoWidths, TwoAlignments);
            return MoxReceiptAddRow(r, BadSecondCell);, MOX_RECEIPT_BAD_TEXT, "not well formed"),
    MOX_BAD("RuleKindZero", nullptr, return MoxReceiptAddRule(r, 0);
            , MOX_RECEIPT_BAD_VALUE, "rule kind 0"),
    MOX_BAD("RuleKindThree", nullptr, return MoxReceiptAddRule(r, 3);
            , MOX_RECEIPT_BAD_VALUE, "rule kind 3"),
    MOX_BAD("FeedZero", nullptr, return MoxReceiptFeed(r, 0);, MOX_RECEIPT_BAD_SIZE, "0 lines"),
    MOX_BAD("Feed256", nullptr, return MoxReceiptFeed(r, 256);, MOX_RECEIPT_BAD_SIZE, "256 lines"),
    MOX_BAD("CutMode", nullptr, return MoxReceiptCut(r, 2);, MOX_RECEIPT_BAD_VALUE, "cut mode 2"),
    MOX_BAD("DrawerPin", nullptr, return MoxReceiptOpenDrawer(r, 3, 100, 100);
            , MOX_RECEIPT_BAD_VALUE, "pin 3"),
    MOX_BAD("DrawerPulseTooShort", nullptr, return MoxReceiptOpenDrawer(r, 2, 0, 100);
            , MOX_RECEIPT_BAD_SIZE, "2 to 510"),
    MOX_BAD("DrawerPauseTooLong", nullptr, return MoxReceiptOpenDrawer(r, 5, 100, 512);
            , MOX_RECEIPT_BAD_SIZE, "512 ms off"),
    MOX_BAD("NoDrawerConnector", "AF-240", return MoxReceiptOpenDrawer(r, 2, 100, 100);
            , MOX_RECEIPT_NOT_SUPPORTED, "AF-240 has no drawer on pin 2"),
    MOX_BAD("NoCutter", NarrowProfile, return MoxReceiptCut(r, MOX_RECEIPT_CUT_PARTIAL);
            , MOX_RECEIPT_NOT_SUPPORTED, "has no partial cut"),
    MOX_BAD("NoFontB", "ZJ-5870", return MoxReceiptSetStyle(r, MOX_RECEIPT_FONT_B);
            , MOX_RECEIPT_NOT_SUPPORTED, "ZJ-5870 has no font B"),
    MOX_BAD("QrModuleZero", nullptr, return MoxReceiptAddQrCode(r, "x", 0, MOX_RECEIPT_QR_LEVEL_L);
            , MOX_RECEIPT_BAD_SIZE, "module of 0"),
    MOX_BAD("QrModuleSeventeen", nullptr,
            return MoxReceiptAddQrCode(r, "x", 17, MOX_RECEIPT_QR_LEVEL_L);
            , MOX_RECEIPT_BAD_SIZE, "1 to 16"),
    MOX_BAD("QrLevelFour", nullptr, return MoxReceiptAddQrCode(r, "x", 4, 4);
            , MOX_RECEIPT_BAD_VALUE, "level 4"),
    MOX_BAD("QrLevelNegative", NarrowProfile, return MoxReceiptAddQrCode(r, "x", 4, -1);
            , MOX_RECEIPT_BAD_VALUE, "level -1"),
    MOX_BAD("QrNullData", nullptr, return MoxReceiptAddQrCode(r, nullptr, 4, 0);
            , MOX_RECEIPT_NULL_ARGUMENT, "null"),
    MOX_BAD("QrBadUtf8", nullptr, return MoxReceiptAddQrCode(r, "caf\xc3", 4, 0);
            , MOX_RECEIPT_BAD_TEXT, "not well formed"),
    MOX_BAD("QrEmpty", NarrowProfile, return MoxReceiptAddQrCode(r, "", 4, 0);
            , MOX_RECEIPT_BAD_DATA, "needs data"),
    // Level H holds 1273 bytes in the largest symbol: one more is too long, printed or drawn.
    MOX_BAD(
        "QrTooLongNative", nullptr,
        return MoxReceiptAddQrCode(r, std::string(1274, 'x').c_str(), 1, MOX_RECEIPT_QR_LEVEL_H);
        , MOX_RECEIPT_TOO_LONG, "1274 bytes are more than a QR code holds at error level H"),
    MOX_BAD(
        "QrTooLongDrawn", NarrowProfile,
        return MoxReceiptAddQrCode(r, std::string(1274, 'x').c_str(), 1, MOX_RECEIPT_QR_LEVEL_H);
        , MOX_RECEIPT_TOO_LONG, "error level H"),
    // The largest symbol is 177 modules: 708 dots at 4 a module, wider than 512.
    MOX_BAD(
        "QrWiderThanPaper", nullptr,
        return MoxReceiptAddQrCode(r, std::string(1273, 'x').c_str(), 4, MOX_RECEIPT_QR_LEVEL_H);
        , MOX_RECEIPT_BAD_SIZE, "708 dots wide; the paper takes 512"),
    MOX_BAD("QrDrawnWiderThanPaper", NarrowProfile,
            return MoxReceiptAddQrCode(r, std::string(300, 'x').c_str(), 8, MOX_RECEIPT_QR_LEVEL_L);
            , MOX_RECEIPT_BAD_SIZE, "the paper takes 384"),
    MOX_BAD("Pdf417ModuleOne", nullptr, return MoxReceiptAddPdf417(r, "x", 1, 2);
            , MOX_RECEIPT_BAD_SIZE, "2 to 8"),
    MOX_BAD("Pdf417ModuleNine", NarrowProfile, return MoxReceiptAddPdf417(r, "x", 9, 2);
            , MOX_RECEIPT_BAD_SIZE, "module of 9"),
    MOX_BAD("Pdf417LevelNine", nullptr, return MoxReceiptAddPdf417(r, "x", 3, 9);
            , MOX_RECEIPT_BAD_VALUE, "level 9"),
    MOX_BAD("Pdf417NullData", nullptr, return MoxReceiptAddPdf417(r, nullptr, 3, 2);
            , MOX_RECEIPT_NULL_ARGUMENT, "null"),
    MOX_BAD("Pdf417Empty", nullptr, return MoxReceiptAddPdf417(r, "", 3, 2);
            , MOX_RECEIPT_BAD_DATA, "needs data"),
    MOX_BAD("Pdf417TooLongNative", nullptr,
            return MoxReceiptAddPdf417(r, std::string(3000, 'x').c_str(), 2, 0);
            , MOX_RECEIPT_TOO_LONG,
            "3000 bytes are more than a PDF417 symbol holds at error level 0"),
    MOX_BAD("Pdf417TooLongDrawn", NarrowProfile,
            return MoxReceiptAddPdf417(r, std::string(3000, 'x').c_str(), 2, 0);
            , MOX_RECEIPT_TOO_LONG, "more than a PDF417 symbol holds"),
    // 7 columns fit 384 dots at 2 a module: 90 rows of them hold too few codewords.
    MOX_BAD("Pdf417TooLongForColumnsOfPaper", NarrowProfile,
            return MoxReceiptAddPdf417(r, std::string(1500, 'x').c_str(), 2, 0);
            , MOX_RECEIPT_TOO_LONG, "1500 bytes are more than a PDF417 symbol of 7 columns"),
    MOX_BAD("QrWithoutQrNorImageCommands", NoImageProfile,
            return MoxReceiptAddQrCode(r, "1", 1, MOX_RECEIPT_QR_LEVEL_L);
            , MOX_RECEIPT_NOT_SUPPORTED, "has no command for the QR code nor for images"),
    // The narrowest PDF417 symbol is 90 modules with its margin: 180 dots at 2 a module.
    MOX_BAD("Pdf417NarrowestWiderThanPaper", NoImageProfile,
            return MoxReceiptAddPdf417(r, "1", 2, 0);
            , MOX_RECEIPT_BAD_SIZE, "modules 2 dots wide does not fit the paper's 100 dots"),
    // Its digits above must not be left in the job either.
    MOX_BAD("DrawnBarcodeWithoutImageCommands", NoImageProfile,
            return MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_CODE128, "1604", 1, 80,
                                        MOX_RECEIPT_DIGITS_BOTH);
            , MOX_RECEIPT_NOT_SUPPORTED, "has no command for the barcode nor for images"),
    // 57 modules and 20 of margin at 2 dots: 154 dots.
    MOX_BAD("DrawnBarcodeWiderThanPaper", NoImageProfile,
            return MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_CODE128, "1604", 2, 80,
                                        MOX_RECEIPT_DIGITS_BOTH);
            , MOX_RECEIPT_BAD_SIZE, "the barcode is 154 dots wide; the paper takes 100"),
    MOX_BAD("BarcodeTypeNine", nullptr, return MoxReceiptAddBarcode(r, 9, "1", 2, 80, 0);
            , MOX_RECEIPT_BAD_VALUE, "type 9"),
    MOX_BAD("BarcodeModuleZero", nullptr,
            return MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_CODE39, "A", 0, 80, 0);
            , MOX_RECEIPT_BAD_SIZE, "module of 0"),
    MOX_BAD("BarcodeModuleSeven", nullptr,
            return MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_CODE39, "A", 7, 80, 0);
            , MOX_RECEIPT_BAD_SIZE, "1 to 6"),
    MOX_BAD("BarcodeHeightZero", nullptr,
            return MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_CODE39, "A", 2, 0, 0);
            , MOX_RECEIPT_BAD_SIZE, "height of 0"),
    MOX_BAD("BarcodeHeight256", nullptr,
            return MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_CODE39, "A", 2, 256, 0);
            , MOX_RECEIPT_BAD_SIZE, "1 to 255"),
    MOX_BAD("BarcodeDigitsFour", nullptr,
            return MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_CODE39, "A", 2, 80, 4);
            , MOX_RECEIPT_BAD_VALUE, "digits position 4"),
    MOX_BAD("BarcodeNullData", nullptr,
            return MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_CODE39, nullptr, 2, 80, 0);
            , MOX_RECEIPT_NULL_ARGUMENT, "null"),
    MOX_BAD("BarcodeEmpty", nullptr,
            return MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_CODE128, "", 2, 80, 0);
            , MOX_RECEIPT_BAD_DATA, "CODE128: no data"),
    MOX_BAD("UpcAWrongCheckDigit", nullptr,
            return MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_UPC_A, "036000291453", 2, 80, 0);
            , MOX_RECEIPT_BAD_DATA, "UPC-A: the check digit of 03600029145 is 2, not 3"),
    MOX_BAD("UpcATenDigits", nullptr,
            return MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_UPC_A, "0360002914", 2, 80, 0);
            , MOX_RECEIPT_BAD_DATA, "takes 11 digits, or 12 with the check digit"),
    MOX_BAD("UpcENumberSystemTwo", nullptr,
            return MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_UPC_E, "2425261", 2, 80, 0);
            , MOX_RECEIPT_BAD_DATA, "number system"),
    MOX_BAD("UpcEWrongCheckDigit", nullptr,
            return MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_UPC_E, "04252615", 2, 80, 0);
            , MOX_RECEIPT_BAD_DATA, "the check digit of 0425261 is 4, not 5"),
    MOX_BAD("Ean13Letter", nullptr,
            return MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_EAN13, "59012341234A", 2, 80, 0);
            , MOX_RECEIPT_BAD_DATA, "EAN13: takes 12 digits"),
    MOX_BAD("Ean8WrongCheckDigit", nullptr,
            return MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_EAN8, "96385070", 2, 80, 0);
            , MOX_RECEIPT_BAD_DATA, "is 4, not 0"),
    MOX_BAD("Code39LowerCase", nullptr,
            return MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_CODE39, "AB-c", 2, 80, 0);
            , MOX_RECEIPT_BAD_DATA, "CODE39: the character at 4 cannot be encoded"),
    MOX_BAD("ItfOddDigits", nullptr,
            return MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_ITF, "12345", 2, 80, 0);
            , MOX_RECEIPT_BAD_DATA, "even number of digits; put a 0 in front: 012345"),
    MOX_BAD("ItfLetter", nullptr,
            return MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_ITF, "12A4", 2, 80, 0);
            , MOX_RECEIPT_BAD_DATA, "the character at 3"),
    MOX_BAD("CodabarWithoutEnds", nullptr,
            return MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_CODABAR, "40156", 2, 80, 0);
            , MOX_RECEIPT_BAD_DATA, "starts and ends with A, B, C or D"),
    MOX_BAD("CodabarLetterInside", nullptr,
            return MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_CODABAR, "A40X56B", 2, 80, 0);
            , MOX_RECEIPT_BAD_DATA, "the character at 4"),
    MOX_BAD("Code93NotAscii", nullptr,
            return MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_CODE93, "caf\xc3\xa9", 2, 80, 0);
            , MOX_RECEIPT_BAD_DATA, "CODE93: the character at 4 is not ASCII"),
    MOX_BAD("Code128NotAscii", nullptr,
            return MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_CODE128, "\xe2\x82\xac", 2, 80, 0);
            , MOX_RECEIPT_BAD_DATA, "not ASCII"),
    MOX_BAD("Code128TooLong", nullptr,
            return MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_CODE128,
                                        std::string(254, 'a').c_str(), 2, 80, 0);
            , MOX_RECEIPT_TOO_LONG, "take 256 bytes; a barcode takes at most 255"),
    MOX_BAD("NullRawBytes", nullptr, return MoxReceiptAddRaw(r, nullptr, 3);
            , MOX_RECEIPT_NULL_ARGUMENT, "null"),
    MOX_BAD("ImageFileMissing", nullptr,
            return MoxReceiptAddImageFile(r, "/no/such/folder/logo.png", 0, 0);
            , MOX_RECEIPT_NO_FILE, "/no/such/folder/logo.png: no such file"),
    MOX_BAD("ImageFileIsAFolder", nullptr, return MoxReceiptAddImageFile(r, "/", 0, 0);
            , MOX_RECEIPT_NO_FILE, "folder"),
    MOX_BAD("ImageFileNoPicture", nullptr, return MoxReceiptAddImageFile(r, __FILE__, 0, 0);
            , MOX_RECEIPT_BAD_IMAGE, "neither PNG nor JPEG"),
    MOX_BAD("ImageFileNullPath", nullptr, return MoxReceiptAddImageFile(r, nullptr, 0, 0);
            , MOX_RECEIPT_NULL_ARGUMENT, "path is null"),
    MOX_BAD("ImageDataGarbage", nullptr, return AddBytes(r, "GIF89a and more");
            , MOX_RECEIPT_BAD_IMAGE, "neither PNG nor JPEG"),
    MOX_BAD("ImageDataEmpty", nullptr, return AddBytes(r, "");
            , MOX_RECEIPT_BAD_IMAGE, "neither PNG nor JPEG"),
    MOX_BAD("ImageDataCutShortPng", nullptr, return AddBytes(r, TinyPng.substr(0, 50));
            , MOX_RECEIPT_BAD_IMAGE, "PNG data do not decode"),
    MOX_BAD("ImageDataJpegHeadOnly", nullptr, return AddBytes(r, "\xff\xd8\xff\xe0\x00\x10JFIF");
            , MOX_RECEIPT_BAD_IMAGE, "JPEG data do not decode"),
    MOX_BAD("ImageDataJpegCutShort", nullptr, return AddBytes(r, HalfAJpeg);
            , MOX_RECEIPT_BAD_IMAGE, "JPEG data do not decode"),
    MOX_BAD("ImageDataJpegCutBeforeItsEnd", nullptr,
            return AddBytes(r, Fixture("halves.jpg").substr(0, Fixture("halves.jpg").size() - 2));
            , MOX_RECEIPT_BAD_IMAGE, "JPEG data do not decode"),
    MOX_BAD("ImageDataJpegDamaged", nullptr, return AddBytes(r, DamagedJpeg);
            , MOX_RECEIPT_BAD_IMAGE, "JPEG data do not decode"),
    // 18 KB of a white picture of 8192 x 8192 pixels: 320 MiB to decode.
    MOX_BAD("ImageDataOverTheMemoryBudget", nullptr, return AddBytes(r, Fixture("white-8192.png"));
            , MOX_RECEIPT_BAD_SIZE, "8192 x 8192 pixels, 320 MiB to decode; at most 128 MiB"),
    MOX_BAD("ImageFileOverTheMemoryBudget", nullptr,
            return MoxReceiptAddImageFile(r, MOX_IMAGE_FIXTURES_DIR "/white-8192.png", 0, 0);
            , MOX_RECEIPT_BAD_SIZE, "8192 x 8192 pixels"),
    MOX_BAD("ImageDataTooWide", nullptr, return AddBytes(r, WidePng);
            , MOX_RECEIPT_BAD_SIZE, "9000 x 1 pixels"),
    MOX_BAD("ImageDataNull", nullptr, return MoxReceiptAddImageData(r, nullptr, 10, 0, 0);
            , MOX_RECEIPT_NULL_ARGUMENT, "bytes are null"),
    MOX_BAD("ImageDitheringFour", nullptr, return AddBytes(r, TinyPng, 4);
            , MOX_RECEIPT_BAD_VALUE, "dithering 4"),
    MOX_BAD("ImageDitheringNegative", nullptr,
            return MoxReceiptAddImageGrey(r, Pixels, 1, 1, 1, 0, -1);
            , MOX_RECEIPT_BAD_VALUE, "dithering -1"),
    MOX_BAD("ImageGreyTooWide", nullptr,
            return MoxReceiptAddImageGrey(r, Pixels, 8193, 1, 8193, 0, 0);
            , MOX_RECEIPT_BAD_SIZE, "8193 x 1 pixels"),
    MOX_BAD("ImageGreyTooTall", nullptr, return MoxReceiptAddImageGrey(r, Pixels, 1, 8193, 1, 0, 0);
            , MOX_RECEIPT_BAD_SIZE, "1 x 8193 pixels"),
    MOX_BAD("ImageGreyNoWidth", nullptr, return MoxReceiptAddImageGrey(r, Pixels, 0, 1, 1, 0, 0);
            , MOX_RECEIPT_BAD_SIZE, "0 x 1 pixels"),
    MOX_BAD("ImageGreyStrideShort", nullptr,
            return MoxReceiptAddImageGrey(r, Pixels, 10, 2, 9, 0, 0);
            , MOX_RECEIPT_BAD_SIZE, "stride of 9"),
    // 8192 rows at two dots across would print 16384 rows.
    MOX_BAD("ImageGreyEnlargedTooTall", nullptr,
            return MoxReceiptAddImageGrey(r, Pixels, 1, 8192, 1, 2, 0);
            , MOX_RECEIPT_BAD_SIZE, "16384 dots tall"),
    MOX_BAD("ImageGreyNull", nullptr, return MoxReceiptAddImageGrey(r, nullptr, 1, 1, 1, 0, 0);
            , MOX_RECEIPT_NULL_ARGUMENT, "pixels are null"),
    MOX_BAD("NullSize", nullptr, char buffer[16]; return MoxReceiptGetBytes(r, buffer, 16, nullptr);
            , MOX_RECEIPT_NULL_ARGUMENT, "size is null"),
    MOX_BAD("BufferTooSmall", nullptr, char buffer[] = "keep"; uint32_t size = 0;
            const int32_t result = MoxReceiptGetBytes(r, buffer, 4, &size); EXPECT_EQ(size, 5u);
            EXPECT_EQ(std::memcmp(buffer, "keep", 4), 0); return result;
            , MOX_RECEIPT_BUFFER_TOO_SMALL, "holds 4"),
    MOX_BAD("KindZero", nullptr, return MoxReceiptPrint(r, 0, 1);, MOX_RECEIPT_BAD_KIND, "kind 0"),
    MOX_BAD("KindFive", nullptr, return MoxReceiptPrint(r, 5, 1);, MOX_RECEIPT_BAD_KIND, "kind 5"),
    MOX_BAD("NoSuchNetworkPort", nullptr, return MoxReceiptPrint(r, MOX_KIND_NET, 60000);
            , MOX_RECEIPT_PORT_FAILED, "0 of 5 bytes were sent; then WriteToNetPort returned -2"),
    MOX_BAD("NoSuchSerialPort", nullptr, return MoxReceiptPrint(r, MOX_KIND_COM, 60000);
            , MOX_RECEIPT_PORT_FAILED, "WriteCom returned 0"),
    MOX_BAD("NoSuchParallelPort", nullptr, return MoxReceiptPrint(r, MOX_KIND_LPT, 60000);
            , MOX_RECEIPT_PORT_FAILED, "WriteLpt returned 0"),
    MOX_BAD("NoSuchUsbPort", nullptr, return MoxReceiptPrint(r, MOX_KIND_USB, 60000);
            , MOX_RECEIPT_PORT_FAILED, "WriteUsb returned -1"),
};

#undef MOX_BAD

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadCall.
// Without it a failing row would be shown as the raw bytes of the struct instead of its name.
void PrintTo(const BadCall& row, std::ostream* out) {
    *out << row.name;
}

// Holds no state; it only ties the row type to the tests. The rows run in the suite
// Calls/BadInputTest, so the plain tests below, which share the name BadInputTest but not this
// class, form a separate suite.
class BadInputTest : public ::testing::TestWithParam<BadCall> {};

// Copies the job, makes the row's call, then checks the code, the words and the job in that order.
// The checks after the call are EXPECTs, so one run shows all that is wrong with a row.
TEST_P(BadInputTest, NamedCodeWordsAndTheJobUntouched) {
    const BadCall& row = GetParam();
    Builder builder(row.profile);
    // Stops here if the profile is unknown: without a builder the row would fail with the
    // null-builder code and hide the real cause.
    ASSERT_EQ(builder.CreateResult(), MOX_RECEIPT_OK);
    // Taken before the row's call and after creation, so it already holds the printer's start
    // bytes. For the default profile these are 5, the count that the buffer and network port rows
    // expect.
    const std::string before = JobBytes(builder);
    // The builder converts to the MoxReceipt pointer that the row's function takes. Rows that
    // print to a port also come through here, so a failed print has to leave the job in place as
    // well.
    EXPECT_EQ(row.call(builder), row.expected);
    // Read straight after the failing call, because a later success clears the words. Only a part
    // of the message is looked for, so its other wording may change without breaking the row.
    EXPECT_NE(std::string(MoxReceiptLastError(builder)).find(row.words), std::string::npos)
        << "words: " << MoxReceiptLastError(builder);
    // Catches a call that wrote part of its output before it found the fault, for example the
    // digits above a barcode that then cannot be drawn. Hex keeps control bytes readable when the
    // two sides differ.
    EXPECT_EQ(Hex(JobBytes(builder)), Hex(before));
}

// Gives each row a test of its own, named after it, as in
// Calls/BadInputTest.NamedCodeWordsAndTheJobUntouched/WidthZero, so that a single case can be run
// by filter.
INSTANTIATE_TEST_SUITE_P(Calls, BadInputTest, ::testing::ValuesIn(BadCalls),
                         [](const auto& info) { return std::string(info.param.name); });

// Sets a good value, then a bad one, for both size and alignment, and reads from the printed bytes
// which one stayed. The table cannot show this, since its rows compare the job without printing
// anything after the failure.
TEST(BadInputTest, FailedSettingKeepsThePreviousOne) {
    Builder builder(NarrowProfile);
    ASSERT_EQ(MoxReceiptSetSize(builder, 2, 2), MOX_RECEIPT_OK);
    // The width is valid and only the height is wrong. Had the call kept the height, the size byte
    // below would differ from 0x11.
    ASSERT_EQ(MoxReceiptSetSize(builder, 2, 9), MOX_RECEIPT_BAD_SIZE);
    ASSERT_EQ(MoxReceiptSetAlignment(builder, MOX_RECEIPT_ALIGN_RIGHT), MOX_RECEIPT_OK);
    ASSERT_EQ(MoxReceiptSetAlignment(builder, 9), MOX_RECEIPT_BAD_VALUE);
    ASSERT_EQ(MoxReceiptAddText(builder, "x"), 0);
    // The size byte holds width less one in its high half and height less one in its low half, so
    // 2 by 2 gives 0x11. Alignment 2 comes out before the size although it was set after it:
    // settings are written when text needs them, not when they are set. The literal is broken
    // before "a" because a is a hex digit and would otherwise be read as part of \x1b.
    EXPECT_EQ(JobBytes(builder), std::string("\x1b@\x1bt\x13\x1b"
                                             "a\x02\x1d!\x11x\n"));
    EXPECT_STREQ(MoxReceiptLastError(builder), "") << "a success clears the words";
}

// Covers failures of creation itself, which the table cannot hold because its rows start from a
// builder that works.
TEST(BadInputTest, UnknownProfileGivesNoBuilder) {
    // Starts as a pointer that is not null, here its own address, so that the check for null below
    // proves the call wrote to it. It is only compared, never followed.
    MoxReceipt* receipt = reinterpret_cast<MoxReceipt*>(&receipt);
    EXPECT_EQ(MoxReceiptCreate("no-such-printer", &receipt), MOX_RECEIPT_UNKNOWN_PROFILE);
    EXPECT_EQ(receipt, nullptr);
    // With no place to put the builder there is nothing to set to null, so the returned code is
    // the only answer.
    EXPECT_EQ(MoxReceiptCreate(nullptr, nullptr), MOX_RECEIPT_NULL_ARGUMENT);
}

// Every call on a null builder.
TEST(BadInputTest, NullBuilderIsNamed) {
    // These arguments are good values, so the null builder is the one thing left to refuse, and a
    // call that looked at its other arguments first would still find memory it may read.
    const uint32_t width = 1;
    const int32_t alignment = 0;
    const uint8_t pixel = 0;
    const char* cell = "a";
    // Wide text is an array of MoxWideChar ended by 0, spelled out by character so that it does
    // not depend on the width of wchar_t.
    const MoxWideChar wideCell[] = {'a', 0};
    const MoxWideChar* wideCells[] = {wideCell};
    // GetBytes below gets a null buffer of size 0 but a real place for the size, since a null
    // there has a code of its own.
    uint32_t size = 0;
    // The calls in a braced list run from first to last, and all of them have run before a result
    // is checked. A new call that takes a builder belongs here, with good values for its other
    // arguments.
    const int32_t results[] = {
        MoxReceiptDestroy(nullptr),
        MoxReceiptReset(nullptr),
        MoxReceiptSetStyle(nullptr, 0),
        MoxReceiptSetSize(nullptr, 1, 1),
        MoxReceiptSetAlignment(nullptr, 0),
        MoxReceiptAddText(nullptr, "a"),
        MoxReceiptAddTextW(nullptr, wideCell),
        MoxReceiptSetColumns(nullptr, 1, &width, &alignment),
        MoxReceiptAddRow(nullptr, &cell),
        MoxReceiptAddRowW(nullptr, wideCells),
        MoxReceiptAddRule(nullptr, MOX_RECEIPT_RULE_SINGLE),
        MoxReceiptFeed(nullptr, 1),
        MoxReceiptCut(nullptr, MOX_RECEIPT_CUT_FULL),
        MoxReceiptOpenDrawer(nullptr, 2, 100, 100),
        MoxReceiptAddRaw(nullptr, "a", 1),
        MoxReceiptAddImageFile(nullptr, "logo.png", 0, 0),
        MoxReceiptAddImageData(nullptr, "a", 1, 0, 0),
        MoxReceiptAddImageGrey(nullptr, &pixel, 1, 1, 1, 0, 0),
        MoxReceiptAddQrCode(nullptr, "a", 4, MOX_RECEIPT_QR_LEVEL_M),
        MoxReceiptAddPdf417(nullptr, "a", 3, 2),
        MoxReceiptAddBarcode(nullptr, MOX_RECEIPT_BARCODE_CODE39, "A", 2, 80, 0),
        MoxReceiptGetBytes(nullptr, nullptr, 0, &size),
        MoxReceiptPrint(nullptr, MOX_KIND_NET, 1),
    };
    // The message counts from one in the order of the list: "call 1" is MoxReceiptDestroy and
    // "call 5" is MoxReceiptSetAlignment.
    for (std::size_t i = 0; i < std::size(results); ++i) {
        EXPECT_EQ(results[i], MOX_RECEIPT_NO_BUILDER) << "call " << i + 1;
    }
    // A null builder has no place to keep an error, so asking for the last one has to answer with
    // fixed words, whatever was called before. It returns text and not a code, so it stands
    // outside the list.
    EXPECT_STREQ(MoxReceiptLastError(nullptr), "the builder is null");
}

}  // namespace
}  // namespace mox::receipt::test
