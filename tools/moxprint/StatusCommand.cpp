#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "MoxPrinterDll.h"
#include "escpos/CommandTable.h"
#include "moxprint/CommandLine.h"
#include "moxprint/Commands.h"
#include "moxprint/Failures.h"
#include "moxprint/Interruption.h"
#include "moxprint/PrinterConditions.h"
#include "moxprint/PrinterPort.h"
#include "moxprint/PrinterQuestions.h"
#include "moxprint/StatusJson.h"
#include "moxprint/StatusReport.h"

namespace mox::print {
namespace {

constexpr const char* Help =
    R"(Usage: moxprint status --to PORT [--wait MS] [--timeout MS] [--watch] [--json]

Asks the printer for its real-time status (DLE EOT 1 to 4, and 7 for ink), its sensors (GS r 1
and 2), its automatic status (GS a, enabled for one answer and disabled again) and its IDs (GS I
1 to 3, and 65 to 69 for firmware, maker, model, serial number and fonts), waits a bounded time
for each answer and says in words what the printer reports: online or offline, cover open, feed
button, paper near end or out, errors, the drawer, what model it is; or that it answered nothing.

  --to PORT      net:HOST[:PORT], com:NAME[:BAUD[:8N1]], lpt:NAME or usb[:VID:PID]
                 (see moxprint print --help)
  --wait MS      how long to wait for each answer (default 1000)
  --timeout MS   how long to wait for a network printer to connect (default 3000)
  --watch        turn automatic status on (GS a 15) and print each change the printer sends, with
                 the local time, until Ctrl+C, which turns automatic status off again (GS a 0)
  --json         the status (DLE EOT 1 to 4, through QueryPrinterStatus) as one JSON object for
                 scripts: {"port", "conditions" (each by name, true or false), "troubles", "raw"
                 (the four answers)}; with --watch one object per change and line, with "time"
                 first and "raw" the four bytes of the automatic status

Exit status: 0 the printer answered and nothing stops it (paper near end does not; --watch:
ended by Ctrl+C), 1 it answered nothing or the port failed, 2 the command line was wrong, and
for what stops it, the first that holds in this order:
  4   unrecoverable error
  8   paper out
  9   cover open
  10  cutter error, an error that clears by itself, or another error
  11  offline, for no reason more precise
)";

constexpr KnownOption Known[] = {
    {"--to", true}, {"--wait", true}, {"--timeout", true}, {"--watch", false}, {"--json", false}};

constexpr std::uint8_t InkStatus = 7;
constexpr std::uint8_t AllAutomaticStatus = 0x0F;
// How long a wait for automatic status lasts before Ctrl+C is looked at again.
constexpr std::chrono::milliseconds WatchSlice{200};

struct IdRequest {
    std::uint8_t n;  // of GS I n
    const char* topic;
};

constexpr IdRequest TextIds[] = {
    {65, "firmware"}, {66, "maker"}, {67, "model"}, {68, "serial number"}, {69, "fonts"}};

void NoAnswer(const char* topic, std::chrono::milliseconds wait) {
    std::printf("  %-14s --    no answer within %lld ms\n", topic,
                static_cast<long long>(wait.count()));
}

void ByteLine(const char* topic, std::uint8_t byte, const std::string& words = {}) {
    std::printf("  %-14s 0x%02X%s%s\n", topic, byte, words.empty() ? "" : "  ", words.c_str());
}

// The sensors, the automatic status and the IDs: what a printer tells beyond DLE EOT 1 to 4.
void ReportMore(Asker& ask, std::chrono::milliseconds wait) {
    if (const auto ink = ask.Byte({Dle, Eot, InkStatus, 1}))
        ByteLine("ink", *ink,
                 IsStatusByte(*ink) ? DescribeStatus(InkStatus, *ink) : "not a status byte");
    else
        NoAnswer("ink", wait);
    if (const auto paper = ask.Byte({Gs, 'r', 1}))
        ByteLine("paper sensor", *paper, DescribePaperSensor(*paper));
    else
        NoAnswer("paper sensor", wait);
    if (const auto drawer = ask.Byte({Gs, 'r', 2}))
        ByteLine("drawer", *drawer, DescribeDrawer(*drawer));
    else
        NoAnswer("drawer", wait);

    std::array<std::uint8_t, 4> automatic{};
    const bool answered = ask.Bytes({Gs, 'a', AllAutomaticStatus}, automatic);
    // Off again, so that the printer sends nothing unasked to the next program.
    ask.Send({Gs, 'a', 0});
    if (!answered) {
        NoAnswer("automatic", wait);
    } else {
        std::printf("  %-14s %02X %02X %02X %02X  %s\n", "automatic", automatic[0], automatic[1],
                    automatic[2], automatic[3],
                    IsAutomaticStatus(automatic) ? DescribeAutomaticStatus(automatic).c_str()
                                                 : "not an automatic status");
    }

    const auto model = ask.Byte({Gs, 'I', 1});
    if (!model) {
        NoAnswer("model ID", wait);
        return;
    }
    ByteLine("model ID", *model);
    if (const auto type = ask.Byte({Gs, 'I', 2})) ByteLine("type ID", *type, DescribeTypeId(*type));
    if (const auto rom = ask.Byte({Gs, 'I', 3})) ByteLine("ROM version", *rom);
    for (const IdRequest& id : TextIds) {
        if (const auto text = ask.Text({Gs, 'I', id.n}))
            std::printf("  %-14s %s\n", id.topic, text->c_str());
        else
            NoAnswer(id.topic, wait);
    }
}

// Each trouble once in the summary, though two requests report it ("printing stopped: paper
// out" and "paper out").
void AddTroubles(std::string& troubles, const std::string& words) {
    std::size_t at = 0;
    while (at < words.size()) {
        const std::size_t end = std::min(words.find(", ", at), words.size());
        const std::string trouble = words.substr(at, end - at);
        if (troubles.find(trouble) == std::string::npos) troubles += ", " + trouble;
        at = end + 2;
    }
}

std::int32_t KindOf(const PrinterPort& port) {
    return static_cast<std::int32_t>(port.Kind());
}

std::string LocalTime(const char* format) {
    const std::time_t now = std::time(nullptr);
    char text[32];
    std::strftime(text, sizeof text, format, std::localtime(&now));
    return text;
}

// The exit status of what stops the printer.
int PrintJsonStatus(PrinterPort& port, const std::string& address, std::chrono::milliseconds wait) {
    const auto status = AskStatus(port, wait);
    if (!status) throw CallFailure("QueryPrinterStatus", MOX_REPLY_NO_ANSWER);
    std::printf("%s\n", StatusJson(address, *status).c_str());
    return TroubleExitStatus(status->conditions);
}

void WatchStatus(PrinterPort& port, const std::string& address, bool json) {
    const Interruption interruption;
    Asker(port, WatchSlice).Send({Gs, 'a', AllAutomaticStatus});
    if (!json) std::printf("Watching %s; Ctrl+C ends:\n", address.c_str());
    std::fflush(stdout);
    std::optional<std::array<std::uint8_t, 4>> last;
    while (!interruption.Asked()) {
        MoxPrinterStatus status{};
        const std::int32_t result = port.Call([&](std::uint32_t handle) {
            return ReadAutomaticStatus(KindOf(port), handle,
                                       static_cast<std::uint32_t>(WatchSlice.count()), &status);
        });
        if (result == MOX_REPLY_NO_ANSWER) continue;
        if (result == MOX_REPLY_PORT_FAILED)
            throw PrinterFailure("the connection to the printer was lost");
        if (result != MOX_REPLY_READ) throw CallFailure("ReadAutomaticStatus", result);
        const std::array<std::uint8_t, 4> raw{status.raw[0], status.raw[1], status.raw[2],
                                              status.raw[3]};
        if (raw == last) continue;
        last = raw;
        if (json)
            std::printf("%s\n",
                        StatusJson(address, status, LocalTime("%Y-%m-%dT%H:%M:%S")).c_str());
        else
            std::printf("%s  %02X %02X %02X %02X  %s\n", LocalTime("%H:%M:%S").c_str(), raw[0],
                        raw[1], raw[2], raw[3], DescribeAutomaticStatus(raw).c_str());
        std::fflush(stdout);
    }
    // Off again, so that the printer sends nothing unasked to the next program.
    try {
        Asker(port, WatchSlice).Send({Gs, 'a', 0});
    } catch (const PrinterFailure&) {
    }
}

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
    if (options.Has("--watch")) {
        WatchStatus(*port, address.text, options.Has("--json"));
        return ExitSuccess;
    }
    if (options.Has("--json")) return PrintJsonStatus(*port, address.text, wait);
    Asker ask(*port, wait);
    std::printf("Status of %s:\n", address.text.c_str());
    int answered = 0;
    std::optional<std::string> state;
    std::string troubles;
    // Online until the printer says otherwise: no answer to DLE EOT 1 is no news of it.
    std::uint32_t conditions = MOX_CONDITION_ONLINE;
    for (const StatusRequest& request : StatusRequests) {
        const auto reply = ask.Byte({Dle, Eot, request.n});
        if (!reply) {
            NoAnswer(request.topic, wait);
            continue;
        }
        ++answered;
        const std::string words =
            IsStatusByte(*reply) ? DescribeStatus(request.n, *reply) : "not a status byte";
        ByteLine(request.topic, *reply, words);
        if (!IsStatusByte(*reply)) continue;
        if (request.n == 1) {
            state = words;
            conditions &= ~static_cast<std::uint32_t>(MOX_CONDITION_ONLINE);
        }
        conditions |= StatusConditions(request.n, *reply);
        const bool healthy = words == DescribeStatus(request.n, 0x12);
        if (request.n > 1 && !healthy) AddTroubles(troubles, words);
    }
    if (answered == 0) {
        throw PrinterFailure(
            "the printer answered none of the status requests (DLE EOT 1 to 4) "
            "within " +
            std::to_string(wait.count()) + " ms each");
    }
    ReportMore(ask, wait);
    std::printf("The printer is %s%s.\n", state.value_or("of unknown state").c_str(),
                troubles.c_str());
    return TroubleExitStatus(conditions);
}

}  // namespace mox::print
