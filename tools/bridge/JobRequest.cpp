/*
 * Turns the body of a job request into a job ready for a printer. ParseRequestBody checks the JSON
 * itself and returns an object; ReadJobRequest expects that object, checks its keys and builds the
 * job either from a receipt's items or from decoded raw bytes. What is wrong with the input is
 * thrown as a BridgeError 400, "bad-json" from the first step and "bad-receipt" from the second.
 */
#include "bridge/JobRequest.h"

#include "bridge/BridgeError.h"
#include "moxprint/Failures.h"
#include "moxprint/JobFile.h"
#include "moxprint/JsonErrorWords.h"

namespace mox::bridge {
namespace {

using nlohmann::json;

// A receipt's items and their barcode objects are three levels down; the rest is slack.
constexpr int MaxDepth = 8;

BridgeError BadReceipt(const std::string& message) {
    return BridgeError(400, "bad-receipt", message);
}

// The value of a base64 letter, or -1.
int Base64Value(char letter) {
    if (letter >= 'A' && letter <= 'Z') return letter - 'A';
    if (letter >= 'a' && letter <= 'z') return letter - 'a' + 26;
    if (letter >= '0' && letter <= '9') return letter - '0' + 52;
    if (letter == '+') return 62;
    if (letter == '/') return 63;
    return -1;
}

// Padded base64 only: up to two '=' at the end of the last group of four.
std::vector<std::uint8_t> DecodeBase64(const std::string& text) {
    const auto refused = [] {
        return BadReceipt("\"raw\" is not base64 text (A-Z, a-z, 0-9, + and /, padded with =)");
    };
    if (text.size() % 4 != 0) throw refused();
    // Counts at most two '='. Any other '=', as in "AB=C" or "====", is left among the letters and
    // refused there. Empty text gives no bytes, which ReadJobRequest refuses.
    const std::size_t padding =
        text.empty() ? 0 : (text.back() == '=') + (text.size() > 1 && text.end()[-2] == '=');
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < text.size() - padding; ++i) {
        const int value = Base64Value(text[i]);
        if (value < 0) throw refused();
        // Each letter adds six bits, so four make three bytes: "TWFu" is 19, 22, 5, 46 and gives
        // 77, 97, 110.
        group = group << 6 | static_cast<std::uint32_t>(value);
        if (i % 4 == 3) {
            bytes.insert(bytes.end(),
                         {static_cast<std::uint8_t>(group >> 16),
                          static_cast<std::uint8_t>(group >> 8), static_cast<std::uint8_t>(group)});
            group = 0;
        }
    }
    // The last group's letters before the padding give one or two bytes.
    if (padding == 2) bytes.push_back(static_cast<std::uint8_t>(group >> 4));
    // Three letters hold 18 bits: two bytes and two spare bits, which are dropped. "TWE=" gives 77
    // and 97; with two '=', "TQ==" holds 12 bits and gives 77 alone.
    if (padding == 1) {
        bytes.push_back(static_cast<std::uint8_t>(group >> 10));
        bytes.push_back(static_cast<std::uint8_t>(group >> 2));
    }
    return bytes;
}

}  // namespace

json ParseRequestBody(std::string_view body) {
    // Runs while the text is being parsed, so deep nesting stops the parse before the whole tree
    // is built. Returning true keeps the value.
    const json::parser_callback_t bounded = [](int depth, json::parse_event_t, json&) {
        if (depth > MaxDepth)
            throw BridgeError(400, "bad-json", "The request is nested too deeply");
        return true;
    };
    json parsed;
    try {
        parsed = json::parse(body.begin(), body.end(), bounded);
    } catch (const json::exception& error) {
        throw BridgeError(400, "bad-json",
                          "The request is not JSON: " + print::JsonErrorWords(error.what()));
    }
    // Lists, numbers and a bare null are valid JSON but have no keys to look up, which the callers
    // do next.
    if (!parsed.is_object())
        throw BridgeError(400, "bad-json",
                          "The request is a JSON object, not " + std::string(parsed.type_name()));
    return parsed;
}

JobRequest ReadJobRequest(const json& body, const std::string& profile) {
    std::optional<bool> confirm;
    if (const auto found = body.find("confirm"); found != body.end()) {
        if (!found->is_boolean()) throw BadReceipt("\"confirm\" takes true or false");
        confirm = found->get<bool>();
    }
    // An unknown key is refused rather than ignored, so that a misspelt "confirm" does not quietly
    // print with the default.
    for (const auto& [key, value] : body.items()) {
        if (key != "receipt" && key != "raw" && key != "confirm")
            throw BadReceipt("No such key \"" + key +
                             "\"; a job has \"receipt\" or \"raw\", and "
                             "\"confirm\"");
    }
    const bool hasReceipt = body.contains("receipt");
    // Equal means both are there or neither is. Past this line exactly one is, which the lookups
    // below need: reading a missing key of a const object is undefined.
    if (hasReceipt == body.contains("raw"))
        throw BadReceipt("Send either \"receipt\" (a list of items) or \"raw\" (base64 bytes)");
    if (!hasReceipt) {
        const json& raw = body["raw"];
        if (!raw.is_string()) throw BadReceipt("\"raw\" takes base64 text");
        std::vector<std::uint8_t> bytes = DecodeBase64(raw.get<std::string>());
        if (bytes.empty()) throw BadReceipt("\"raw\" has no bytes");
        const std::string summary = std::to_string(bytes.size()) + " bytes";
        return {print::BuiltJob(std::move(bytes), 0, {}, summary), confirm};
    }
    try {
        print::ReceiptJob receipt(print::JobSettings{.profile = profile});
        // The items go back to text because the job-file reader takes text; its complaints come as
        // UsageError and become the page's 400.
        print::AddJobText(receipt, body["receipt"].dump(), "receipt: ");
        return {receipt.Finish(), confirm};
    } catch (const print::UsageError& error) {
        throw BadReceipt(error.what());
    }
}

}  // namespace mox::bridge
