#include "bridge/JobRequest.h"

#include <openssl/evp.h>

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

std::vector<std::uint8_t> DecodeBase64(const std::string& text) {
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
    std::unique_ptr<EVP_ENCODE_CTX, decltype(&EVP_ENCODE_CTX_free)> context(EVP_ENCODE_CTX_new(),
                                                                            EVP_ENCODE_CTX_free);
    if (!context) throw std::bad_alloc();
    EVP_DecodeInit(context.get());
    int written = 0;
    int last = 0;
    const bool decoded = EVP_DecodeUpdate(context.get(), bytes.data(), &written,
                                          reinterpret_cast<const unsigned char*>(text.data()),
                                          static_cast<int>(text.size())) >= 0 &&
                         EVP_DecodeFinal(context.get(), bytes.data() + written, &last) == 1;
    if (!decoded || text.size() % 4 != 0)
        throw BadReceipt("\"raw\" is not base64 text (A-Z, a-z, 0-9, + and /, padded with =)");
    bytes.resize(static_cast<std::size_t>(written + last));
    return bytes;
}

}  // namespace

json ParseRequestBody(std::string_view body) {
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
    for (const auto& [key, value] : body.items()) {
        if (key != "receipt" && key != "raw" && key != "confirm")
            throw BadReceipt("No such key \"" + key +
                             "\"; a job has \"receipt\" or \"raw\", and "
                             "\"confirm\"");
    }
    const bool hasReceipt = body.contains("receipt");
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
        print::AddJobText(receipt, body["receipt"].dump(), "receipt: ");
        return {receipt.Finish(), confirm};
    } catch (const print::UsageError& error) {
        throw BadReceipt(error.what());
    }
}

}  // namespace mox::bridge
