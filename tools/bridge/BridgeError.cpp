#include "bridge/BridgeError.h"

#include <nlohmann/json.hpp>

namespace mox::bridge {

std::string ErrorBody(const std::string& code, const std::string& message) {
    nlohmann::ordered_json error;
    error["code"] = code;
    error["message"] = message;
    nlohmann::ordered_json body;
    body["error"] = std::move(error);
    // A message quotes what the client sent, which need not be UTF-8.
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace mox::bridge
