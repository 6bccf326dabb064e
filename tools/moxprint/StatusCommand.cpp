#include <cstdio>
#include <string>

#include "moxprint/CommandLine.h"
#include "moxprint/Commands.h"
#include "moxprint/Failures.h"
#include "moxprint/PrinterPort.h"
#include "moxprint/StatusReport.h"

namespace mox::print {
namespace {

constexpr const char* Help = R"(Usage: moxprint status --to PORT [--wait MS] [--timeout MS]

Asks the printer for its real-time status (DLE EOT 1 to 4), waits a bounded time for each answer
and says in words what the printer reports: online or offline, cover open, feed button, paper near
end or out, errors; or that it answered nothing.

  --to PORT      net:HOST[:PORT], com:NAME[:BAUD[:8N1]], lpt:NAME or usb[:VID:PID]
                 (see moxprint print --help)
  --wait MS      how long to wait for each answer (default 1000)
  --timeout MS   how long to wait for a network printer to connect (default 3000)

Exit status: 0 the printer answered, 1 it answered nothing or the port failed, 2 the command line
was wrong.
)";

constexpr KnownOption Known[] = {{"--to", true}, {"--wait", true}, {"--timeout", true}};

constexpr std::uint8_t Dle = 0x10;
constexpr std::uint8_t Eot = 0x04;

}  // namespace

int RunStatus(const Arguments& args) {
    const Options options("status", args, Known);
    if (options.HelpAsked()) {
        std::fputs(Help, stdout);
        return ExitSuccess;
    }
    const PortAddress address = PortAddressOption(options);
    const std::chrono::milliseconds wait{options.Number("--wait", 1, 60000, 1000)};
    const std::chrono::milliseconds timeout{options.Number("--timeout", 1, 600000, 3000)};

    const auto port = PrinterPort::Open(address, timeout);
    std::printf("Status of %s:\n", address.text.c_str());
    int answered = 0;
    std::optional<std::string> state;
    std::string troubles;
    for (const StatusRequest& request : StatusRequests) {
        const std::uint8_t ask[] = {Dle, Eot, request.n};
        port->WriteAll(ask);
        std::uint8_t reply = 0;
        if (port->ReadWithin({&reply, 1}, wait) == 0) {
            std::printf("  %-14s --    no answer within %lld ms\n", request.topic,
                        static_cast<long long>(wait.count()));
            continue;
        }
        ++answered;
        const std::string words =
            IsStatusByte(reply) ? DescribeStatus(request.n, reply) : "not a status byte";
        std::printf("  %-14s 0x%02X  %s\n", request.topic, reply, words.c_str());
        if (!IsStatusByte(reply)) continue;
        if (request.n == 1) state = words;
        const bool healthy = words == DescribeStatus(request.n, 0x12);
        if (request.n > 1 && !healthy) troubles += ", " + words;
    }
    if (answered == 0) {
        throw PrinterFailure(
            "the printer answered none of the status requests (DLE EOT 1 to 4) "
            "within " +
            std::to_string(wait.count()) + " ms each");
    }
    std::printf("The printer is %s%s.\n", state.value_or("of unknown state").c_str(),
                troubles.c_str());
    return ExitSuccess;
}

}  // namespace mox::print
