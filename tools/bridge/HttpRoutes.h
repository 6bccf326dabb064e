#pragma once
// The bridge's HTTP API: who may ask (the Host, the token, the origin and its rate), the CORS
// and private-network preflights, and the routes for printers, their status, jobs and pairing.
// Any thread: the web server calls it from each of its own.

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "bridge/BridgeConfig.h"
#include "bridge/HttpExchange.h"
#include "bridge/OriginGate.h"
#include "bridge/PrinterQueue.h"
#include "bridge/RateLimit.h"

namespace mox::bridge {

class HttpRoutes {
  public:
    using Log = std::function<void(const std::string& line)>;
    // How long a request waits for its job's outcome before it answers "unknown".
    static constexpr std::chrono::seconds AnswerBound{90};

    // `configPath` is where paired origins are saved; `publish` sends an event to the listeners.
    HttpRoutes(const BridgeConfig& config, std::string configPath, Log log,
               PrinterQueue::Publish publish, std::function<bool()> watched);

    std::size_t MaxBodyBytes() const { return config_.maxBodyBytes; }
    // What is decided before the body is read: the whole answer for a request that is refused
    // and for a preflight; nothing to go on.
    std::optional<HttpResponse> Admit(const HttpRequest& request);
    HttpResponse Handle(const HttpRequest& request);
    // 413 for a body over MaxBodyBytes, which the page may read.
    HttpResponse BodyTooLarge(const HttpRequest& request) const;
    // Whether a page may listen to /v1/events: the same gates as any other request.
    bool AdmitEvents(const HttpRequest& request);
    // Before the web server stops: requests waiting for a printer are answered at once.
    void StopPrinters();
    // A status event for each printer whose status is known, for a listener that just came.
    std::vector<std::string> CurrentStatusEvents() const;

  private:
    HttpResponse Refused(int status, const std::string& code, const std::string& message,
                         const HttpRequest& request) const;
    HttpResponse Json(const HttpRequest& request, const std::string& body, int status = 200) const;
    HttpResponse Route(const HttpRequest& request);
    HttpResponse Printers(const HttpRequest& request) const;
    HttpResponse Status(const HttpRequest& request, PrinterQueue& queue) const;
    HttpResponse PostJob(const HttpRequest& request, PrinterQueue& queue);
    HttpResponse PostPairing(const HttpRequest& request);
    PrinterQueue& Printer(const std::string& name) const;
    bool CorsFor(const HttpRequest& request) const;

    BridgeConfig config_;
    std::string configPath_;
    Log log_;
    OriginGate origins_;
    RateLimit rate_;
    std::atomic<std::uint64_t> lastJob_{0};
    std::map<std::string, std::unique_ptr<PrinterQueue>> queues_;
};

}  // namespace mox::bridge
