#pragma once
// The bridge's configuration file: where it listens, the printers it offers, the web origins it
// lets in, TLS and the token for any other address than loopback, and its limits.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mox::bridge {

struct ListenAddress {
    std::string host = "127.0.0.1";
    std::uint16_t port = 8910;
    bool Loopback() const;
    std::string Text() const;
};

struct PrinterConfig {
    std::string name;
    std::string to;       // as moxprint print --to takes it
    std::string profile;  // empty for the generic printer
    bool confirm = true;  // a job's default, when it does not say
    std::chrono::milliseconds timeout{3000};
    std::chrono::milliseconds confirmTimeout{10000};
};

struct TlsFiles {
    std::string certificate;
    std::string key;
};

struct BridgeConfig {
    ListenAddress listen;
    std::vector<PrinterConfig> printers;  // in the file's order
    std::vector<std::string> origins;
    std::optional<TlsFiles> tls;
    std::string token;
    std::size_t maxBodyBytes = 1048576;
    std::uint32_t requestsPerMinute = 600;
    // Requests served at once; event clients take their share of them.
    std::uint32_t connections = 32;
};

// "HOST:PORT" or "[V6]:PORT"; throws UsageError naming `what`.
ListenAddress ParseListen(const std::string& what, const std::string& text);
// "http://shop.example:8000": a scheme, a host and an optional port, nothing after.
bool IsOrigin(std::string_view text);

// Throws UsageError whose message starts with `where` and names the key that is wrong.
BridgeConfig ParseBridgeConfig(std::string_view text, const std::string& where);
// The defaults when the file does not exist.
BridgeConfig LoadBridgeConfig(const std::string& path);
// $XDG_CONFIG_HOME/moxprint/bridge.json, else ~/.config/moxprint/bridge.json.
std::string DefaultConfigPath();
// Rewrites the file's "origins" and keeps the rest as it was; creates the file and its folder
// when there is none. Throws std::runtime_error saying why it could not.
void SaveOrigins(const std::string& path, const std::vector<std::string>& origins);
// Refuses, with UsageError, an address other than loopback without TLS and a token.
void CheckExposure(const BridgeConfig& config);

}  // namespace mox::bridge
