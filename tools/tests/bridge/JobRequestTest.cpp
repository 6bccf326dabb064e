/*
 * Checks how the body of a print request becomes a job. Each body passes through ParseRequestBody,
 * which refuses broken JSON, and then ReadJobRequest, which takes either raw base64 bytes or a
 * receipt as a list of items. Good bodies are judged by the bytes of the finished job, bad ones by
 * the status, code and words of the BridgeError.
 */
#include "bridge/JobRequest.h"

#include <gtest/gtest.h>

#include "bridge/BridgeError.h"

namespace mox::bridge {
namespace {

using Bytes = std::vector<std::uint8_t>;

JobRequest Read(const std::string& body) {
    return ReadJobRequest(ParseRequestBody(body), "");
}

// The rows cover each padding: "AA==" holds one byte, "G0A=" two and "G0BI" three. In "G0A=" the
// letters stand for 6, 52 and 0, whose bits 000110 110100 000000 regroup to 0x1B 0x40.
TEST(JobRequestTest, RawBytesAreDecodedExactly) {
    struct Case {
        const char* base64;
        Bytes bytes;
    };
    const Case cases[] = {
        {"AA==", {0x00}},
        {"G0A=", {0x1B, 0x40}},
        {"G0BI", {0x1B, 0x40, 'H'}},
        {"/+7dzA==", {0xFF, 0xEE, 0xDD, 0xCC}},
        {"AQIDBAUG", {1, 2, 3, 4, 5, 6}},
        {"YWJjZA==", {'a', 'b', 'c', 'd'}},
    };
    for (const Case& c : cases) {
        const JobRequest request = Read(std::string(R"({"raw":")") + c.base64 + "\"}");
        EXPECT_EQ(request.job.AllBytes(), c.bytes) << c.base64;
        // The field is optional: a body without "confirm" leaves it unset, which is not the same
        // as false.
        EXPECT_FALSE(request.confirm);
    }
}

TEST(JobRequestTest, AReceiptIsBuiltForTheProfile) {
    const JobRequest request = Read(
        R"({"receipt": [{"text": "Total", "bold": true}, {"cut": "full"}], "confirm": false})");
    const Bytes bytes = request.job.AllBytes();
    const std::string text(bytes.begin(), bytes.end());
    // ESC @ resets an ESC/POS printer, so the receipt does not inherit settings from an earlier
    // job.
    EXPECT_EQ(text.rfind("\x1b@", 0), 0u);
    EXPECT_NE(text.find("Total"), std::string::npos);
    // The literal is split because E is a hex digit: written in one piece, "\x1bE" would be read
    // as a single, longer escape.
    EXPECT_NE(text.find("\x1b"
                        "E\x01"),
              std::string::npos);  // bold on
    // Two checks for two questions: whether a value was given at all, and then whether that value
    // is false.
    ASSERT_TRUE(request.confirm);
    EXPECT_FALSE(*request.confirm);
}

struct Wrong {
    const char* body;
    const char* code;
    const char* words;
};

class WrongJobTest : public testing::TestWithParam<Wrong> {};

// The code has to match exactly, the words only somewhere in the message. All these refusals share
// status 400.
TEST_P(WrongJobTest, IsRefusedWithItsCode) {
    try {
        Read(GetParam().body);
        FAIL() << "taken: " << GetParam().body;
    } catch (const BridgeError& error) {
        EXPECT_EQ(error.Status(), 400);
        EXPECT_EQ(error.Code(), GetParam().code);
        EXPECT_NE(std::string(error.what()).find(GetParam().words), std::string::npos)
            << error.what();
    }
}

// The code tells the stages apart: bad-json for text that does not parse, nests too deeply or is
// no object, bad-receipt for an object with wrong content. 1e999 fails while parsing, so the
// unknown key "x" holding it is not what gets reported. "AA==AAAA" has a valid length but padding
// in the middle. Items are counted from 1 in messages, and a receipt sent here may not name files.
INSTANTIATE_TEST_SUITE_P(
    Bodies, WrongJobTest,
    testing::Values(
        Wrong{"", "bad-json", "not JSON"}, Wrong{"{\"raw\":", "bad-json", "not JSON"},
        Wrong{"[1]", "bad-json", "object"},
        Wrong{R"({"raw": "AA==", "x": 1e999})", "bad-json", "number overflow"},
        Wrong{"\"x\"", "bad-json", "object"},
        Wrong{"{\"a\":[[[[[[[[[[[[]]]]]]]]]]]]}", "bad-json", "nested too deeply"},
        Wrong{"{}", "bad-receipt", "either"},
        Wrong{R"({"raw": "AA==", "receipt": []})", "bad-receipt", "either"},
        Wrong{R"({"raw": 5})", "bad-receipt", "base64 text"},
        Wrong{R"({"raw": "AAA"})", "bad-receipt", "base64"},
        Wrong{R"({"raw": "AA=A"})", "bad-receipt", "base64"},
        Wrong{R"({"raw": "!!!!"})", "bad-receipt", "base64"},
        Wrong{R"({"raw": "A==="})", "bad-receipt", "base64"},
        Wrong{R"({"raw": "===="})", "bad-receipt", "base64"},
        Wrong{R"({"raw": "AA==AAAA"})", "bad-receipt", "base64"},
        Wrong{R"({"raw": "AA AA=="})", "bad-receipt", "base64"},
        Wrong{R"({"raw": ""})", "bad-receipt", "no bytes"},
        Wrong{R"({"raw": "AA==", "confirm": "yes"})", "bad-receipt", "true or false"},
        Wrong{R"({"raw": "AA==", "copies": 2})", "bad-receipt", "\"copies\""},
        Wrong{R"({"receipt": {"text": "x"}})", "bad-receipt", "a list of items"},
        Wrong{R"({"receipt": []})", "bad-receipt", "no items"},
        Wrong{R"({"receipt": [{"text": 5}]})", "bad-receipt", "item 1 \"text\""},
        Wrong{R"({"receipt": [{"file": "/etc/passwd"}]})", "bad-receipt", "names no files"},
        Wrong{R"({"receipt": [{"image": "logo.png"}]})", "bad-receipt", "names no files"}));

}  // namespace
}  // namespace mox::bridge
