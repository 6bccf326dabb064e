/*
 * Runs the bridge subcommand from its options to its end. The configuration is loaded first,
 * --listen then overrides its address, and the exposure check comes after both, so it judges the
 * address that will really be bound. The server works on threads of its own, while this one logs
 * what was started and then waits to be interrupted. Errors in the options or the configuration
 * leave as thrown, and a failed start is turned into a PrinterFailure.
 */
#include <chrono>
#include <cstdio>
#include <thread>

#include "bridge/BridgeConfig.h"
#include "bridge/BridgeServer.h"
#include "moxprint/CommandLine.h"
#include "moxprint/Commands.h"
#include "moxprint/Failures.h"
#include "moxprint/Interruption.h"

namespace mox::print {
namespace {

// The defaults quoted here (8910, 3000, 10000, 1048576, 600, 32) are repeated by hand from the
// member initialisers in BridgeConfig.h, so a change there has to be made here too.
constexpr const char* Help =
    R"(Usage: moxprint bridge [--config FILE] [--listen HOST:PORT] [--foreground]

Lets web pages print on the configured printers through a local HTTP service, and tells them
whether each receipt printed. It runs until stopped (Ctrl+C, or SIGTERM from systemd), always in
the foreground, logging to standard error; --foreground is taken for saying so.

  --config FILE      the configuration (default $XDG_CONFIG_HOME/moxprint/bridge.json, else
                     ~/.config/moxprint/bridge.json, on Windows without HOME
                     %APPDATA%\moxprint\bridge.json); paired pages are saved into it
  --listen HOST:PORT where to listen instead of the configuration's "listen" (default
                     127.0.0.1:8910; [::1]:8910 for IPv6). Any address other than loopback
                     needs "tls" and "token"; the Windows build has no TLS

The configuration, JSON:
  {"listen": "127.0.0.1:8910",
   "printers": {"counter": {"to": "net:192.168.1.100", "profile": "TM-T20II", "confirm": true}},
   "origins": ["http://localhost:8000"],
   "tls": {"certificate": "cert.pem", "key": "key.pem"}, "token": "a long secret",
   "maxBodyBytes": 1048576, "requestsPerMinute": 600, "connections": 32}
A printer also takes "timeoutMs" (connecting and writing, 3000) and "confirmTimeoutMs" (10000).

The API, every answer JSON, errors as {"error": {"code": "...", "message": "..."}}:
  GET  /v1/printers                   the configured printers and their last known status
  GET  /v1/printers/NAME/status       the printer's status, asked now
  POST /v1/printers/NAME/jobs         {"receipt": [ITEM, ...]} (a job file's list, without
                                      "file" or "image" items) or {"raw": "BASE64"}, and
                                      "confirm": true|false; answers once the job's outcome is
                                      known: "printed", "not printed", "unknown" or "sent"
  POST /v1/pairing                    {} asks for a pairing code, which this service logs;
                                      {"code": "482913"} pairs the page
  GET  /v1/events                     WebSocket: status changes and each job's progress

Only pages whose origin is in "origins", or paired, are served; requests without an Origin
only from this computer. Bodies over maxBodyBytes get 413, more than requestsPerMinute from one
page 429.
)";

// The flag tells whether a value follows the option. --foreground has none, and it is accepted
// without being looked at again.
constexpr KnownOption Known[] = {
    {"--config", true},
    {"--listen", true},
    {"--foreground", false},
};

}  // namespace

int RunBridge(const Arguments& args) {
    const Options options("bridge", args, Known);
    if (options.HelpAsked()) {
        std::fputs(Help, stdout);
        return ExitSuccess;
    }
    const std::string path = options.Value("--config").value_or(bridge::DefaultConfigPath());
    bridge::BridgeConfig config = bridge::LoadBridgeConfig(path);
    // Replaces the whole address, host and port together; the file's "listen" has by then been
    // parsed, so an error in it is reported even when this option is given.
    if (const auto listen = options.Value("--listen"))
        config.listen = bridge::ParseListen("--listen", *listen);
    bridge::CheckExposure(config);

    // Declared before the server, so it is destroyed after it and still exists while the server
    // shuts down.
    const Interruption interruption;
    const auto log = [](const std::string& line) {
        std::fprintf(stderr, "moxprint bridge: %s\n", line.c_str());
        std::fflush(stderr);
    };
    std::unique_ptr<bridge::BridgeServer> server;
    try {
        server = std::make_unique<bridge::BridgeServer>(config, path, log);
    } catch (const std::runtime_error& error) {
        throw PrinterFailure(std::string("bridge: ") + error.what());
    }
    std::string printers;
    for (const bridge::PrinterConfig& printer : config.printers)
        printers += (printers.empty() ? "" : ", ") + printer.name + " (" + printer.to + ")";
    const bridge::ListenAddress bound{config.listen.host, server->Port()};
    log(std::string("listening on ") + (config.tls ? "https://" : "http://") + bound.Text() +
        "; printers: " + (printers.empty() ? "none" : printers) + "; configuration " + path);
    while (!interruption.Asked()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    log("stopping");
    // Returning destroys the server, which stops the printers and the web server, so "stopping" is
    // logged before that work starts.
    return ExitSuccess;
}

}  // namespace mox::print
