/*
 * Puts the routes and the event hub on the civetweb server. A request is copied from civetweb's
 * structures into an HttpRequest, admitted or refused on its headers, given its body if it is a
 * POST, and answered by HttpRoutes. WebSocket clients go through connect, ready, data and close
 * callbacks, and join the hub in the second. The callbacks run on civetweb's threads and reach the
 * routes and the hub through plain pointers, so the destructor stops the web server before it lets
 * the routes go.
 */
#include "bridge/BridgeServer.h"

#include <civetweb.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/BridgeError.h"
#include "bridge/BridgeTls.h"

namespace mox::bridge {

// A WebSocket callback gets a single data pointer, so this bundles the two objects it needs. It
// owns neither; BridgeServer keeps them until the web server has stopped.
struct Listening {
    HttpRoutes* routes;
    EventHub* hub;
};

namespace {

// Header lines a request may bring, in bytes: the rest of its memory is the bounded body.
constexpr const char* MaxHeaderBytes = "16384";
// Text, like the other limits here, because civetweb takes its options as strings.
constexpr const char* RequestTimeoutMs = "10000";
// Pings keep an idle listener's connection open and find the ones that went away.
constexpr const char* WebSocketTimeoutMs = "30000";

// A missing header and an empty one look the same to the routes.
std::string Header(const mg_connection* connection, const char* name) {
    const char* value = mg_get_header(connection, name);
    return value ? value : "";
}

HttpRequest RequestOf(const mg_connection* connection) {
    const mg_request_info* info = mg_get_request_info(connection);
    HttpRequest request;
    request.method = info->request_method ? info->request_method : "";
    // civetweb gives the path already URL-decoded, and null when the request does not address a
    // resource of this server.
    request.path = info->local_uri ? info->local_uri : "";
    request.query = info->query_string ? info->query_string : "";
    request.origin = Header(connection, "Origin");
    request.host = Header(connection, "Host");
    request.authorization = Header(connection, "Authorization");
    request.privateNetwork = Header(connection, "Access-Control-Request-Private-Network") == "true";
    request.remoteAddress = info->remote_addr;
    return request;
}

void Send(mg_connection* connection, const HttpResponse& response, bool close = false) {
    mg_response_header_start(connection, response.status);
    mg_response_header_add(connection, "Content-Type", "application/json", -1);
    // The length tells the client where the answer ends, which it has to know on a connection kept
    // open for further requests.
    const std::string length = std::to_string(response.body.size());
    mg_response_header_add(connection, "Content-Length", length.c_str(), -1);
    for (const auto& [name, value] : response.headers)
        mg_response_header_add(connection, name.c_str(), value.c_str(), -1);
    // A body left unread would be taken for the next request.
    if (close) mg_response_header_add(connection, "Connection", "close", -1);
    mg_response_header_send(connection);
    mg_write(connection, response.body.data(), response.body.size());
}

// Reads the body up to `limit` bytes; nothing when it is longer.
std::optional<std::string> ReadBody(mg_connection* connection, std::size_t limit) {
    // -1 when the client declared no length, which passes this test; the loop then counts what
    // really arrives. With a limit of 1048576, a declared 2000000 is refused unread, while an
    // undeclared body may fill 128 pieces of 8192 bytes, and one byte more refuses it.
    const long long declared = mg_get_request_info(connection)->content_length;
    if (declared > static_cast<long long>(limit)) return std::nullopt;
    std::string body;
    char piece[8192];
    for (;;) {
        const int got = mg_read(connection, piece, sizeof piece);
        if (got <= 0) break;
        if (body.size() + static_cast<std::size_t>(got) > limit) return std::nullopt;
        body.append(piece, static_cast<std::size_t>(got));
    }
    return body;
}

// The status returned tells civetweb that the request was handled; 0 would make it go on to its
// own handling.
int HandleRequest(mg_connection* connection, void* data) {
    HttpRoutes& routes = *static_cast<HttpRoutes*>(data);
    HttpRequest request = RequestOf(connection);
    try {
        // Decided on the headers alone, so a page that is not let in cannot make the bridge take
        // in a large body.
        if (auto refused = routes.Admit(request)) {
            const bool bodyLeft =
                mg_get_request_info(connection)->content_length != 0 && request.method != "GET";
            Send(connection, *refused, bodyLeft);
            return refused->status;
        }
        if (request.method == "POST") {
            auto body = ReadBody(connection, routes.MaxBodyBytes());
            if (!body) {
                const HttpResponse tooLarge = routes.BodyTooLarge(request);
                Send(connection, tooLarge, true);
                return tooLarge.status;
            }
            request.body = std::move(*body);
        }
        const HttpResponse response = routes.Handle(request);
        Send(connection, response);
        return response.status;
    } catch (const std::exception& error) {
        // Exceptions have to end here, since civetweb is C code and cannot pass them on. Part of
        // the body may still be unread at this point, so the connection is closed.
        Send(connection, {500, {}, ErrorBody("internal-error", error.what())}, true);
        return 500;
    }
}

int EventsConnect(const mg_connection* connection, void* data) {
    const Listening& listening = *static_cast<Listening*>(data);
    try {
        // 0 lets the handshake go on, anything else ends it. Nothing is reserved yet: HasRoom only
        // spares a client the handshake when the hub is full already.
        return listening.routes->AdmitEvents(RequestOf(connection)) && listening.hub->HasRoom() ? 0
                                                                                                : 1;
    } catch (const std::exception&) {
        return 1;
    }
}

void EventsReady(mg_connection* connection, void* data) {
    const Listening& listening = *static_cast<Listening*>(data);
    for (const std::string& event : listening.routes->CurrentStatusEvents())
        mg_websocket_write(connection, MG_WEBSOCKET_OPCODE_TEXT, event.data(), event.size());
    // Join has the last word, as others may have joined since EventsConnect looked. With one place
    // left, two clients can both pass HasRoom, and the later one gets a close frame here.
    if (!listening.hub->Join(connection)) {
        mg_websocket_write(connection, MG_WEBSOCKET_OPCODE_CONNECTION_CLOSE, "", 0);
        return;
    }
    // From here on the listener hears every event: a page (or a test) can wait for this.
    constexpr std::string_view ListeningEvent = R"({"type":"listening"})";
    mg_websocket_write(connection, MG_WEBSOCKET_OPCODE_TEXT, ListeningEvent.data(),
                       ListeningEvent.size());
}

int EventsData(mg_connection*, int bits, char*, std::size_t, void*) {
    // What a listener sends is not read; a close ends the connection.
    return (bits & 0x0F) == MG_WEBSOCKET_OPCODE_CONNECTION_CLOSE ? 0 : 1;
}

void EventsClose(const mg_connection* connection, void* data) {
    // The hub knows a listener by its connection pointer, the same one EventsReady gave to Join;
    // the cast only removes the const this callback adds.
    static_cast<Listening*>(data)->hub->Leave(const_cast<mg_connection*>(connection));
}

}  // namespace

BridgeServer::BridgeServer(const BridgeConfig& config, const std::string& configPath,
                           HttpRoutes::Log log)
    : config_(config),
      // Half the connections for listeners, so that requests always have some.
      hub_(std::max<std::size_t>(1, config.connections / 2),
           [](void* listener, const std::string& frame) {
               return mg_websocket_write(static_cast<mg_connection*>(listener),
                                         MG_WEBSOCKET_OPCODE_TEXT, frame.data(), frame.size()) > 0;
           }) {
    routes_ = std::make_unique<HttpRoutes>(
        config_, configPath, std::move(log),
        [this](const nlohmann::ordered_json& event) {
            // Text that is not UTF-8 gets replacement characters; by default dump would throw on
            // it.
            hub_.Publish(event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        },
        [this] { return hub_.Listeners() > 0; });

    // Checked before the library is initialised, so there is nothing to undo. From mg_init_library
    // on, each failure has to call mg_exit_library itself, because the destructor does not run
    // when the constructor throws.
    if (config_.tls && !HasTls())
        throw std::runtime_error(
            "this build of moxprint has no TLS; listen on 127.0.0.1 "
            "without \"tls\" instead");
    const unsigned features = MG_FEATURES_WEBSOCKET | (config_.tls ? MG_FEATURES_TLS : 0);
    const unsigned working = mg_init_library(features);
    if (working != features) {
        mg_exit_library();
        throw std::runtime_error((working & MG_FEATURES_WEBSOCKET) == 0
                                     ? "the web server library has no WebSocket"
                                     : "the web server library cannot start TLS");
    }
    const std::pair<const char*, std::string> settings[] = {
        {"listening_ports", config_.listen.Text() + (config_.tls ? "s" : "")},
        {"num_threads", std::to_string(config_.connections)},
        {"max_request_size", MaxHeaderBytes},
        {"request_timeout_ms", RequestTimeoutMs},
        {"websocket_timeout_ms", WebSocketTimeoutMs},
        {"enable_websocket_ping_pong", "yes"},
        {"enable_keep_alive", "yes"},
        // The server writes an answer's header lines one by one: without this, the rest of an
        // answer on a kept connection waits for the page's delayed acknowledgement.
        {"tcp_nodelay", "1"},
        // CORS is the routes' to answer, origin by origin.
        {"access_control_allow_origin", ""},
        {"access_control_allow_methods", ""},
        {"access_control_allow_headers", ""},
    };
    std::vector<const char*> options;
    // Bound by reference on purpose: the pointers collected here lead into the strings of
    // `settings`, which stay in place until mg_start has read them. The list alternates names and
    // values and ends with a null.
    for (const auto& [name, value] : settings) {
        options.push_back(name);
        options.push_back(value.c_str());
    }
    options.push_back(nullptr);
    mg_callbacks callbacks{};
    if (config_.tls) callbacks.init_ssl = LoadTlsFiles;
    // The second argument is handed to LoadTlsFiles as its user data. It points into the member
    // config_ and not into the parameter, so it stays valid as long as the server runs.
    context_ = mg_start(&callbacks, config_.tls ? &*config_.tls : nullptr, options.data());
    if (!context_) {
        routes_.reset();
        mg_exit_library();
        throw std::runtime_error("cannot listen on " + config_.listen.Text() +
                                 (config_.tls ? " with TLS (are the certificate and key PEM "
                                                "files that belong together?)"
                                              : "") +
                                 "; is another service on that port?");
    }
    mg_server_port bound{};
    // Gives the real port when 0 was configured; if the library does not report one, the
    // configured port stands.
    port_ = mg_get_server_ports(context_, 1, &bound) == 1 ? static_cast<std::uint16_t>(bound.port)
                                                          : config_.listen.port;
    listening_ = std::make_unique<Listening>(Listening{routes_.get(), &hub_});
    // "/" matches every path, so the routes see each plain request and answer unknown paths
    // themselves. WebSocket handshakes are looked up separately.
    mg_set_request_handler(context_, "/", HandleRequest, routes_.get());
    mg_set_websocket_handler(context_, "/v1/events", EventsConnect, EventsReady, EventsData,
                             EventsClose, listening_.get());
}

BridgeServer::~BridgeServer() {
    // The order matters. The printers stop first, while the connections their events are written
    // to still exist. mg_stop then waits for civetweb's threads, which may be inside a handler
    // using the routes, so the routes go only after it.
    routes_->StopPrinters();
    mg_stop(context_);
    routes_.reset();
    mg_exit_library();
}

}  // namespace mox::bridge
