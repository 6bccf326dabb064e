#pragma once
// Builder calls and the exact bytes they make, for the generic printer (code page 858, 42 and
// 56 columns, a cutter at a distance it knows itself, drawer pins 2 and 5), for a narrow one
// (code page 858, 32 and 42 columns, no cutter), for one with code page 437 alone, for one with
// ten tables and none for Greek or Turkish, and for the virtual printer (its cutter at the print
// line). The Linux library and the Windows DLL are each held to this one table.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "MoxReceipt.h"
#include "tests/receipt/ReceiptTestSupport.h"

namespace mox::receipt::test {

using namespace std::string_literals;

struct ByteCase {
    const char* name;
    const char* profile;
    // The calls, each expected to succeed: their results (0 or more) go to results.
    void (*calls)(MoxReceipt*, std::vector<int32_t>& results);
    std::string expected;
    // What the results add up to: the characters the code table lacked.
    int32_t replaced = 0;
};

inline void PrintTo(const ByteCase& row, std::ostream* out) {
    *out << row.name;
}

inline const std::string Generic = "\x1b@\x1bt\x13"s;
inline const std::string OnlyPage437 = "\x1b@\x1bt\x00"s;

// Eight grey pixels across, three rows, 10 bytes apart: a ramp, a flat grey, and a pattern, on
// which the four ditherings all differ.
inline constexpr uint8_t GreyPixels[] = {0,   36,  73,  109, 146, 182, 219, 255, 1, 1,
                                         120, 120, 120, 120, 120, 120, 120, 120, 1, 1,
                                         200, 90,  200, 90,  200, 90,  200, 90};
inline int32_t AddGreyPixels(MoxReceipt* receipt, int32_t dithering) {
    return MoxReceiptAddImageGrey(receipt, GreyPixels, 8, 3, 10, 0, dithering);
}

// An 8 x 2 RGBA PNG: black opaque, transparent, at alpha 128 and 127, then red, green, blue and
// white; under it a row of grey 127. Plain sRGB, no gamma chunk.
inline const std::string TinyPng =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x08\x00\x00"
    "\x00\x02\x08\x06\x00\x00\x00\x65\x94\x9d\xed\x00\x00\x00\x21\x49\x44\x41\x54\x78\xda"
    "\x7d\x87\xb1\x0d\x00\x00\x08\x83\xf8\xbc\x7e\x5e\xad\xee\x42\x18\x00\x30\x47\x4d\x72"
    "\x3e\xe2\x05\x49\xfe\x6a\x42\x5f\x1f\xd5\xcd\x59\x74\x44\x00\x00\x00\x00\x49\x45\x4e"
    "\x44\xae\x42\x60\x82"s;

// One GS v 0 band of one byte a row; one ESC * line of eight columns between the line spacing
// that makes bands touch and the default's return.
inline std::string RasterRows(const std::string& rows) {
    return "\x1dv0\x00\x01\x00"s + static_cast<char>(rows.size()) + '\0' + rows;
}
inline std::string BitImageLine(const std::string& columns) {
    return "\x1b\x33\x18\x1b*\x21\x08\x00"s + columns + "\n\x1b\x32"s;
}

// A drawn symbol's GS v 0 band, from a picture of its dots ('#' black), `left` white dots before
// it and a light margin of `margin` dots round it; rows padded to whole bytes with white.
inline std::string RasterOf(const std::vector<std::string>& picture, std::size_t margin,
                            std::size_t left = 0) {
    const std::size_t width = left + margin + picture.front().size() + margin;
    const std::size_t rows = margin + picture.size() + margin;
    const std::size_t rowBytes = (width + 7) / 8;
    std::string out = "\x1dv0\x00"s + static_cast<char>(rowBytes & 0xFF) +
                      static_cast<char>(rowBytes >> 8) + static_cast<char>(rows) + '\0';
    std::string data(rowBytes * rows, '\0');
    for (std::size_t y = 0; y < picture.size(); ++y) {
        for (std::size_t x = 0; x < picture[y].size(); ++x) {
            if (picture[y][x] != '#') continue;
            const std::size_t dot = left + margin + x;
            data[(margin + y) * rowBytes + dot / 8] |= static_cast<char>(0x80 >> (dot % 8));
        }
    }
    return out + data;
}

// The QR code of "1" at level L: version 1, 21 modules across.
inline const std::vector<std::string> QrOfOne = {
    "#######..#.##.#######", "#.....#..###..#.....#", "#.###.#.##.##.#.###.#",
    "#.###.#..#.#..#.###.#", "#.###.#...#.#.#.###.#", "#.....#.....#.#.....#",
    "#######.#.#.#.#######", "........##.##........", "###.########.##...#..",
    "...#.#..#.#...#...##.", "##.#..####..#...#...#", "..##.#.#.#....#...##.",
    "..#.####....#.#.#.###", "........#.##.#.#.#.#.", "#######.#..#.###.####",
    "#.....#.#..###.###.#.", "#.###.#.#..#.###.##.#", "#.###.#..#....#...##.",
    "#.###.#.#...#...#...#", "#.....#.##....#...#..", "#######.#.#.#.#.#.#.#",
};

// CODE128 "1604" in set C: start, 16, 04, check character, stop. As GS k data, 16 04 is DLE EOT.
inline const std::string BarsOf1604 = "##.#..###..#..###.##..#..#...##..###..#..##.##...###.#.##";

// The generic printer's tables as text needs them: ESC t 0 CP437, 1 page 1 (named CP932), 2
// CP850, 13 CP857, 14 CP737, 16 CP1252, 17 CP866, 18 CP852, 19 CP858 (where the job starts), 30
// TCVN-3-1.
inline const std::string ToPage437 = "\x1bt\x00"s;
inline const std::string ToPage1 = "\x1bt\x01"s;
inline const std::string ToPage850 = "\x1bt\x02"s;
inline const std::string ToPage857 = "\x1bt\x0d"s;
inline const std::string ToPage737 = "\x1bt\x0e"s;
inline const std::string ToPage1252 = "\x1bt\x10"s;
inline const std::string ToPage866 = "\x1bt\x11"s;
inline const std::string ToPage852 = "\x1bt\x12"s;
inline const std::string ToPage858 = "\x1bt\x13"s;
inline const std::string ToTcvn31 = "\x1bt\x1e"s;

// Latin with the euro sign, Greek, Cyrillic; then Turkish, Polish and the euro again.
inline constexpr const char* EuroGreekCyrillic =
    "Caf\xc3\xa9 4,50 \xe2\x82\xac "
    "\xce\x9a\xce\xb1\xce\xbb\xce\xb7\xce\xbc\xce\xad\xcf\x81\xce\xb1 "
    "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82";
inline constexpr const char* TurkishPolish =
    "T\xc3\xbcrk\xc3\xa7"
    "e \xc4\x9f\xc4\xb1\xc5\x9f Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87 \xe2\x82\xac";
inline constexpr const char* CyrillicHouse = "\xd0\x94\xd0\xbe\xd0\xbc";

// 21 Cyrillic letters, a space and 20 Greek ones fill the generic printer's 42 columns; " x"
// goes to the next line.
inline std::string Repeated(const char* character, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += character;
    return out;
}
inline const std::string FullMixedLine =
    Repeated("\xd0\x96", 21) + " " + Repeated("\xce\xa9", 20) + " x";

#define MOX_CALLS(...) \
    []([[maybe_unused]] MoxReceipt* r, [[maybe_unused]] std::vector<int32_t>& out) { __VA_ARGS__ }
#define MOX_CALL(call) out.push_back(call)

inline const ByteCase ByteCases[] = {
    {"EmptyJobResetsAndChoosesTable", nullptr, MOX_CALLS(), Generic},
    {"EmptyJobNarrow", NarrowProfile, MOX_CALLS(), Generic},
    {"PlainLine", nullptr, MOX_CALLS(MOX_CALL(MoxReceiptAddText(r, "Hello"));),
     Generic + "Hello\n"},
    {"BoldCentred", nullptr,
     MOX_CALLS(MOX_CALL(MoxReceiptSetStyle(r, MOX_RECEIPT_BOLD));
               MOX_CALL(MoxReceiptSetAlignment(r, MOX_RECEIPT_ALIGN_CENTRE));
               MOX_CALL(MoxReceiptAddText(r, "Total"));),
     Generic + "\x1b"
               "a\x01\x1b"
               "E\x01Total\n"},
    {"EveryStyleOnThenOff", nullptr,
     MOX_CALLS(MOX_CALL(MoxReceiptSetStyle(r, MOX_RECEIPT_BOLD | MOX_RECEIPT_DOUBLE_UNDERLINE |
                                                  MOX_RECEIPT_REVERSE | MOX_RECEIPT_FONT_B |
                                                  MOX_RECEIPT_UPSIDE_DOWN));
               MOX_CALL(MoxReceiptSetSize(r, 2, 3)); MOX_CALL(MoxReceiptAddText(r, "X"));
               MOX_CALL(MoxReceiptSetStyle(r, 0)); MOX_CALL(MoxReceiptSetSize(r, 1, 1));
               MOX_CALL(MoxReceiptAddText(r, "y"));),
     Generic +
         "\x1bM\x01\x1d!\x12\x1b"
         "E\x01\x1b-\x02\x1d"
         "B\x01\x1b{\x01X\n" +
         "\x1bM\x00\x1d!\x00\x1b"
         "E\x00\x1b-\x00\x1d"
         "B\x00\x1b{\x00y\n"s},
    {"SingleUnderlineRightAligned", NarrowProfile,
     MOX_CALLS(MOX_CALL(MoxReceiptSetStyle(r, MOX_RECEIPT_UNDERLINE));
               MOX_CALL(MoxReceiptSetAlignment(r, MOX_RECEIPT_ALIGN_RIGHT));
               MOX_CALL(MoxReceiptAddText(r, "Due"));),
     Generic + "\x1b"
               "a\x02\x1b-\x01"
               "Due\n"},
    {"ModeSentOnceWhileItHolds", nullptr,
     MOX_CALLS(
         MOX_CALL(MoxReceiptSetStyle(r, MOX_RECEIPT_BOLD)); MOX_CALL(MoxReceiptAddText(r, "a"));
         MOX_CALL(MoxReceiptSetStyle(r, MOX_RECEIPT_BOLD)); MOX_CALL(MoxReceiptAddText(r, "b"));),
     Generic + "\x1b"
               "E\x01"
               "a\nb\n"},
    {"ModeUndoneBeforeAnyTextSendsNothing", nullptr,
     MOX_CALLS(MOX_CALL(MoxReceiptSetStyle(r, MOX_RECEIPT_BOLD));
               MOX_CALL(MoxReceiptSetSize(r, 4, 4)); MOX_CALL(MoxReceiptSetStyle(r, 0));
               MOX_CALL(MoxReceiptSetSize(r, 1, 1)); MOX_CALL(MoxReceiptAddText(r, "a"));),
     Generic + "a\n"},
    {"LineFeedsInTextStartLines", nullptr,
     MOX_CALLS(MOX_CALL(MoxReceiptAddText(r, "one\r\ntwo\n\nfour"));),
     Generic + "one\ntwo\n\nfour\n"},
    {"AccentsInPage437", Page437Profile,
     MOX_CALLS(MOX_CALL(MoxReceiptAddText(r, "caf\xc3\xa9 \xc2\xbd"));),
     OnlyPage437 + "caf\x82 \xab\n"},
    {"EuroLackingInPage437", Page437Profile,
     MOX_CALLS(MOX_CALL(MoxReceiptSetTextDrawing(r, 0)); MOX_CALL(MoxReceiptAddText(r,
                                                                                    "\xe2\x82\xac"
                                                                                    "5"));),
     OnlyPage437 + "?5\n", 1},
    {"EuroInPage858", NarrowProfile,
     MOX_CALLS(MOX_CALL(MoxReceiptAddText(r,
                                          "\xe2\x82\xac"
                                          "5 \xc3\x98"));),
     Generic + "\xd5"
               "5 \x9d\n"},
    {"Utf16Text", NarrowProfile,
     MOX_CALLS(MOX_CALL(MoxReceiptAddTextW(r, MOX_WIDE("Gr\u00fc\u00dfe")));),
     Generic + "Gr\x81\xe1"
               "e\n"},
    {"WrapsAtColumnsOfDoubleWidth", NarrowProfile,
     MOX_CALLS(MOX_CALL(MoxReceiptSetSize(r, 2, 1));
               MOX_CALL(MoxReceiptAddText(r, "Fresh orange juice with ice"));),
     Generic + "\x1d!\x10"
               "Fresh orange\njuice with ice\n"},
    {"SingleRuleAcrossFontA", nullptr,
     MOX_CALLS(MOX_CALL(MoxReceiptAddRule(r, MOX_RECEIPT_RULE_SINGLE));),
     Generic + std::string(42, '\xc4') + "\n"},
    {"DoubleRuleAcrossFontB", NarrowProfile,
     MOX_CALLS(MOX_CALL(MoxReceiptSetStyle(r, MOX_RECEIPT_FONT_B));
               MOX_CALL(MoxReceiptAddRule(r, MOX_RECEIPT_RULE_DOUBLE));),
     Generic + "\x1bM\x01" + std::string(42, '\xcd') + "\n"},
    {"RuleIgnoresAlignmentTextKeepsIt", nullptr,
     MOX_CALLS(MOX_CALL(MoxReceiptSetAlignment(r, MOX_RECEIPT_ALIGN_CENTRE));
               MOX_CALL(MoxReceiptAddRule(r, MOX_RECEIPT_RULE_SINGLE));
               MOX_CALL(MoxReceiptAddText(r, "x"));),
     Generic + std::string(42, '\xc4') +
         "\n\x1b"
         "a\x01x\n"},
    {"TableRowWrapsItsCell", NarrowProfile,
     MOX_CALLS(const uint32_t widths[] = {16, 3, 11};
               const int32_t aligns[] = {MOX_RECEIPT_ALIGN_LEFT, MOX_RECEIPT_ALIGN_RIGHT,
                                         MOX_RECEIPT_ALIGN_RIGHT};
               MOX_CALL(MoxReceiptSetColumns(r, 3, widths, aligns));
               const char* cells[] = {"Espresso doppio extra", "2", "7.00"};
               MOX_CALL(MoxReceiptAddRow(r, cells));),
     Generic + "Espresso doppio    2        7.00\n" + "extra                           \n"},
    {"TableRowCentredCellAndEmptyCell", nullptr,
     MOX_CALLS(const uint32_t widths[] = {10, 10, 10};
               const int32_t aligns[] = {MOX_RECEIPT_ALIGN_LEFT, MOX_RECEIPT_ALIGN_CENTRE,
                                         MOX_RECEIPT_ALIGN_RIGHT};
               MOX_CALL(MoxReceiptSetColumns(r, 3, widths, aligns));
               MOX_CALL(MoxReceiptSetAlignment(r, MOX_RECEIPT_ALIGN_RIGHT));
               const char* cells[] = {"Tea", "x2", nullptr}; MOX_CALL(MoxReceiptAddRow(r, cells));),
     Generic + "Tea            x2               \n"},
    {"FeedLines", nullptr, MOX_CALLS(MOX_CALL(MoxReceiptFeed(r, 3));),
     Generic + "\x1b"
               "d\x03"},
    {"FullCutLetsThePrinterFeedPastItsCutter", nullptr,
     MOX_CALLS(MOX_CALL(MoxReceiptCut(r, MOX_RECEIPT_CUT_FULL));), Generic + "\x1dVA\x00"s},
    {"PartialCutLetsThePrinterFeedPastItsCutter", nullptr,
     MOX_CALLS(MOX_CALL(MoxReceiptCut(r, MOX_RECEIPT_CUT_PARTIAL));), Generic + "\x1dVB\x00"s},
    {"PartialCutAtTheVirtualPrintersLine", VirtualProfile,
     MOX_CALLS(MOX_CALL(MoxReceiptCut(r, MOX_RECEIPT_CUT_PARTIAL));), Generic + "\x1dV\x01"s},
    {"DrawerPin5", nullptr, MOX_CALLS(MOX_CALL(MoxReceiptOpenDrawer(r, 5, 100, 251));),
     Generic + "\x1bp\x01\x32\x7d"},
    {"DrawerPin2", nullptr, MOX_CALLS(MOX_CALL(MoxReceiptOpenDrawer(r, 2, 2, 510));),
     Generic + "\x1bp\x00\x01\xff"s},
    {"RawBytesAsTheyAre", nullptr,
     MOX_CALLS(MOX_CALL(MoxReceiptAddRaw(r, "\x1b\x61\x02\x00z", 5));
               MOX_CALL(MoxReceiptAddText(r, "a"));),
     Generic + "\x1b\x61\x02\x00z"s + "a\n"},
    {"GreyFloydSteinbergRaster", nullptr,
     MOX_CALLS(MOX_CALL(AddGreyPixels(r, MOX_RECEIPT_DITHER_FLOYD_STEINBERG));),
     Generic + RasterRows("\xe8\xaa\x55")},
    {"GreyAtkinsonRaster", nullptr,
     MOX_CALLS(MOX_CALL(AddGreyPixels(r, MOX_RECEIPT_DITHER_ATKINSON));),
     Generic + RasterRows("\xf0\x9d\x55")},
    {"GreyOrderedRaster", nullptr,
     MOX_CALLS(MOX_CALL(AddGreyPixels(r, MOX_RECEIPT_DITHER_ORDERED));),
     Generic + RasterRows("\xd0\xaa\x55")},
    {"GreyThresholdRaster", nullptr,
     MOX_CALLS(MOX_CALL(AddGreyPixels(r, MOX_RECEIPT_DITHER_THRESHOLD));),
     Generic + RasterRows("\xf0\xff\x55")},
    {"GreyFloydSteinbergBitImage", Page437Profile,
     MOX_CALLS(MOX_CALL(AddGreyPixels(r, MOX_RECEIPT_DITHER_FLOYD_STEINBERG));),
     OnlyPage437 +
         BitImageLine("\xc0\0\0\xa0\0\0\xc0\0\0\x20\0\0\xc0\0\0\x20\0\0\x40\0\0\x20\0\0"s)},
    {"GreyAtkinsonBitImage", Page437Profile,
     MOX_CALLS(MOX_CALL(AddGreyPixels(r, MOX_RECEIPT_DITHER_ATKINSON));),
     OnlyPage437 + BitImageLine("\xc0\0\0\xa0\0\0\x80\0\0\xe0\0\0\x40\0\0\x60\0\0\0\0\0\x60\0\0"s)},
    {"GreyOrderedBitImage", Page437Profile,
     MOX_CALLS(MOX_CALL(AddGreyPixels(r, MOX_RECEIPT_DITHER_ORDERED));),
     OnlyPage437 +
         BitImageLine("\xc0\0\0\xa0\0\0\x40\0\0\xa0\0\0\x40\0\0\x20\0\0\x40\0\0\x20\0\0"s)},
    {"GreyThresholdBitImage", Page437Profile,
     MOX_CALLS(MOX_CALL(AddGreyPixels(r, MOX_RECEIPT_DITHER_THRESHOLD));),
     OnlyPage437 +
         BitImageLine("\xc0\0\0\xe0\0\0\xc0\0\0\xe0\0\0\x40\0\0\x60\0\0\x40\0\0\x60\0\0"s)},
    {"PngAlphaOverWhite", nullptr,
     MOX_CALLS(
         MOX_CALL(MoxReceiptAddImageData(r, TinyPng.data(), static_cast<uint32_t>(TinyPng.size()),
                                         0, MOX_RECEIPT_DITHER_THRESHOLD));),
     Generic + RasterRows("\xaa\xff")},
    {"ImageEnlargedByRepeatingPixels", nullptr,
     MOX_CALLS(const uint8_t pixels[] = {0, 255}; MOX_CALL(
                   MoxReceiptAddImageGrey(r, pixels, 2, 1, 2, 4, MOX_RECEIPT_DITHER_THRESHOLD));),
     Generic + RasterRows("\xc0\xc0")},
    {"ImageShrunkByAveraging", nullptr,
     MOX_CALLS(const uint8_t pixels[] = {0, 0, 255, 255, 0, 255, 0, 255}; MOX_CALL(
                   MoxReceiptAddImageGrey(r, pixels, 4, 2, 4, 2, MOX_RECEIPT_DITHER_THRESHOLD));),
     Generic + RasterRows("\x80")},
    {"ImageCentredByWhiteDotsAfterLeftJustifying", nullptr,
     MOX_CALLS(const uint8_t pixels[] = {0, 0, 0, 0, 0, 0, 0, 0};
               MOX_CALL(MoxReceiptSetAlignment(r, MOX_RECEIPT_ALIGN_CENTRE));
               MOX_CALL(MoxReceiptAddText(r, "Hi")); MOX_CALL(
                   MoxReceiptAddImageGrey(r, pixels, 8, 1, 8, 0, MOX_RECEIPT_DITHER_THRESHOLD));
               MOX_CALL(MoxReceiptAddText(r, "Yo"));),
     // 252 white dots on the 512-dot line, then the eight black ones across two bytes.
     Generic +
         "\x1b"
         "a\x01Hi\n\x1b"
         "a\x00\x1dv0\x00\x21\x00\x01\x00"s +
         std::string(31, '\0') +
         "\x0f\xf0\x1b"
         "a\x01Yo\n"s},
    {"ImageDotBeforeARealTimeByteLeftWhite", nullptr,
     MOX_CALLS(uint8_t pixels[16]; for (uint8_t & pixel
                                        : pixels) pixel = 255;
               pixels[3] = 0; pixels[13] = 0; MOX_CALL(
                   MoxReceiptAddImageGrey(r, pixels, 16, 1, 16, 0, MOX_RECEIPT_DITHER_THRESHOLD));),
     Generic + "\x1dv0\x00\x02\x00\x01\x00\x00\x04"s},
    {"ResetStartsAgain", nullptr,
     MOX_CALLS(MOX_CALL(MoxReceiptSetStyle(r, MOX_RECEIPT_BOLD));
               MOX_CALL(MoxReceiptAddText(r, "x")); MOX_CALL(MoxReceiptReset(r));
               MOX_CALL(MoxReceiptAddText(r, "y"));),
     Generic + "y\n"},
    // QR model 2 as GS ( k functions 165, 167, 169, 180 and 181, after the alignment asked.
    {"QrCodeNative", nullptr,
     MOX_CALLS(MOX_CALL(MoxReceiptSetAlignment(r, MOX_RECEIPT_ALIGN_CENTRE)); MOX_CALL(
                   MoxReceiptAddQrCode(r, "https://example.com/r/42", 5, MOX_RECEIPT_QR_LEVEL_Q));),
     Generic + "\x1b"
               "a\x01"
               "\x1d(k\x04\x00"
               "1A2\x00"
               "\x1d(k\x03\x00"
               "1C\x05"
               "\x1d(k\x03\x00"
               "1E2"
               "\x1d(k\x1b\x00"
               "1P0https://example.com/r/42"
               "\x1d(k\x03\x00"
               "1Q0"s},
    {"QrCodeLevelsLAndH", nullptr,
     MOX_CALLS(MOX_CALL(MoxReceiptAddQrCode(r, "a", 1, MOX_RECEIPT_QR_LEVEL_L));
               MOX_CALL(MoxReceiptAddQrCode(r, "b", 16, MOX_RECEIPT_QR_LEVEL_H));),
     Generic + "\x1d(k\x04\x00"
               "1A2\x00\x1d(k\x03\x00"
               "1C\x01\x1d(k\x03\x00"
               "1E0"
               "\x1d(k\x04\x00"
               "1P0a\x1d(k\x03\x00"
               "1Q0"
               "\x1d(k\x04\x00"
               "1A2\x00\x1d(k\x03\x00"
               "1C\x10\x1d(k\x03\x00"
               "1E3"
               "\x1d(k\x04\x00"
               "1P0b\x1d(k\x03\x00"
               "1Q0"s},
    // PDF417 as GS ( k functions 065 to 069 (columns and rows left to the printer, rows three
    // modules high), then 080 and 081.
    {"Pdf417Native", nullptr,
     MOX_CALLS(MOX_CALL(MoxReceiptSetAlignment(r, MOX_RECEIPT_ALIGN_RIGHT));
               MOX_CALL(MoxReceiptAddPdf417(r, "MoxReceipt PDF417", 3, 2));),
     Generic + "\x1b"
               "a\x02"
               "\x1d(k\x03\x00"
               "0A\x00"
               "\x1d(k\x03\x00"
               "0B\x00"
               "\x1d(k\x03\x00"
               "0C\x03"
               "\x1d(k\x03\x00"
               "0D\x03"
               "\x1d(k\x04\x00"
               "0E02"
               "\x1d(k\x14\x00"
               "0P0MoxReceipt PDF417"
               "\x1d(k\x03\x00"
               "0Q0"s},
    // GS H (digits below: 2), GS h, GS w, then GS k m n with the check digit computed.
    {"BarcodeUpcA", nullptr,
     MOX_CALLS(MOX_CALL(MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_UPC_A, "03600029145", 2, 80,
                                             MOX_RECEIPT_DIGITS_BELOW));),
     Generic + "\x1dH\x02\x1dh\x50\x1dw\x02\x1dkA\x0c"
               "036000291452"s},
    {"BarcodeUpcEFromSixDigits", NarrowProfile,
     MOX_CALLS(MOX_CALL(MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_UPC_E, "425261", 3, 100,
                                             MOX_RECEIPT_DIGITS_NONE));),
     Generic + "\x1dH\x00\x1dh\x64\x1dw\x03\x1dkB\x08"
               "04252614"s},
    {"BarcodeEan13CheckDigitGiven", nullptr,
     MOX_CALLS(MOX_CALL(MoxReceiptSetAlignment(r, MOX_RECEIPT_ALIGN_CENTRE));
               MOX_CALL(MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_EAN13, "5901234123457", 2, 60,
                                             MOX_RECEIPT_DIGITS_ABOVE));),
     Generic + "\x1b"
               "a\x01\x1dH\x01\x1dh\x3c\x1dw\x02\x1dkC\x0d"
               "5901234123457"s},
    {"BarcodeEan8", NarrowProfile,
     MOX_CALLS(MOX_CALL(MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_EAN8, "9638507", 2, 50,
                                             MOX_RECEIPT_DIGITS_BOTH));),
     Generic + "\x1dH\x03\x1dh\x32\x1dw\x02\x1dkD\x08"
               "96385074"s},
    {"BarcodeCode39", nullptr,
     MOX_CALLS(MOX_CALL(MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_CODE39, "MOX-42 $/+%", 1, 255,
                                             MOX_RECEIPT_DIGITS_BELOW));),
     Generic + "\x1dH\x02\x1dh\xff\x1dw\x01\x1dkE\x0b"
               "MOX-42 $/+%"s},
    {"BarcodeItf", NarrowProfile,
     MOX_CALLS(MOX_CALL(MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_ITF, "12345678", 6, 1,
                                             MOX_RECEIPT_DIGITS_BELOW));),
     Generic + "\x1dH\x02\x1dh\x01\x1dw\x06\x1dkF\x08"
               "12345678"s},
    {"BarcodeCodabar", nullptr,
     MOX_CALLS(MOX_CALL(MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_CODABAR, "A40156:/.+$-B", 2, 80,
                                             MOX_RECEIPT_DIGITS_BELOW));),
     Generic + "\x1dH\x02\x1dh\x50\x1dw\x02\x1dkG\x0d"
               "A40156:/.+$-B"s},
    {"BarcodeCode93", NarrowProfile,
     MOX_CALLS(MOX_CALL(MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_CODE93, "Mox 93!", 2, 80,
                                             MOX_RECEIPT_DIGITS_BELOW));),
     Generic + "\x1dH\x02\x1dh\x50\x1dw\x02\x1dkH\x07"
               "Mox 93!"s},
    // Code set B for text, C for a run of digits, two to a byte.
    {"BarcodeCode128TextThenDigits", nullptr,
     MOX_CALLS(MOX_CALL(MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_CODE128, "Table 12345678", 2,
                                             80, MOX_RECEIPT_DIGITS_BELOW));),
     Generic + "\x1dH\x02\x1dh\x50\x1dw\x02\x1dkI\x0e{BTable {C\x0c\x22\x38\x4e"s},
    // Set A for a control character; a brace written twice.
    {"BarcodeCode128ControlAndBrace", NarrowProfile,
     MOX_CALLS(MOX_CALL(MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_CODE128, "A\tB{x", 2, 80,
                                             MOX_RECEIPT_DIGITS_BELOW));),
     Generic + "\x1dH\x02\x1dh\x50\x1dw\x02\x1dkI\x0c{BA{A\tB{B{{x"s},
    // An odd run of digits: set C for the pairs, the last digit in set B.
    {"BarcodeCode128OddDigits", nullptr,
     MOX_CALLS(MOX_CALL(MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_CODE128, "12345", 2, 80,
                                             MOX_RECEIPT_DIGITS_BELOW));),
     Generic + "\x1dH\x02\x1dh\x50\x1dw\x02\x1dkI\x07{C\x0c\x22{B5"s},
    // A QR code drawn with its quiet zone of 4 modules where the printer has no QR command.
    {"QrDrawnWithoutQrCommand", NarrowProfile,
     MOX_CALLS(MOX_CALL(MoxReceiptAddQrCode(r, "1", 1, MOX_RECEIPT_QR_LEVEL_L));),
     Generic + RasterOf(QrOfOne, 4)},
    // Bars drawn two dots high with 10 modules of margin either side, placed in the middle of
    // 512 dots by white dots with the printer left-justified; the digits follow, centred.
    {"BarcodeDrawnWhereItsCommandWouldHoldDleEot", nullptr,
     MOX_CALLS(MOX_CALL(MoxReceiptSetAlignment(r, MOX_RECEIPT_ALIGN_CENTRE));
               MOX_CALL(MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_CODE128, "1604", 1, 2,
                                             MOX_RECEIPT_DIGITS_BELOW));),
     Generic +
         RasterOf({std::string(10, '.') + BarsOf1604 + std::string(10, '.'),
                   std::string(10, '.') + BarsOf1604 + std::string(10, '.')},
                  0, (512 - 77) / 2) +
         "\x1b"
         "a\x01"
         "1604\n"},
    // A table is switched to only for a character the printer's table lacks, and kept while it
    // holds the next (é stays in CP1252 after the dash); a character no table has is '?'.
    {"EachRunInTheFirstTableThatHoldsIt", nullptr,
     MOX_CALLS(MOX_CALL(MoxReceiptAddText(r, EuroGreekCyrillic));),
     Generic + "Caf\x82 4,50 \xd5 " + ToPage737 + "\x89\x98\xa2\x9e\xa3\xe2\xa8\x98 " + ToPage866 +
         "\x8f\xe0\xa8\xa2\xa5\xe2\n"},
    {"TurkishAndPolishInTheirTables", nullptr,
     MOX_CALLS(MOX_CALL(MoxReceiptAddText(r, TurkishPolish));),
     Generic +
         "T\x81rk\x87"
         "e " +
         ToPage857 + "\xa7\x8d\x9f Za" + ToPage852 + "\xbe\xa2\x88\x86 " + ToPage858 + "\xd5\n"},
    // Only α of the Greek word is in any of this printer's tables (CP437); ğ is in none. With
    // drawing off, what no table holds is '?'.
    {"GreekWithoutAGreekTable", FewTablesProfile,
     MOX_CALLS(MOX_CALL(MoxReceiptSetTextDrawing(r, 0));
               MOX_CALL(MoxReceiptAddText(r, EuroGreekCyrillic));),
     Generic + "Caf\x82 4,50 \xd5 ?" + ToPage437 + "\xe0?????\xe0 " + ToPage866 +
         "\x8f\xe0\xa8\xa2\xa5\xe2\n",
     6},
    {"TurkishWithoutATurkishTable", FewTablesProfile,
     MOX_CALLS(MOX_CALL(MoxReceiptSetTextDrawing(r, 0));
               MOX_CALL(MoxReceiptAddText(r, TurkishPolish));),
     Generic +
         "T\x81rk\x87"
         "e ?" +
         ToPage850 + "\xd5" + ToPage852 + "\xad Za\xbe\xa2\x88\x86 " + ToPage858 + "\xd5\n",
     1},
    // Tables that only the capability database's rows give: page 1 (CP932's single bytes) for
    // the kana and the yen kanji, TCVN-3 for a Vietnamese letter.
    {"KanaAndVietnameseInTheDatabasesTables", nullptr,
     MOX_CALLS(
         MOX_CALL(MoxReceiptAddText(r, "\xef\xbd\xb1\xef\xbe\x9d 5\xe5\x86\x86 Ph\xe1\xbb\x9f"));),
     Generic + ToPage1 + "\xb1\xdd 5\xf1 Ph" + ToTcvn31 + "\xeb\n"},
    {"TableHeldFromCallToCall", nullptr,
     MOX_CALLS(MOX_CALL(MoxReceiptAddText(r, CyrillicHouse));
               MOX_CALL(MoxReceiptAddText(r, CyrillicHouse));),
     Generic + ToPage866 + "\x84\xae\xac\n\x84\xae\xac\n"},
    {"ResetReturnsToTheStartTable", nullptr,
     MOX_CALLS(MOX_CALL(MoxReceiptAddText(r, CyrillicHouse)); MOX_CALL(MoxReceiptReset(r));
               MOX_CALL(MoxReceiptAddText(r, CyrillicHouse));),
     Generic + ToPage866 + "\x84\xae\xac\n"},
    {"TableSwitchesTakeNoColumns", nullptr,
     MOX_CALLS(MOX_CALL(MoxReceiptAddText(r, FullMixedLine.c_str()));),
     Generic + ToPage866 + std::string(21, '\x86') + " " + ToPage437 + std::string(20, '\xea') +
         "\nx\n"},
    // Ω is in CP437, μ only from CP737 on; the euro sign goes back to CP858.
    {"RowCellsInTheirOwnTables", nullptr,
     MOX_CALLS(const uint32_t widths[] = {6, 6};
               const int32_t aligns[] = {MOX_RECEIPT_ALIGN_LEFT, MOX_RECEIPT_ALIGN_RIGHT};
               MOX_CALL(MoxReceiptSetColumns(r, 2, widths, aligns));
               const MoxWideChar* cells[] = {MOX_WIDE("\u0416\u0443\u043a"),
                                             MOX_WIDE("\u03a9\u03bc\u03ad\u03b3\u03b1 \u20ac")};
               MOX_CALL(MoxReceiptAddRowW(r, cells));),
     Generic + ToPage866 + "\x86\xe3\xaa     " + ToPage437 + "\xea" + ToPage737 +
         "\xa3\xe2\x9a\x98\n            " + ToPage858 + "\xd5\n"},
    // A rule never switches: CP1252, which the dash needed, has no box drawing.
    {"RuleDrawnInTheTableThePrinterHas", nullptr,
     MOX_CALLS(MOX_CALL(MoxReceiptAddText(r,
                                          "a\xe2\x80\x94"
                                          "b"));
               MOX_CALL(MoxReceiptAddRule(r, MOX_RECEIPT_RULE_SINGLE));
               MOX_CALL(MoxReceiptAddText(r, "\xc3\xa9"));),
     Generic + "a" + ToPage1252 +
         "\x97"
         "b\n" +
         std::string(42, '-') + "\n\xe9\n"},
};

#undef MOX_CALL
#undef MOX_CALLS

}  // namespace mox::receipt::test
