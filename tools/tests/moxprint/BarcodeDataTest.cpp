/*
 * Checks how barcode text of the form TYPE:DATA becomes a printer command, and how wrong text is
 * refused. Good texts run through ParseBarcode and then BarcodeCommand, so one table row pins both
 * the parsed type and data and the bytes built from them. Bad texts must throw UsageError with a
 * message that contains the given fragment. A last test holds the data to what one length byte can
 * count.
 */
#include "moxprint/BarcodeData.h"

#include <gtest/gtest.h>

#include "moxprint/Failures.h"

namespace mox::print {
namespace {

using namespace std::string_literals;

struct GoodBarcode {
    const char* typeAndData;
    std::uint8_t system;
    std::string data;
};

class GoodBarcodeTest : public testing::TestWithParam<GoodBarcode> {};

TEST_P(GoodBarcodeTest, ComesOutInThePrintersForm) {
    const BarcodeData barcode = ParseBarcode(GetParam().typeAndData);
    EXPECT_EQ(barcode.system, GetParam().system);
    EXPECT_EQ(barcode.data, GetParam().data);
    const std::vector<std::uint8_t> command = BarcodeCommand(barcode);
    // Four header bytes come before the data. A wrong size ends the test here, so the indexing
    // below stays inside the command.
    ASSERT_EQ(command.size(), 4 + GetParam().data.size());
    EXPECT_EQ(command[0], 0x1D);
    EXPECT_EQ(command[1], 'k');
    EXPECT_EQ(command[2], GetParam().system);
    EXPECT_EQ(command[3], GetParam().data.size());
}

// The UPC-E check digit is that of the expanded number: 0425261 expands to 04210000526, whose sum
// 3 x 13 + 7 = 46 needs 4 to reach 50. Six digits get number system 0 in front. In Code 128 two
// digits share one byte, so 123456 goes out as 12, 34, 56 (0x0c 0x22 0x38), and the odd 5 of 12345
// goes back to set B.
INSTANTIATE_TEST_SUITE_P(
    Types, GoodBarcodeTest,
    testing::Values(
        // Check digits computed where left out, and kept where right.
        GoodBarcode{"UPC-A:03600029145", 65, "036000291452"},
        GoodBarcode{"upca:036000291452", 65, "036000291452"},
        GoodBarcode{"UPC-E:0425261", 66, "04252614"}, GoodBarcode{"UPC-E:425261", 66, "04252614"},
        GoodBarcode{"UPC-E:1234505", 66, "12345052"},
        GoodBarcode{"EAN13:400638133393", 67, "4006381333931"},
        GoodBarcode{"ean-13:5901234123457", 67, "5901234123457"},
        GoodBarcode{"EAN8:9638507", 68, "96385074"},
        GoodBarcode{"CODE39:ABC-123 $/+%.", 69, "ABC-123 $/+%."},
        GoodBarcode{"ITF:12345678", 70, "12345678"}, GoodBarcode{"CODABAR:A40156B", 71, "A40156B"},
        GoodBarcode{"CODE93:Hello, World!", 72, "Hello, World!"},
        // Code 128: set B for text, C for runs of digits, A for control characters, { doubled.
        GoodBarcode{"CODE128:Abc", 73, "{BAbc"},
        GoodBarcode{"CODE128:123456", 73, "{C\x0c\x22\x38"},
        GoodBarcode{"CODE128:No 12345678", 73, "{BNo {C\x0c\x22\x38\x4e"},
        GoodBarcode{"CODE128:12345", 73, "{C\x0c\x22{B5"},
        GoodBarcode{"CODE128:A\tB{", 73, "{BA{A\tB{B{{"}));

struct BadBarcode {
    const char* typeAndData;
    const char* message;
};

class BadBarcodeTest : public testing::TestWithParam<BadBarcode> {};

TEST_P(BadBarcodeTest, SaysWhatIsWrong) {
    try {
        ParseBarcode(GetParam().typeAndData);
        ADD_FAILURE() << GetParam().typeAndData << " was taken";
    } catch (const UsageError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos)
            << error.what();
    }
}

// Positions in the messages count from 1 within the data after the colon: the X of A40X56B is at
// 4.
INSTANTIATE_TEST_SUITE_P(
    Data, BadBarcodeTest,
    testing::Values(
        BadBarcode{"EAN13", "takes TYPE:DATA"}, BadBarcode{"QR:abc", "unknown type 'QR'"},
        BadBarcode{"EAN13:", "no data after the colon"},
        BadBarcode{"EAN13:4006381333932", "the check digit of 400638133393 is 1, not 2"},
        BadBarcode{"EAN13:40063813339", "takes 12 digits, or 13 with the check digit"},
        BadBarcode{"EAN8:12a4567", "takes 7 digits"},
        BadBarcode{"UPC-A:036000291453", "the check digit of 03600029145 is 2, not 3"},
        BadBarcode{"UPC-E:2425261", "the number system (the first of 7 or 8 digits) is 0 or 1"},
        BadBarcode{"UPC-E:04252615", "the check digit of 0425261 is 4, not 5"},
        BadBarcode{"CODE39:abc", "'a' at 1 cannot be encoded"},
        BadBarcode{"CODE39:A*B", "'*' at 2 cannot be encoded"},
        BadBarcode{"ITF:123", "even number of digits"},
        BadBarcode{"CODABAR:40156", "starts and ends with A, B, C or D"},
        BadBarcode{"CODABAR:A40X56B", "'X' at 4 cannot be encoded"},
        BadBarcode{"CODE128:caf\xc3\xa9", "the character at 4 is not ASCII"}));

// The limit applies to the encoded data: 254 letters in Code 128 gain the two bytes {B and come to
// 256, one too many.
TEST(BarcodeDataTest, RefusesMoreThanTheLengthByteCounts) {
    EXPECT_NO_THROW(ParseBarcode("CODE93:" + std::string(255, 'A')));
    EXPECT_THROW(ParseBarcode("CODE93:" + std::string(256, 'A')), UsageError);
    // Code 128 counts its code set changes too.
    EXPECT_THROW(ParseBarcode("CODE128:" + std::string(254, 'A')), UsageError);
}

}  // namespace
}  // namespace mox::print
