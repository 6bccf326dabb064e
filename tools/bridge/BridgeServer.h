#pragma once
// The bridge on the web server: HTTP (or HTTPS) on the configured address, the routes, and the
// WebSocket of /v1/events. Started on construction, stopped on destruction.

#include <cstdint>
#include <memory>
#include <string>

#include "bridge/BridgeConfig.h"
#include "bridge/EventHub.h"
#include "bridge/HttpRoutes.h"

struct mg_context;

namespace mox::bridge {
struct Listening;
}

namespace mox::bridge {

class BridgeServer {
  public:
    // Throws std::runtime_error with the web server's words when it cannot listen.
    BridgeServer(const BridgeConfig& config, const std::string& configPath, HttpRoutes::Log log);
    ~BridgeServer();
    BridgeServer(const BridgeServer&) = delete;
    BridgeServer& operator=(const BridgeServer&) = delete;

    HttpRoutes& Routes() { return *routes_; }
    EventHub& Events() { return hub_; }
    // The port it listens on: the configured one, or the one taken for port 0.
    std::uint16_t Port() const { return port_; }

  private:
    BridgeConfig config_;
    EventHub hub_;
    // After the hub, which its printers' threads tell of events.
    std::unique_ptr<HttpRoutes> routes_;
    std::unique_ptr<Listening> listening_;
    mg_context* context_ = nullptr;
    std::uint16_t port_ = 0;
};

}  // namespace mox::bridge
