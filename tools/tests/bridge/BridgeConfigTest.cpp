/*
 * Checks how the bridge's JSON configuration is parsed, defaulted, refused and saved. Most cases
 * hand a text to ParseBridgeConfig, whose second argument is put in front of an error's message,
 * and then compare fields or look for words in the UsageError. Whether a parsed configuration may
 * start is a separate question for CheckExposure, so a text can parse well and still be refused
 * there. SaveOrigins and LoadBridgeConfig are tried on a real file, in a folder under
 * MOX_TEST_WORK_DIR that is cleared before and after.
 */
#include "bridge/BridgeConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "moxprint/Failures.h"

namespace mox::bridge {
namespace {

TEST(BridgeConfigTest, ReadsEveryKey) {
    const BridgeConfig config = ParseBridgeConfig(R"({
        "listen": "127.0.0.1:9000",
        "printers": {"counter": {"to": "net:127.0.0.1:9100", "profile": "TM-T20II",
                                 "confirm": false, "timeoutMs": 500, "confirmTimeoutMs": 700},
                     "kitchen": {"to": "com:/dev/ttyUSB0:19200"}},
        "origins": ["http://localhost:8000", "https://shop.example"],
        "tls": {"certificate": "c.pem", "key": "k.pem"}, "token": "t",
        "maxBodyBytes": 4096, "requestsPerMinute": 30, "connections": 8})",
                                                  "");
    EXPECT_EQ(config.listen.Text(), "127.0.0.1:9000");
    // ASSERT and not EXPECT: the lines below index both printers, and a shorter list would be read
    // past its end.
    ASSERT_EQ(config.printers.size(), 2u);
    EXPECT_EQ(config.printers[0].name, "counter");
    EXPECT_EQ(config.printers[0].profile, "TM-T20II");
    EXPECT_FALSE(config.printers[0].confirm);
    EXPECT_EQ(config.printers[0].timeout.count(), 500);
    EXPECT_EQ(config.printers[0].confirmTimeout.count(), 700);
    EXPECT_EQ(config.printers[1].name, "kitchen");
    // The kitchen entry has no "confirm", so this is the default, while the counter's false shows
    // that a given value wins over it.
    EXPECT_TRUE(config.printers[1].confirm);
    EXPECT_EQ(config.origins,
              (std::vector<std::string>{"http://localhost:8000", "https://shop.example"}));
    ASSERT_TRUE(config.tls);
    EXPECT_EQ(config.tls->key, "k.pem");
    EXPECT_EQ(config.token, "t");
    EXPECT_EQ(config.maxBodyBytes, 4096u);
    EXPECT_EQ(config.requestsPerMinute, 30u);
    EXPECT_EQ(config.connections, 8u);
}

TEST(BridgeConfigTest, TheDefaultsAreLoopbackWithNothingAllowed) {
    const BridgeConfig config = ParseBridgeConfig("{}", "");
    EXPECT_EQ(config.listen.Text(), "127.0.0.1:8910");
    EXPECT_TRUE(config.listen.Loopback());
    EXPECT_TRUE(config.origins.empty());
    EXPECT_TRUE(config.printers.empty());
    EXPECT_FALSE(config.tls);
    // Loopback needs neither TLS nor a token, so an empty configuration may start.
    EXPECT_NO_THROW(CheckExposure(config));
}

// The words are a fragment of the expected message, so a message may be reworded around them
// without breaking the row.
struct Refused {
    const char* text;
    const char* words;
};

class RefusedConfigTest : public testing::TestWithParam<Refused> {};

// FAIL is reached only when the text was accepted. An exception of another type is not caught here
// and fails the test too, so each row also fixes the error's type.
TEST_P(RefusedConfigTest, SaysWhatIsWrong) {
    try {
        ParseBridgeConfig(GetParam().text, "bridge.json: ");
        FAIL() << "taken: " << GetParam().text;
    } catch (const print::UsageError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().words), std::string::npos)
            << error.what();
        // Searching backwards from position 0 can match only at the start, so this is a "starts
        // with" check.
        EXPECT_EQ(std::string(error.what()).rfind("bridge.json: ", 0), 0u) << error.what();
    }
}

// Some rows are valid JSON with a value out of range: 70000 is above the highest port 65535, and 0
// requests a minute is below the lowest allowed 1. Others break a rule between keys, such as a
// certificate without its key. An unknown key is an error and is named in the message, so a
// misspelt setting does not pass unnoticed.
INSTANTIATE_TEST_SUITE_P(
    Wrong, RefusedConfigTest,
    testing::Values(Refused{"[]", "one JSON object"}, Refused{"{", "parse error"},
                    Refused{R"({"listen": "127.0.0.1"})", "no port"},
                    Refused{R"({"listen": "127.0.0.1:70000"})", "0 to 65535"},
                    Refused{R"({"listen": "[::1:8910"})", "IPv6 address in brackets"},
                    Refused{R"({"listen": "[127.0.0.1]:8910"})", "IPv6 address in brackets"},
                    Refused{R"({"listen": "[::g]:8910"})", "IPv6 address in brackets"},
                    Refused{R"({"printers": {"a": {}}})", "has no \"to\""},
                    Refused{R"({"printers": {"a": {"to": "fax:1"}}})", "\"to\""},
                    Refused{R"({"printers": {"a b": {"to": "net:127.0.0.1"}}})", "URL path"},
                    Refused{R"({"printers": {"a": {"to": "net:127.0.0.1", "confirm": 1}}})",
                            "true or false"},
                    Refused{R"({"origins": ["http://a.example/path"]})", "no origin"},
                    Refused{R"({"origins": "http://a.example"})", "a list of origins"},
                    Refused{R"({"tls": {"certificate": "c.pem"}})", "both"},
                    Refused{R"({"maxBodyBytes": -1})", "whole number"},
                    Refused{R"({"requestsPerMinute": 0})", "from 1"},
                    Refused{R"({"colour": "red"})", "\"colour\": no such key"},
                    Refused{R"({"maxBodyBytes": 1e999})", "number overflow"},
                    Refused{"[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]", "nested too deeply"}));

TEST(BridgeConfigTest, ListenAddressesAreWrittenAsTheWebServerTakesThem) {
    struct Case {
        const char* listen;
        const char* text;
        bool loopback;
    };
    const Case cases[] = {
        {"127.0.0.1:8910", "127.0.0.1:8910", true},     {"127.0.0.2:0", "127.0.0.2:0", true},
        {"0.0.0.0:443", "0.0.0.0:443", false},          {"[::1]:8910", "[::1]:8910", true},
        {"[0:0:0:0:0:0:0:1]:8910", "[::1]:8910", true}, {"[::]:8910", "[::]:8910", false},
        {"[FE80::0001]:1", "[fe80::1]:1", false},
    };
    for (const Case& c : cases) {
        const BridgeConfig config =
            ParseBridgeConfig(std::string(R"({"listen": ")") + c.listen + "\"}", "");
        EXPECT_EQ(config.listen.Text(), c.text) << c.listen;
        EXPECT_EQ(config.listen.Loopback(), c.loopback) << c.listen;
    }
}

// An address beyond loopback needs both TLS and a token, and the rows with just one of them are
// refused. Parsing stands outside the expectations below, so even a refused row has to parse
// without an error.
TEST(BridgeConfigTest, OtherAddressesNeedTlsAndAToken) {
    struct Case {
        const char* text;
        bool starts;
    };
    const Case cases[] = {
        {R"({"listen": "0.0.0.0:8910"})", false},
        {R"({"listen": "0.0.0.0:8910", "token": "t"})", false},
        {R"({"listen": "0.0.0.0:8910", "tls": {"certificate": "c", "key": "k"}})", false},
        {R"({"listen": "0.0.0.0:8910", "tls": {"certificate": "c", "key": "k"}, "token": "t"})",
         true},
        {R"({"listen": "127.0.0.2:8910"})", true},
        {R"({"listen": "[::1]:8910"})", true},
        {R"({"listen": "[::]:8910", "token": "t"})", false},
    };
    for (const Case& c : cases) {
        const BridgeConfig config = ParseBridgeConfig(c.text, "");
        if (c.starts)
            EXPECT_NO_THROW(CheckExposure(config)) << c.text;
        else
            EXPECT_THROW(CheckExposure(config), print::UsageError) << c.text;
    }
}

TEST(BridgeConfigTest, OriginsAreSavedAndTheRestKept) {
    const auto folder = std::filesystem::path(MOX_TEST_WORK_DIR) / "bridge-config-test";
    // Leftovers of an earlier run would hide whether SaveOrigins makes the missing folder itself.
    std::filesystem::remove_all(folder);
    const std::string path = (folder / "moxprint" / "bridge.json").string();
    // No file yet: it and its folder are made.
    SaveOrigins(path, {"http://a.example"});
    EXPECT_EQ(LoadBridgeConfig(path).origins, std::vector<std::string>{"http://a.example"});
    {
        // The inner block closes the stream, and so writes out its buffer, before SaveOrigins
        // reads the file. This text replaces the first one and has no "origins", so the two
        // origins found later come from the second save alone.
        std::ofstream out(path);
        out << R"({"printers": {"counter": {"to": "net:127.0.0.1"}}, "token": "t"})";
    }
    SaveOrigins(path, {"http://a.example", "http://b.example"});
    const BridgeConfig saved = LoadBridgeConfig(path);
    EXPECT_EQ(saved.origins.size(), 2u);
    EXPECT_EQ(saved.token, "t");
    ASSERT_EQ(saved.printers.size(), 1u);
    EXPECT_EQ(saved.printers[0].to, "net:127.0.0.1");
    std::filesystem::remove_all(folder);
}

// A path that does not exist is no error: the load gives the same defaults as an empty object.
TEST(BridgeConfigTest, AMissingFileIsTheDefaults) {
    const BridgeConfig config = LoadBridgeConfig("/nonexistent/moxprint/bridge.json");
    EXPECT_TRUE(config.printers.empty());
    EXPECT_EQ(config.listen.port, 8910);
}

}  // namespace
}  // namespace mox::bridge
