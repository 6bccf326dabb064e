/*
 * Answers the bridge's HTTP requests in two steps. Admit judges the head of a request and returns
 * either a finished answer, which is a refusal or a preflight's, or nothing. After nothing, Handle
 * runs the route that Match finds for the path, and it relies on Admit for the token, the origin
 * and the method. Routes report failure by throwing BridgeError, which Handle turns into a JSON
 * error; the answers are built in Json, which adds the CORS headers. The map of queues is filled
 * in the constructor and not changed afterwards, so threads look printers up in it without a lock.
 */
#include "bridge/HttpRoutes.h"

#include <nlohmann/json.hpp>

#include "bridge/BridgeError.h"
#include "bridge/JobRequest.h"
#include "bridge/StatusObject.h"

namespace mox::bridge {
namespace {

using nlohmann::ordered_json;

constexpr const char* PrintersPath = "/v1/printers";
constexpr const char* PairingPath = "/v1/pairing";
constexpr const char* EventsPath = "/v1/events";
// How long a browser may keep a preflight's answer.
constexpr const char* PreflightSeconds = "600";

// What a path asks for. The printer's name is set for Status and Jobs and stays empty otherwise;
// the method is the one the route takes, which Admit compares with the request's. A default-made
// match is None, the answer for a path that fits nothing.
struct RouteMatch {
    enum Kind { List, Status, Jobs, Pairing, Events, None } kind = None;
    std::string printer;
    const char* method = "GET";
};

// "/v1/printers/counter/jobs" -> Jobs on "counter".
RouteMatch Match(const std::string& path) {
    if (path == PrintersPath) return {RouteMatch::List, {}, "GET"};
    if (path == PairingPath) return {RouteMatch::Pairing, {}, "POST"};
    if (path == EventsPath) return {RouteMatch::Events, {}, "GET"};
    // The slash belongs to the prefix, so that "/v1/printersold/x/jobs" does not pass for a
    // printer's path.
    const std::string prefix = std::string(PrintersPath) + "/";
    if (path.rfind(prefix, 0) != 0) return {};
    const std::string rest = path.substr(prefix.size());
    // For "counter/jobs" the slash is at 7, which gives the name "counter" and the tail "jobs".
    // "counter" alone has no slash and "/jobs" has an empty name, so both are None. "a/b/jobs"
    // leaves the tail "b/jobs" and is None too: a name that holds a slash cannot be reached by
    // path.
    const auto slash = rest.find('/');
    if (slash == std::string::npos || slash == 0) return {};
    const std::string tail = rest.substr(slash + 1);
    if (tail == "status") return {RouteMatch::Status, rest.substr(0, slash), "GET"};
    if (tail == "jobs") return {RouteMatch::Jobs, rest.substr(0, slash), "POST"};
    return {};
}

// The name in a Host header, without its port; an IPv6 address keeps its brackets.
std::string HostName(const std::string& host) {
    const std::size_t end = host.rfind(':');
    // The last colon starts a port unless a closing bracket follows it. "localhost:9000" becomes
    // "localhost" and "[::1]:9000" becomes "[::1]", while in a bare "[::1]" the last colon is
    // inside the brackets and the text is kept whole.
    const bool portAfter = end != std::string::npos && host.find(']', end) == std::string::npos;
    return portAfter ? host.substr(0, end) : host;
}

// In constant time, so that how long it takes tells nothing of the token.
bool SameSecret(const std::string& given, const std::string& secret) {
    if (given.size() != secret.size()) return false;
    // Volatile, so that the compiler cannot stop at the first difference.
    volatile unsigned char differ = 0;
    // Differences are gathered with OR, so a bit once set stays set and the loop runs to the end
    // wherever the first difference is. The sizes are equal here, so both indexes are in range.
    for (std::size_t i = 0; i < secret.size(); ++i)
        differ = differ | static_cast<unsigned char>(given[i] ^ secret[i]);
    return differ == 0;
}

// The value of the first "token" parameter, as it stands in the query, with no percent-decoding;
// empty when there is none. In "a=1&token=abc" the first part ends at 3 and does not match, the
// next starts at 4 and ends at 13, and the value is the 13 - 4 - 6 = 3 characters from 10 on.
std::string TokenInQuery(const std::string& query) {
    const std::string key = "token=";
    std::size_t at = 0;
    while (at < query.size()) {
        const std::size_t end = std::min(query.find('&', at), query.size());
        if (query.compare(at, key.size(), key) == 0)
            return query.substr(at + key.size(), end - at - key.size());
        // Steps over the '&'. After the last part this is one past the size, which ends the loop.
        at = end + 1;
    }
    return {};
}

// One line of JSON. Bytes that are not UTF-8 become the replacement character; the strict setting
// would throw a json exception instead, and Handle catches BridgeError alone.
std::string Dump(const ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

HttpRoutes::HttpRoutes(const BridgeConfig& config, std::string configPath, Log log,
                       PrinterQueue::Publish publish, std::function<bool()> watched)
    : config_(config),
      configPath_(std::move(configPath)),
      log_(std::move(log)),
      origins_(config.origins),
      rate_(config.requestsPerMinute) {
    for (const PrinterConfig& printer : config_.printers)
        queues_.emplace(printer.name, std::make_unique<PrinterQueue>(printer, publish, watched));
}

// Whether the page's script may read the answer. Pairing is open to any origin, since a page that
// is not paired yet has to read how its pairing went; elsewhere the origin must be allowed
// already. The refusal of an unknown origin therefore carries no CORS header, and the browser
// keeps its text from the page.
bool HttpRoutes::CorsFor(const HttpRequest& request) const {
    if (request.origin.empty()) return false;
    return Match(request.path).kind == RouteMatch::Pairing || origins_.Allowed(request.origin);
}

HttpResponse HttpRoutes::Json(const HttpRequest& request, const std::string& body,
                              int status) const {
    HttpResponse response{status, {{"Cache-Control", "no-store"}}, body};
    if (CorsFor(request)) {
        // Names the one origin that asked rather than "*", so the answer differs by origin, and
        // Vary tells caches so.
        response.headers.emplace_back("Access-Control-Allow-Origin", request.origin);
        response.headers.emplace_back("Vary", "Origin");
    }
    return response;
}

HttpResponse HttpRoutes::Refused(int status, const std::string& code, const std::string& message,
                                 const HttpRequest& request) const {
    return Json(request, ErrorBody(code, message), status);
}

std::optional<HttpResponse> HttpRoutes::Admit(const HttpRequest& request) {
    // Pages are counted by origin, so tabs of one site share a count, and clients without an
    // Origin by their address. The count comes before the other checks, so requests refused
    // further down and preflights use it up as well.
    const std::string client = request.origin.empty() ? request.remoteAddress : request.origin;
    if (!rate_.Take(client, RateLimit::Clock::now()))
        return Refused(429, "rate-limited",
                       "Too many requests; this service takes " +
                           std::to_string(config_.requestsPerMinute) +
                           " a minute from each page. Try again shortly",
                       request);
    // A page from elsewhere whose name was made to point here still names its own host.
    if (config_.listen.Loopback() && !request.host.empty()) {
        // Both sides are compared without a port: HostName cuts the request's, and the listening
        // address is written with port 0 and cut at its last colon. The usual loopback names pass
        // whichever of them the service was set to listen on.
        const std::string name = HostName(request.host);
        const std::string listening = ListenAddress{config_.listen.host, 0}.Text();
        if (name != listening.substr(0, listening.rfind(':')) && name != "localhost" &&
            name != "127.0.0.1" && name != "[::1]")
            return Refused(
                403, "origin-not-allowed",
                "This service answers only as localhost or 127.0.0.1, not as " + request.host,
                request);
    }
    // Found before the origin check because that check depends on the route: an unknown origin
    // must get through to pairing, or it could never become a known one.
    const RouteMatch route = Match(request.path);
    const bool pairing = route.kind == RouteMatch::Pairing;
    if (!request.origin.empty() && !pairing && !origins_.Allowed(request.origin))
        return Refused(403, "origin-not-allowed",
                       "This page (" + request.origin +
                           ") may not print here; pair it first (POST /v1/pairing) or add it "
                           "to the service's \"origins\"",
                       request);
    // With no Origin there is nothing to look up in the allowed list, so the sender's address
    // decides instead.
    if (request.origin.empty() && !request.FromLoopback())
        return Refused(403, "origin-not-allowed",
                       "Requests without an Origin are taken from this computer only", request);
    // Must come before the token check: browsers send a preflight without the Authorization
    // header, so asking for the token here would stop every page from sending it. The path is not
    // checked either; the real request gets the 404 or 405.
    if (request.method == "OPTIONS") {
        HttpResponse response = Json(request, "{}");
        if (!request.origin.empty()) {
            response.headers.emplace_back("Access-Control-Allow-Methods", "GET, POST");
            response.headers.emplace_back("Access-Control-Allow-Headers",
                                          "Content-Type, Authorization");
            response.headers.emplace_back("Access-Control-Max-Age", PreflightSeconds);
            // Sent only when the preflight asked for it. Browsers that guard private networks want
            // this yes before they let a public page reach a local address.
            if (request.privateNetwork)
                response.headers.emplace_back("Access-Control-Allow-Private-Network", "true");
        }
        return response;
    }
    if (!config_.token.empty()) {
        const std::string bearer = "Bearer ";
        // A Bearer header counts on any route. The query is a fallback for events alone, because a
        // browser's WebSocket constructor cannot set headers. Elsewhere a request without the
        // header leaves this empty, which never equals the configured token, as that is not empty
        // here.
        const std::string given = request.authorization.rfind(bearer, 0) == 0
                                      ? request.authorization.substr(bearer.size())
                                  : route.kind == RouteMatch::Events ? TokenInQuery(request.query)
                                                                     : std::string();
        if (!SameSecret(given, config_.token))
            return Refused(401, "unauthorized",
                           "This service wants its token: Authorization: Bearer TOKEN", request);
    }
    // Path and method come after the token, so a client without it gets 401 for any path, known or
    // not.
    if (route.kind == RouteMatch::None)
        return Refused(404, "not-found",
                       "No such path " + request.path +
                           "; the service has /v1/printers, /v1/printers/NAME/status, "
                           "/v1/printers/NAME/jobs, /v1/pairing and /v1/events",
                       request);
    if (request.method != route.method)
        return Refused(405, "method-not-allowed",
                       request.path + " takes " + route.method + ", not " + request.method,
                       request);
    return std::nullopt;
}

HttpResponse HttpRoutes::BodyTooLarge(const HttpRequest& request) const {
    return Refused(413, "body-too-large",
                   "The request is over this service's " + std::to_string(config_.maxBodyBytes) +
                       " bytes; send a smaller receipt",
                   request);
}

bool HttpRoutes::AdmitEvents(const HttpRequest& request) {
    // Any answer from Admit means no, a preflight's 200 included. The call also counts towards the
    // origin's rate, like any other request.
    return !Admit(request);
}

HttpResponse HttpRoutes::Handle(const HttpRequest& request) {
    // The refusal is built with the request, so it carries the same CORS headers as a good answer
    // and an allowed page can read the reason. Exceptions other than BridgeError pass on to the
    // caller.
    try {
        return Route(request);
    } catch (const BridgeError& error) {
        return Refused(error.Status(), error.Code(), error.what(), request);
    }
}

// The queue for a name taken from a path. It never returns null: an unknown name throws 404 with
// the configured names joined by commas, as in "counter, kitchen", so that a typing error is easy
// to spot.
PrinterQueue& HttpRoutes::Printer(const std::string& name) const {
    const auto found = queues_.find(name);
    if (found != queues_.end()) return *found->second;
    std::string known;
    for (const PrinterConfig& printer : config_.printers)
        known += (known.empty() ? "" : ", ") + printer.name;
    throw BridgeError(
        404, "unknown-printer",
        "No printer named \"" + name + "\"; known: " +
            (known.empty() ? "none (the service's configuration names none)" : known));
}

HttpResponse HttpRoutes::Route(const HttpRequest& request) {
    // The method is not looked at here; a GET on a jobs path would be run as a job if Admit had
    // not refused it first.
    const RouteMatch route = Match(request.path);
    switch (route.kind) {
        case RouteMatch::List:
            return Printers(request);
        case RouteMatch::Status:
            return Status(request, Printer(route.printer));
        case RouteMatch::Jobs:
            return PostJob(request, Printer(route.printer));
        case RouteMatch::Pairing:
            return PostPairing(request);
        case RouteMatch::Events:
            // An ordinary GET of the path passes Admit, since the method is right, and ends here.
            throw BridgeError(400, "method-not-allowed",
                              "/v1/events is a WebSocket; open it with new WebSocket(...)");
        case RouteMatch::None:
            break;
    }
    throw BridgeError(404, "not-found", "No such path " + request.path);
}

HttpResponse HttpRoutes::Printers(const HttpRequest& request) const {
    ordered_json printers = ordered_json::array();
    for (const PrinterConfig& printer : config_.printers) {
        ordered_json entry;
        entry["name"] = printer.name;
        entry["to"] = printer.to;
        entry["profile"] = printer.profile;
        entry["confirm"] = printer.confirm;
        // Takes the last known status and waits for nothing, unlike Status below, so one slow
        // printer does not hold up the list. It is null while none is known. The lookup by at()
        // cannot fail, as the constructor made a queue for each configured name.
        const auto status = queues_.at(printer.name)->LastStatus();
        entry["status"] = status ? StatusObject(*status) : ordered_json();
        printers.push_back(std::move(entry));
    }
    ordered_json body;
    body["printers"] = std::move(printers);
    return Json(request, Dump(body));
}

// Asks the printer and waits up to AnswerBound. A printer that does not answer is still a 200:
// "answered" tells the two cases apart and "words" holds the reason. Only a queue that takes no
// more questions gives an error, 429.
HttpResponse HttpRoutes::Status(const HttpRequest& request, PrinterQueue& queue) const {
    auto asked = queue.AskStatus();
    if (!asked)
        throw BridgeError(429, "rate-limited", "The printer has too much waiting; try again");
    ordered_json body;
    body["printer"] = queue.Config().name;
    // Stands if the wait runs out; a result that came without a status replaces it with its own
    // reason.
    std::string reason = "the printer is busy with jobs; try again shortly";
    if (asked->wait_for(AnswerBound) == std::future_status::ready) {
        const StatusResult result = asked->get();
        if (result.status) {
            body.update(StatusObject(*result.status));
            body["answered"] = true;
            return Json(request, Dump(body));
        }
        reason = result.reason;
    }
    body["online"] = false;
    body["conditions"] = ordered_json::array();
    body["words"] = reason;
    body["raw"] = nullptr;
    body["answered"] = false;
    return Json(request, Dump(body));
}

HttpResponse HttpRoutes::PostJob(const HttpRequest& request, PrinterQueue& queue) {
    // Read in full before anything is queued, so a bad body is answered with 400 and never reaches
    // the printer.
    JobRequest job = ReadJobRequest(ParseRequestBody(request.body), queue.Config().profile);
    // Requests run on several threads, so the counter is atomic and two jobs cannot get the same
    // number. The job's own "confirm" wins over the printer's setting, even when it is false.
    auto submitted = queue.Submit([this] { return std::to_string(++lastJob_); }, std::move(job.job),
                                  job.confirm.value_or(queue.Config().confirm));
    if (!submitted)
        throw BridgeError(429, "rate-limited",
                          "The printer \"" + queue.Config().name +
                              "\" has too many jobs waiting; try again once they are printed");
    ordered_json body;
    body["job"] = submitted->id;
    std::future<JobResult>& outcome = submitted->outcome;
    // Running out of time does not cancel the job, which may still print. The answer is "unknown"
    // rather than a failure and carries the job's id, so that the page can match the later event
    // instead of sending the receipt again.
    if (outcome.wait_for(AnswerBound) != std::future_status::ready) {
        body["outcome"] = "unknown";
        body["reason"] = "no outcome within " + std::to_string(AnswerBound.count()) +
                         " s; /v1/events tells it when it comes";
        return Json(request, Dump(body));
    }
    const JobResult result = outcome.get();
    body["outcome"] = result.outcome;
    if (!result.reason.empty()) body["reason"] = result.reason;
    if (result.status) body["status"] = StatusObject(*result.status);
    return Json(request, Dump(body));
}

// Pairing takes two posts from the same origin: one without "code", which makes a code and logs
// it, and one with the code a person typed in. Both answer with "pairing", as "requested" or
// "accepted"; a code that fails throws 403.
HttpResponse HttpRoutes::PostPairing(const HttpRequest& request) {
    if (request.origin.empty())
        throw BridgeError(400, "bad-pairing-code",
                          "Pairing is for web pages (a request with an Origin); a script on this "
                          "computer needs none");
    // An empty body counts as an empty object, so a page can ask for a code by posting nothing.
    const nlohmann::json body =
        request.body.empty() ? nlohmann::json::object() : ParseRequestBody(request.body);
    ordered_json answer;
    // Paired already: a page that asks again, with a code or without, is in.
    if (origins_.Allowed(request.origin)) {
        answer["pairing"] = "accepted";
        return Json(request, Dump(answer));
    }
    const auto code = body.find("code");
    if (code == body.end()) {
        const std::string given = origins_.RequestPairing(request.origin, OriginGate::Clock::now());
        // The code goes to the log and never into the answer. That is the point of pairing:
        // someone who can see the service has to carry it to the page.
        log_("pairing code for " + request.origin + ": " + given);
        answer["pairing"] = "requested";
        return Json(request, Dump(answer));
    }
    if (!code->is_string())
        throw BridgeError(400, "bad-pairing-code", "\"code\" takes the six digits as a string");
    switch (origins_.Pair(request.origin, code->get<std::string>(), OriginGate::Clock::now())) {
        case Pairing::Accepted:
            // The origin is allowed in memory by now. If saving fails, the page is still told
            // "accepted", which is true until the service stops, and the log says why it will not
            // last.
            try {
                SaveOrigins(configPath_, origins_.AllowedOrigins());
            } catch (const std::exception& error) {
                log_(request.origin + " is paired until the service stops: " + error.what());
            }
            log_("paired " + request.origin);
            answer["pairing"] = "accepted";
            return Json(request, Dump(answer));
        case Pairing::WrongCode:
            throw BridgeError(403, "bad-pairing-code",
                              "That is not the code the service shows; type it again");
        // Covers a page that never asked, a code that expired or ran out of tries, and one dropped
        // to make room for newer requests.
        case Pairing::NoCode:
            break;
    }
    throw BridgeError(403, "bad-pairing-code",
                      "No code is waiting for this page (a code lasts 2 minutes and 5 tries); "
                      "ask for a new one");
}

void HttpRoutes::StopPrinters() {
    for (auto& [name, queue] : queues_) queue->Stop();
}

std::vector<std::string> HttpRoutes::CurrentStatusEvents() const {
    std::vector<std::string> events;
    for (const auto& [name, queue] : queues_) {
        const auto status = queue->LastStatus();
        // A printer with no known status yet is left out rather than sent as null. The events come
        // in the order of the printers' names, as the map is sorted.
        if (!status) continue;
        ordered_json event;
        event["type"] = "status";
        event["printer"] = name;
        event["status"] = StatusObject(*status);
        events.push_back(Dump(event));
    }
    return events;
}

}  // namespace mox::bridge
