#include "moxprint/VirtualPrinter.h"

#include "moxprint/PrintEngine.h"

namespace mox::print {
namespace {

// Of a control line quoted back in an error: enough to recognise it, nothing a terminal acts on.
constexpr std::size_t QuotedBytes = 40;

std::string Quoted(std::string_view line) {
    std::string out;
    for (const char c : line.substr(0, QuotedBytes)) out += c >= 0x20 && c < 0x7F ? c : '?';
    return "'" + out + (line.size() > QuotedBytes ? "...'" : "'");
}

}  // namespace

bool RawRecorder::Open(const std::string& path) {
    file_.open(path, std::ios::binary | std::ios::trunc);
    return file_.is_open();
}

void RawRecorder::Append(std::span<const std::uint8_t> bytes) {
    const std::lock_guard lock(mutex_);
    file_.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
    file_.flush();
}

void VirtualPrinter::Serve(tools::Channel& channel, const std::string& source, bool pauseEndsJob) {
    PrintEngine(*this, channel, source, pauseEndsJob).Run();
}

std::string VirtualPrinter::Control(std::string_view line) {
    const auto change = ParseChange(line);
    if (!change) return "error: " + Quoted(line) + " is no change; say one of " + ChangeWords();
    state_.Apply(*change);
    return "ok";
}

}  // namespace mox::print
