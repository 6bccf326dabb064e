#pragma once
// A request the bridge refuses: the HTTP status, a code a page can act on, and words it can show.

#include <stdexcept>
#include <string>

namespace mox::bridge {

class BridgeError : public std::runtime_error {
  public:
    BridgeError(int status, std::string code, const std::string& message)
        : std::runtime_error(message), status_(status), code_(std::move(code)) {}
    int Status() const { return status_; }
    const std::string& Code() const { return code_; }

  private:
    int status_;
    std::string code_;
};

// {"error":{"code":"...","message":"..."}}
std::string ErrorBody(const std::string& code, const std::string& message);

}  // namespace mox::bridge
