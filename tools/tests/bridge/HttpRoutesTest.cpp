/*
 * Drives the bridge's HTTP routes directly with made-up requests, without a socket. A request goes
 * to Admit first, which either answers it at once (a refusal or a preflight) or lets it through to
 * Handle. The cases cover the checks on origin, host, address, path, method and token, the CORS
 * headers that go with the answers, and pairing, which adds an origin to the allowed ones while
 * the routes are running. The fixture's configuration has one printer, one allowed origin and no
 * token; the token cases build their own routes.
 */
#include "bridge/HttpRoutes.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace mox::bridge {
namespace {

// Both the one configured origin and the default origin of a test request, so a request passes the
// origin check unless a case changes it.
constexpr const char* Page = "http://localhost:8000";

// Names are compared with their exact case, and a missing header gives the same empty text as an
// empty one. That is how the tests check that a header was left out.
std::string Header(const HttpResponse& response, const std::string& name) {
    for (const auto& [key, value] : response.headers)
        if (key == name) return value;
    return {};
}

// Gives empty text for an answer without an error. The body has to be JSON, or the parser throws
// and the test fails.
std::string Code(const HttpResponse& response) {
    const auto body = nlohmann::json::parse(response.body);
    return body.contains("error") ? body["error"]["code"].get<std::string>() : "";
}

class HttpRoutesTest : public testing::Test {
  protected:
    static BridgeConfig Config(const std::string& token = {}) {
        BridgeConfig config;
        PrinterConfig printer;
        printer.name = "counter";
        printer.to = "net:127.0.0.1:1";
        config.printers.push_back(printer);
        config.origins = {Page};
        config.token = token;
        return config;
    }
    static HttpRequest Request(std::string method, std::string path, std::string origin = Page) {
        HttpRequest request;
        request.method = std::move(method);
        request.path = std::move(path);
        request.origin = std::move(origin);
        request.host = "127.0.0.1:8910";
        request.remoteAddress = "127.0.0.1";
        return request;
    }
    // What a request is answered, body and all.
    HttpResponse Answer(HttpRoutes& routes, const HttpRequest& request) {
        // The order matters: Handle is called only when Admit returned nothing, so the checks are
        // over before the body is used.
        if (auto refused = routes.Admit(request)) return *refused;
        return routes.Handle(request);
    }

    // Members are built from top to bottom: the log writes to this list and the routes take the
    // log, so both have to come before the routes.
    std::vector<std::string> logged;
    HttpRoutes::Log log = [this](const std::string& line) { logged.push_back(line); };
    HttpRoutes routes{Config(), "", log, [](const nlohmann::ordered_json&) {},
                      [] { return false; }};
};

TEST_F(HttpRoutesTest, RequestsAreGatedBeforeTheirBodies) {
    struct Case {
        const char* what;
        HttpRequest request;
        int status;
        const char* code;
    };
    HttpRequest noOrigin = Request("GET", "/v1/printers", "");
    HttpRequest remoteNoOrigin = noOrigin;
    remoteNoOrigin.remoteAddress = "192.168.1.20";
    // Only the host changes and the origin stays the allowed one, so a 403 in these rows comes
    // from the host alone.
    const auto asHost = [](const char* host) {
        HttpRequest request = Request("GET", "/v1/printers");
        request.host = host;
        return request;
    };
    // A path that does not exist gives 404, and a known path with the wrong method gives 405. A
    // plain GET for the events gives 400 but shares the code method-not-allowed, so the status and
    // the code have to be compared separately.
    const Case cases[] = {
        {"allowed page", Request("GET", "/v1/printers"), 200, ""},
        {"script here", noOrigin, 200, ""},
        {"localhost", asHost("localhost:8910"), 200, ""},
        {"localhost without port", asHost("localhost"), 200, ""},
        {"IPv6 loopback", asHost("[::1]:8910"), 200, ""},
        {"IPv6 loopback without port", asHost("[::1]"), 200, ""},
        {"other IPv6 address", asHost("[fe80::1]:8910"), 403, "origin-not-allowed"},
        {"script elsewhere", remoteNoOrigin, 403, "origin-not-allowed"},
        {"other page", Request("GET", "/v1/printers", "http://evil.example"), 403,
         "origin-not-allowed"},
        {"other host name", asHost("attacker.example:8910"), 403, "origin-not-allowed"},
        {"no such path", Request("GET", "/v2/printers"), 404, "not-found"},
        {"no such printer path", Request("GET", "/v1/printers/counter/jobs/1"), 404, "not-found"},
        {"wrong method", Request("POST", "/v1/printers"), 405, "method-not-allowed"},
        {"jobs by GET", Request("GET", "/v1/printers/counter/jobs"), 405, "method-not-allowed"},
        {"unknown printer", Request("GET", "/v1/printers/kitchen/status"), 404, "unknown-printer"},
        {"events without WebSocket", Request("GET", "/v1/events"), 400, "method-not-allowed"},
    };
    for (const Case& c : cases) {
        const HttpResponse response = Answer(routes, c.request);
        EXPECT_EQ(response.status, c.status) << c.what << ": " << response.body;
        EXPECT_EQ(Code(response), c.code) << c.what;
        // The header follows the origin and not the outcome: the 403 for a wrong host and the 404s
        // still carry it when the page is allowed. Without it a browser would keep the error's
        // body from the page.
        EXPECT_EQ(Header(response, "Access-Control-Allow-Origin"),
                  c.request.origin == Page ? Page : "")
            << c.what;
    }
}

TEST_F(HttpRoutesTest, PreflightsAnswerAllowedOriginsAndPairingOnly) {
    HttpRequest allowed = Request("OPTIONS", "/v1/printers/counter/jobs");
    allowed.privateNetwork = true;
    // Admit answers a preflight itself, even a good one, so a filled result here does not mean a
    // refusal.
    const auto answer = routes.Admit(allowed);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(Header(*answer, "Access-Control-Allow-Origin"), Page);
    EXPECT_EQ(Header(*answer, "Access-Control-Allow-Methods"), "GET, POST");
    EXPECT_EQ(Header(*answer, "Access-Control-Allow-Headers"), "Content-Type, Authorization");
    EXPECT_EQ(Header(*answer, "Access-Control-Allow-Private-Network"), "true");
    // Tells caches that the answer depends on the Origin header, so that one page's answer is not
    // reused for another.
    EXPECT_EQ(Header(*answer, "Vary"), "Origin");
    EXPECT_FALSE(Header(*answer, "Access-Control-Max-Age").empty());
    EXPECT_EQ(Header(*answer, "Access-Control-Allow-Credentials"), "");

    const auto other = routes.Admit(Request("OPTIONS", "/v1/printers", "http://evil.example"));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 403);
    EXPECT_EQ(Header(*other, "Access-Control-Allow-Origin"), "");

    // A page that is not yet allowed must be able to ask for pairing, so this path answers its
    // preflight with its own origin. The private network header stays out because this request did
    // not ask for it.
    const auto pairing = routes.Admit(Request("OPTIONS", "/v1/pairing", "http://new.example"));
    ASSERT_TRUE(pairing);
    EXPECT_EQ(pairing->status, 200);
    EXPECT_EQ(Header(*pairing, "Access-Control-Allow-Origin"), "http://new.example");
    EXPECT_EQ(Header(*pairing, "Access-Control-Allow-Private-Network"), "");
}

TEST_F(HttpRoutesTest, PairingLogsTheCodeAndLetsThePageIn) {
    const std::string page = "http://new.example";
    HttpRequest ask = Request("POST", "/v1/pairing", page);
    // An empty object asks for a code, and an object with "code" hands one in.
    ask.body = "{}";
    const HttpResponse asked = Answer(routes, ask);
    EXPECT_EQ(asked.body, R"({"pairing":"requested"})");
    ASSERT_EQ(logged.size(), 1u);
    const std::string prefix = "pairing code for " + page + ": ";
    ASSERT_EQ(logged[0].rfind(prefix, 0), 0u) << logged[0];
    // The answer to the page says only "requested"; the code itself is found in the log line,
    // after the prefix checked above.
    const std::string code = logged[0].substr(prefix.size());
    EXPECT_EQ(code.size(), 6u);

    HttpRequest give = Request("POST", "/v1/pairing", page);
    // A number is refused here, while the code below goes in as text, a form that can also hold
    // leading zeros.
    give.body = R"({"code": 482913})";
    EXPECT_EQ(Code(Answer(routes, give)), "bad-pairing-code");
    give.body = R"({"code": ")" + code + "\"}";
    // No configuration file to save into here: the page is in until the service stops.
    EXPECT_EQ(Answer(routes, give).body, R"({"pairing":"accepted"})");
    EXPECT_EQ(Answer(routes, Request("GET", "/v1/printers", page)).status, 200);

    // Without an origin there is no page to let in, so the request is refused with the same error
    // as a wrong code.
    HttpRequest script = Request("POST", "/v1/pairing", "");
    EXPECT_EQ(Code(Answer(routes, script)), "bad-pairing-code");
}

TEST(HttpRoutesTokenTest, TheTokenComesAsBearerOrForEventsInTheQuery) {
    BridgeConfig config;
    config.token = "s3cret";
    HttpRoutes routes(
        config, "", [](const std::string&) {}, [](const nlohmann::ordered_json&) {},
        [] { return false; });
    struct Case {
        const char* path;
        const char* authorization;
        const char* query;
        bool admitted;
    };
    // The token has to match whole, one character less or more is refused, and "Bearer" is
    // compared with its case. The query counts only for /v1/events, since a browser page cannot
    // set an Authorization header on a WebSocket. There the token may follow other parameters, as
    // in a=1&token=s3cret.
    const Case cases[] = {
        {"/v1/printers", "", "", false},
        {"/v1/printers", "Bearer s3cre", "", false},
        {"/v1/printers", "Bearer s3cret!", "", false},
        {"/v1/printers", "bearer s3cret", "", false},
        {"/v1/printers", "Bearer s3cret", "", true},
        {"/v1/printers", "", "token=s3cret", false},
        {"/v1/events", "", "a=1&token=s3cret", true},
        {"/v1/events", "", "token=wrong", false},
    };
    for (const Case& c : cases) {
        // The origin is left unset and the address is loopback, as for a local script, so the
        // token is what decides each row.
        HttpRequest request;
        request.method = "GET";
        request.path = c.path;
        request.authorization = c.authorization;
        request.query = c.query;
        request.remoteAddress = "127.0.0.1";
        const auto refused = routes.Admit(request);
        EXPECT_EQ(!refused, c.admitted) << c.path << " " << c.authorization << " " << c.query;
        if (refused) {
            EXPECT_EQ(refused->status, 401);
        }
    }
}

}  // namespace
}  // namespace mox::bridge
