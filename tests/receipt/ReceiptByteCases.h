#pragma once
// Builder calls and the exact bytes they make, for the generic printer (code page 858, 42 and
// 56 columns, a cutter at a distance it knows itself, drawer pins 2 and 5), for a narrow one
// (code page 858, 32 and 42 columns, no cutter), for one with code page 437 alone, and for the
// virtual printer (its cutter at the print line). The Linux library and the Windows DLL are each
// held to this one table.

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
inline const std::string Compact = Generic;
inline const std::string OnlyPage437 = "\x1b@\x1bt\x00"s;

#define MOX_CALLS(...) \
    []([[maybe_unused]] MoxReceipt* r, [[maybe_unused]] std::vector<int32_t>& out) { __VA_ARGS__ }
#define MOX_CALL(call) out.push_back(call)

inline const ByteCase ByteCases[] = {
    {"EmptyJobResetsAndChoosesTable", nullptr, MOX_CALLS(), Generic},
    {"EmptyJobCompact", NarrowProfile, MOX_CALLS(), Compact},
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
     Compact + "\x1b"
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
     MOX_CALLS(MOX_CALL(MoxReceiptAddText(r,
                                          "\xe2\x82\xac"
                                          "5"));),
     OnlyPage437 + "?5\n", 1},
    {"EuroInPage858", NarrowProfile,
     MOX_CALLS(MOX_CALL(MoxReceiptAddText(r,
                                          "\xe2\x82\xac"
                                          "5 \xc3\x98"));),
     Compact + "\xd5"
               "5 \x9d\n"},
    {"Utf16Text", NarrowProfile,
     MOX_CALLS(MOX_CALL(MoxReceiptAddTextW(r, MOX_WIDE("Gr\u00fc\u00dfe")));),
     Compact + "Gr\x81\xe1"
               "e\n"},
    {"WrapsAtColumnsOfDoubleWidth", NarrowProfile,
     MOX_CALLS(MOX_CALL(MoxReceiptSetSize(r, 2, 1));
               MOX_CALL(MoxReceiptAddText(r, "Fresh orange juice with ice"));),
     Compact + "\x1d!\x10"
               "Fresh orange\njuice with ice\n"},
    {"SingleRuleAcrossFontA", nullptr,
     MOX_CALLS(MOX_CALL(MoxReceiptAddRule(r, MOX_RECEIPT_RULE_SINGLE));),
     Generic + std::string(42, '\xc4') + "\n"},
    {"DoubleRuleAcrossFontB", NarrowProfile,
     MOX_CALLS(MOX_CALL(MoxReceiptSetStyle(r, MOX_RECEIPT_FONT_B));
               MOX_CALL(MoxReceiptAddRule(r, MOX_RECEIPT_RULE_DOUBLE));),
     Compact + "\x1bM\x01" + std::string(42, '\xcd') + "\n"},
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
     Compact + "Espresso doppio    2        7.00\n" + "extra                           \n"},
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
     Compact + "\x1dH\x00\x1dh\x64\x1dw\x03\x1dkB\x08"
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
     Compact + "\x1dH\x03\x1dh\x32\x1dw\x02\x1dkD\x08"
               "96385074"s},
    {"BarcodeCode39", nullptr,
     MOX_CALLS(MOX_CALL(MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_CODE39, "MOX-42 $/+%", 1, 255,
                                             MOX_RECEIPT_DIGITS_BELOW));),
     Generic + "\x1dH\x02\x1dh\xff\x1dw\x01\x1dkE\x0b"
               "MOX-42 $/+%"s},
    {"BarcodeItf", NarrowProfile,
     MOX_CALLS(MOX_CALL(MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_ITF, "12345678", 6, 1,
                                             MOX_RECEIPT_DIGITS_BELOW));),
     Compact + "\x1dH\x02\x1dh\x01\x1dw\x06\x1dkF\x08"
               "12345678"s},
    {"BarcodeCodabar", nullptr,
     MOX_CALLS(MOX_CALL(MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_CODABAR, "A40156:/.+$-B", 2, 80,
                                             MOX_RECEIPT_DIGITS_BELOW));),
     Generic + "\x1dH\x02\x1dh\x50\x1dw\x02\x1dkG\x0d"
               "A40156:/.+$-B"s},
    {"BarcodeCode93", NarrowProfile,
     MOX_CALLS(MOX_CALL(MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_CODE93, "Mox 93!", 2, 80,
                                             MOX_RECEIPT_DIGITS_BELOW));),
     Compact + "\x1dH\x02\x1dh\x50\x1dw\x02\x1dkH\x07"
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
     Compact + "\x1dH\x02\x1dh\x50\x1dw\x02\x1dkI\x0c{BA{A\tB{B{{x"s},
    // An odd run of digits: set C for the pairs, the last digit in set B.
    {"BarcodeCode128OddDigits", nullptr,
     MOX_CALLS(MOX_CALL(MoxReceiptAddBarcode(r, MOX_RECEIPT_BARCODE_CODE128, "12345", 2, 80,
                                             MOX_RECEIPT_DIGITS_BELOW));),
     Generic + "\x1dH\x02\x1dh\x50\x1dw\x02\x1dkI\x07{C\x0c\x22{B5"s},
};

#undef MOX_CALL
#undef MOX_CALLS

}  // namespace mox::receipt::test
