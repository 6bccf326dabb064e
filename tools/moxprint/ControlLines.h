#pragma once
// The virtual printer's control channel: lines such as "paper out" on standard input or a local
// socket, each answered "ok" or "error: ...". Whatever arrives, the printer goes on.

#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "moxprint/VirtualPrinter.h"
#include "platform/Channel.h"

namespace mox::print {

// The longest control line taken; a longer one is answered as too long and passed over whole.
inline constexpr std::size_t MaxControlLine = 256;

class ControlLineSplitter {
  public:
    // Calls `line` with each line ended in these bytes, without its end; a line that was too
    // long comes as nothing.
    void Feed(std::span<const char> bytes,
              const std::function<void(std::optional<std::string_view>)>& line);

  private:
    std::string partial_;
    bool overlong_ = false;
};

// The answer to one line, after its change is made; nothing for a blank line.
std::optional<std::string> AnswerControlLine(VirtualPrinter& printer,
                                             std::optional<std::string_view> line);

// Until `in` ends, answering on `out`.
void ServeControlStream(std::FILE* in, std::FILE* out, VirtualPrinter& printer);
// Until the channel closes or fails.
void ServeControlChannel(tools::Channel& channel, VirtualPrinter& printer);

}  // namespace mox::print
