#pragma once
// A request as the routes see it, and their answer, apart from the web server that carries them.

#include <string>
#include <utility>
#include <vector>

namespace mox::bridge {

struct HttpRequest {
    std::string method;
    std::string path;
    std::string query;
    std::string origin;  // empty when the request has none
    std::string host;
    std::string authorization;
    // Access-Control-Request-Private-Network: true
    bool privateNetwork = false;
    std::string remoteAddress;
    std::string body;

    bool FromLoopback() const { return remoteAddress.rfind("127.", 0) == 0; }
};

struct HttpResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;  // JSON
};

}  // namespace mox::bridge
