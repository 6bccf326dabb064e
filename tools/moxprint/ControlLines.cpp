#include "moxprint/ControlLines.h"

#include <chrono>
#include <cstdint>

namespace mox::print {
namespace {

using namespace std::chrono_literals;

constexpr auto ControlReadWait = 1000ms;
constexpr auto ControlAnswerWait = 1000ms;
constexpr std::size_t StreamPiece = 512;

}  // namespace

void ControlLineSplitter::Feed(std::span<const char> bytes,
                               const std::function<void(std::optional<std::string_view>)>& line) {
    for (const char c : bytes) {
        if (c == '\n') {
            if (overlong_) {
                line(std::nullopt);
            } else {
                line(partial_);
            }
            partial_.clear();
            overlong_ = false;
        } else if (partial_.size() < MaxControlLine) {
            partial_ += c;
        } else {
            overlong_ = true;
        }
    }
}

std::optional<std::string> AnswerControlLine(VirtualPrinter& printer,
                                             std::optional<std::string_view> line) {
    if (!line)
        return "error: a control line takes at most " + std::to_string(MaxControlLine) + " bytes";
    if (line->find_first_not_of(" \t\r") == std::string_view::npos) return std::nullopt;
    return printer.Control(*line);
}

void ServeControlStream(std::FILE* in, std::FILE* out, VirtualPrinter& printer) {
    ControlLineSplitter splitter;
    const auto answer = [&](std::optional<std::string_view> line) {
        if (const auto reply = AnswerControlLine(printer, line)) {
            std::fprintf(out, "%s\n", reply->c_str());
            std::fflush(out);
        }
    };
    char piece[StreamPiece];
    // Line by line, so that each is answered as it comes, not when a piece fills.
    while (std::fgets(piece, sizeof piece, in) != nullptr)
        splitter.Feed({piece, std::char_traits<char>::length(piece)}, answer);
}

void ServeControlChannel(tools::Channel& channel, VirtualPrinter& printer) {
    ControlLineSplitter splitter;
    bool failed = false;
    const auto answer = [&](std::optional<std::string_view> line) {
        const auto reply = AnswerControlLine(printer, line);
        if (!reply || failed) return;
        const std::string text = *reply + "\n";
        failed = !channel.Write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                                ControlAnswerWait);
    };
    std::uint8_t buffer[StreamPiece];
    while (!failed) {
        const tools::ReadResult read = channel.Read(buffer, ControlReadWait);
        if (read.outcome == tools::ReadResult::Outcome::Idle) continue;
        if (read.outcome != tools::ReadResult::Outcome::Data) return;
        splitter.Feed({reinterpret_cast<const char*>(buffer), read.count}, answer);
    }
}

}  // namespace mox::print
