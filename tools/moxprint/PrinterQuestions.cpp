/*
 * Asks the printer questions and collects the replies, which are a single byte, a fixed number of
 * bytes or a framed text. Each question is written in full before its reply is read, and silence
 * is reported as an empty or false result, while a failed write throws. Status goes another way,
 * through a library call that does its own asking and reading.
 */
#include "moxprint/PrinterQuestions.h"

#include <vector>

#include "moxprint/Failures.h"

namespace mox::print {
namespace {

// GS I 65 to 69 answer "_", text and a NUL.
constexpr std::uint8_t TextReplyHeader = 0x5F;
// Counts the characters before the NUL and ends the reading of a reply that never closes. The
// longest text accepted has 79: after the 80th the loop stops without looking for the NUL.
constexpr std::size_t MaxTextReply = 80;

}  // namespace

void Asker::Send(std::initializer_list<std::uint8_t> request) {
    // WriteAll takes a span, so the list is copied into a vector that lives until the write
    // returns.
    port_.WriteAll(std::vector<std::uint8_t>(request));
}

std::optional<std::uint8_t> Asker::Byte(std::initializer_list<std::uint8_t> request) {
    Send(request);
    std::uint8_t reply = 0;
    if (port_.ReadWithin({&reply, 1}, wait_) == 0) return std::nullopt;
    return reply;
}

bool Asker::Bytes(std::initializer_list<std::uint8_t> request, std::span<std::uint8_t> reply) {
    Send(request);
    for (std::size_t got = 0; got < reply.size();) {
        // The wait starts anew for each read, so a reply that trickles in may take several waits
        // in total. On false, the front of `reply` may already be filled.
        const std::size_t count = port_.ReadWithin(reply.subspan(got), wait_);
        if (count == 0) return false;
        got += count;
    }
    return true;
}

std::optional<std::string> Asker::Text(std::initializer_list<std::uint8_t> request) {
    const auto header = Byte(request);
    // An empty optional also differs from the header, so this covers both no reply and a reply of
    // another form.
    if (header != TextReplyHeader) return std::nullopt;
    std::string text;
    std::uint8_t byte = 0;
    // The NUL must arrive for the text to count: "_AB" followed by silence gives nothing, not
    // "AB".
    while (text.size() < MaxTextReply && port_.ReadWithin({&byte, 1}, wait_) == 1) {
        if (byte == 0) return text;
        text += static_cast<char>(byte);
    }
    return std::nullopt;
}

std::optional<MoxPrinterStatus> AskStatus(PrinterPort& port, std::chrono::milliseconds wait) {
    MoxPrinterStatus status{};
    // The call awaits four answers.
    const std::int32_t result = port.Call([&](std::uint32_t handle) {
        return QueryPrinterStatus(static_cast<std::int32_t>(port.Kind()), handle,
                                  static_cast<std::uint32_t>(wait.count() * 4), &status);
    });
    // Silence is an ordinary outcome that the caller can handle; any other result but a read
    // status is thrown as a failure.
    if (result == MOX_REPLY_NO_ANSWER) return std::nullopt;
    if (result != MOX_REPLY_READ) throw CallFailure("QueryPrinterStatus", result);
    return status;
}

}  // namespace mox::print
