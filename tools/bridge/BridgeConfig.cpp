/*
 * Turns the JSON configuration into a checked BridgeConfig and writes the list of origins back.
 * LoadBridgeConfig reads the file and ParseBridgeConfig walks it through Members, which checks
 * types and ranges and refuses keys that were not asked for; errors carry a prefix telling where
 * the value came from. ParseListen serves both the file and the command line. Parsing does not
 * judge whether the address may be exposed: CheckExposure does, and has to be called once the
 * address is final. SaveOrigins edits the file's JSON instead of writing out a BridgeConfig, so
 * the other keys survive.
 */
#include "bridge/BridgeConfig.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "moxprint/CommandLine.h"
#include "moxprint/Failures.h"
#include "moxprint/JsonErrorWords.h"
#include "moxprint/PortAddress.h"
#include "platform/Sockets.h"

namespace mox::bridge {
namespace {

using nlohmann::ordered_json;
using print::UsageError;

// Its shape, before any value is looked at: deeper than this is no configuration.
constexpr int MaxDepth = 8;

// `where` is put straight before each message, so it has to end in its own separator, such as ":
// ". The ordered JSON type keeps the keys in the file's order, which gives the printers their
// order and lets SaveOrigins write the file back without shuffling it.
ordered_json ParseObject(std::string_view text, const std::string& where) {
    const ordered_json::parser_callback_t bounded = [&](int depth, ordered_json::parse_event_t,
                                                        ordered_json&) {
        // Thrown from inside the parser, so a deeply nested text is given up before the rest of it
        // is read. A printer's own values lie at depth 3, well within the limit.
        if (depth > MaxDepth) throw UsageError(where + "nested too deeply");
        return true;
    };
    try {
        ordered_json parsed = ordered_json::parse(text.begin(), text.end(), bounded);
        if (!parsed.is_object())
            throw UsageError(where + "the configuration is one JSON object, {\"printers\": ...}");
        return parsed;
    } catch (const ordered_json::exception& error) {
        // Only the JSON library's own errors are reworded; the UsageErrors thrown inside the try
        // block pass by this handler.
        throw UsageError(where + print::JsonErrorWords(error.what()));
    }
}

// One object's members, each read once, its type checked; a key nobody read is refused.
class Members {
  public:
    // Keeps a reference, so the JSON object has to outlive this reader and the pointers Find and
    // Object return.
    Members(const ordered_json& object, std::string where)
        : object_(object), where_(std::move(where)) {}

    // The key is noted even when the object lacks it, because Done uses the notes both to accept
    // keys and to list the possible ones.
    const ordered_json* Find(const std::string& key) {
        read_.push_back(key);
        const auto found = object_.find(key);
        return found == object_.end() ? nullptr : &*found;
    }
    // A missing key gives nothing, and the caller picks the default. A JSON null is a present
    // value of the wrong type and is refused, and the same holds for the other typed readers.
    std::optional<std::string> String(const std::string& key) {
        const ordered_json* value = Find(key);
        if (!value) return std::nullopt;
        if (!value->is_string()) throw Wrong(key, "a string", *value);
        return value->get<std::string>();
    }
    std::optional<bool> Boolean(const std::string& key) {
        const ordered_json* value = Find(key);
        if (!value) return std::nullopt;
        if (!value->is_boolean()) throw Wrong(key, "true or false", *value);
        return value->get<bool>();
    }
    std::optional<std::uint64_t> Number(const std::string& key, std::uint64_t min,
                                        std::uint64_t max) {
        const ordered_json* value = Find(key);
        if (!value) return std::nullopt;
        // Both limits are allowed values. The type is tested first, so the value is only fetched
        // as unsigned when it is one: -5 and 3000.0 fail there, and 0 for "timeoutMs" fails
        // against its minimum of 1.
        if (!value->is_number_unsigned() || value->get<std::uint64_t>() < min ||
            value->get<std::uint64_t>() > max)
            throw Wrong(key,
                        "a whole number from " + std::to_string(min) + " to " + std::to_string(max),
                        *value);
        return value->get<std::uint64_t>();
    }
    const ordered_json* Object(const std::string& key) {
        const ordered_json* value = Find(key);
        if (value && !value->is_object()) throw Wrong(key, "an object", *value);
        return value;
    }
    std::string Where(const std::string& key) const { return where_ + "\"" + key + "\""; }
    UsageError Wrong(const std::string& key, const std::string& wanted,
                     const ordered_json& value) const {
        return UsageError(Where(key) + " takes " + wanted + ", not " + value.dump());
    }
    // Call once every key the object may have was asked for.
    void Done() const {
        // Without this, a misspelt key would silently leave its default in force. A printer with
        // "profil" gets: "profil": no such key; the keys are to, profile, confirm, timeoutMs,
        // confirmTimeoutMs.
        for (const auto& [key, value] : object_.items()) {
            if (std::find(read_.begin(), read_.end(), key) != read_.end()) continue;
            std::string known;
            for (const std::string& name : read_) known += (known.empty() ? "" : ", ") + name;
            throw UsageError(Where(key) + ": no such key; the keys are " + known);
        }
    }

  private:
    const ordered_json& object_;
    std::string where_;
    std::vector<std::string> read_;
};

PrinterConfig ReadPrinter(const std::string& name, const ordered_json& value,
                          const std::string& where) {
    const std::string place = where + "printer \"" + name + "\" ";
    if (!value.is_object())
        throw UsageError(place + "is an object, {\"to\": \"net:192.168.1.100\"}");
    Members members(value, place);
    PrinterConfig printer;
    printer.name = name;
    const auto to = members.String("to");
    if (!to) throw UsageError(place + "has no \"to\"; give its port, e.g. \"net:192.168.1.100\"");
    try {
        // Called only for its check, its result dropped: the printer keeps the text as written. A
        // bad port is thus reported at start, under the key's name, and not at the first job.
        print::ParsePortAddress(*to);
    } catch (const UsageError& error) {
        throw UsageError(members.Where("to") + ": " + error.what());
    }
    printer.to = *to;
    printer.profile = members.String("profile").value_or("");
    printer.confirm = members.Boolean("confirm").value_or(true);
    // When the key is absent, the default in PrinterConfig stays. Both timeouts may be 1 ms to
    // 600000 ms, which is ten minutes.
    if (const auto ms = members.Number("timeoutMs", 1, 600000))
        printer.timeout = std::chrono::milliseconds(*ms);
    if (const auto ms = members.Number("confirmTimeoutMs", 1, 600000))
        printer.confirmTimeout = std::chrono::milliseconds(*ms);
    members.Done();
    return printer;
}

}  // namespace

bool ListenAddress::Loopback() const {
    return host.rfind("127.", 0) == 0 || host == "::1";
}

std::string ListenAddress::Text() const {
    // The host is stored without brackets, and a colon in it can only mean IPv6. "::1" with port
    // 8910 becomes "[::1]:8910", which ParseListen reads back.
    const bool ipv6 = host.find(':') != std::string::npos;
    return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

ListenAddress ParseListen(const std::string& what, const std::string& text) {
    // The last colon separates the port, since an IPv6 address has colons of its own: "[::1]:8910"
    // splits into "[::1]" and "8910". A colon in first place is refused, so the host below has at
    // least one character for front() and back().
    const auto colon = text.rfind(':');
    const std::string example = "; give HOST:PORT, e.g. 127.0.0.1:8910";
    if (colon == std::string::npos || colon == 0)
        throw UsageError(what + " " + text + ": no port" + example);
    // 0 takes any free port, which the service then logs.
    const auto port = print::ParseNumber(text.substr(colon + 1), 0, 65535);
    if (!port) throw UsageError(what + " " + text + ": the port is 0 to 65535" + example);
    const std::string host = text.substr(0, colon);
    if (host.front() == '[') {
        const auto ipv6 = host.back() == ']' ? tools::CanonicalIpv6(host.substr(1, host.size() - 2))
                                             : std::nullopt;
        if (!ipv6)
            throw UsageError(what + " " + text +
                             ": not an IPv6 address in brackets, such as [::1]" + example);
        return {*ipv6, static_cast<std::uint16_t>(*port)};
    }
    // A name is resolved once, here, and its address stored. Loopback and CheckExposure therefore
    // judge the very address the server binds, whatever the name resolves to later.
    const auto ip = tools::ResolveIpv4(host);
    if (!ip) throw UsageError(what + " " + text + ": no IPv4 address is known for " + host);
    return {print::FormatIpv4(*ip), static_cast<std::uint16_t>(*port)};
}

bool IsOrigin(std::string_view text) {
    for (const std::string_view scheme : {"http://", "https://"}) {
        if (text.rfind(scheme, 0) != 0) continue;
        const std::string_view rest = text.substr(scheme.size());
        return !rest.empty() && rest.find_first_of("/?#@ ") == std::string_view::npos;
    }
    return false;
}

BridgeConfig ParseBridgeConfig(std::string_view text, const std::string& where) {
    const ordered_json parsed = ParseObject(text, where);
    Members members(parsed, where);
    BridgeConfig config;
    if (const auto listen = members.String("listen"))
        config.listen = ParseListen(members.Where("listen"), *listen);
    if (const ordered_json* printers = members.Object("printers")) {
        for (const auto& [name, value] : printers->items()) {
            // The name becomes one segment of /v1/printers/NAME/jobs, so characters that would end
            // the segment or begin an escape are refused, and so is an empty name.
            if (name.empty() || name.find_first_of("/?#% ") != std::string::npos)
                throw UsageError(where + "printer \"" + name +
                                 "\": a name is a word that can stand in a URL path, such as "
                                 "\"counter\"");
            config.printers.push_back(ReadPrinter(name, value, where));
        }
    }
    if (const ordered_json* origins = members.Find("origins")) {
        if (!origins->is_array()) throw members.Wrong("origins", "a list of origins", *origins);
        for (const ordered_json& origin : *origins) {
            if (!origin.is_string() || !IsOrigin(origin.get<std::string>()))
                throw UsageError(members.Where("origins") + ": " + origin.dump() +
                                 " is no origin; give scheme, host and port, such as "
                                 "\"http://localhost:8000\"");
            config.origins.push_back(origin.get<std::string>());
        }
    }
    if (const ordered_json* tls = members.Object("tls")) {
        Members files(*tls, members.Where("tls") + " ");
        const auto certificate = files.String("certificate");
        const auto key = files.String("key");
        // Comes before the check for both files, so that {"certificate": ..., "keys": ...} is
        // answered with the misspelt "keys" and not with a missing "key".
        files.Done();
        if (!certificate || !key)
            throw UsageError(members.Where("tls") +
                             " takes both \"certificate\" and \"key\", PEM files");
        config.tls = TlsFiles{*certificate, *key};
    }
    config.token = members.String("token").value_or("");
    // At least 1 KiB and at most 64 MiB (67108864 bytes).
    if (const auto bytes = members.Number("maxBodyBytes", 1024, 64 * 1024 * 1024))
        config.maxBodyBytes = *bytes;
    if (const auto rate = members.Number("requestsPerMinute", 1, 1000000))
        config.requestsPerMinute = static_cast<std::uint32_t>(*rate);
    // The server gives half of these to event listeners, so the minimum of 4 still leaves 2 for
    // them and 2 for requests.
    if (const auto connections = members.Number("connections", 4, 1024))
        config.connections = static_cast<std::uint32_t>(*connections);
    // Has to stay after the last read above: a key asked for later would be refused here as
    // unknown.
    members.Done();
    return config;
}

BridgeConfig LoadBridgeConfig(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Only a missing file means the defaults. One that exists but cannot be opened is an
        // error, or the bridge would start without the printers and limits its owner set.
        if (errno == ENOENT) return {};
        throw UsageError("--config " + path + ": cannot read the file (" + std::strerror(errno) +
                         ")");
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseBridgeConfig(text.str(), "--config " + path + ": ");
}

std::string DefaultConfigPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // Windows has no HOME unless a shell of Unix's set it.
    const char* appData = std::getenv("APPDATA");
    // The first that is set wins. An empty XDG_CONFIG_HOME counts as unset; with HOME=/home/user
    // the result is /home/user/.config/moxprint/bridge.json. With none of the three, the path is
    // relative to the working directory.
    const std::filesystem::path base = xdg && *xdg ? std::filesystem::path(xdg)
                                       : home      ? std::filesystem::path(home) / ".config"
                                       : appData   ? std::filesystem::path(appData)
                                                   : std::filesystem::path(".config");
    return (base / "moxprint" / "bridge.json").string();
}

void SaveOrigins(const std::string& path, const std::vector<std::string>& origins) {
    ordered_json config = ordered_json::object();
    // Read again at each save, so that changes made to the file since the start are kept. The
    // stream lives only as long as this if statement, and is closed before the rename below, which
    // Windows could otherwise refuse.
    if (std::ifstream in(path, std::ios::binary); in) {
        std::ostringstream text;
        text << in.rdbuf();
        config = ParseObject(text.str(), path + ": ");
    }
    // An existing "origins" keeps its place among the keys; a new one goes last.
    config["origins"] = origins;
    const std::filesystem::path target(path);
    std::error_code error;
    // The error is not looked at here: without the folder, opening the temporary file fails and is
    // reported below.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), error);
    // Written beside it and renamed over it, so that a crash leaves the old file or the new one.
    const std::filesystem::path temporary = target.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << config.dump(2) << '\n';
        if (!out) throw std::runtime_error("cannot write " + temporary.string());
    }
    std::filesystem::rename(temporary, target, error);
    if (error) throw std::runtime_error("cannot replace " + path + ": " + error.message());
}

void CheckExposure(const BridgeConfig& config) {
    if (config.listen.Loopback()) return;
    // Both are needed: TLS alone would let in anyone on the network, and a token without TLS would
    // cross it in clear text.
    if (!config.tls || config.token.empty())
        throw UsageError("listening on " + config.listen.Text() +
                         ", which other computers reach, needs \"tls\" (a certificate and key) "
                         "and a \"token\" in the configuration; or listen on 127.0.0.1");
}

}  // namespace mox::bridge
