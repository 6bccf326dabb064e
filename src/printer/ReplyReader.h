#pragma once
// What a printer sends back on its line, told apart by bit patterns as it arrives: real-time
// status bytes, automatic status blocks, process ID answers, NUL-ended blocks (identity text and
// other answers) and stray bytes that fit none of them. Bytes come one at a time, however the
// reads cut the stream, and the reader keeps no more than one answer's worth of them.

#include <array>
#include <cstdint>
#include <optional>

namespace mox {

enum class ReplyKind {
    // One byte, the answer to a status request.
    Status,
    // Four bytes, sent by the printer on its own once asked to.
    AutomaticStatus,
    // The four ID bytes of a process ID answer.
    ProcessId,
    // A NUL-ended block: its contents are not kept.
    Block,
    // A byte that starts no answer, or the first byte of a block cut short.
    Stray,
};

struct Reply {
    ReplyKind kind;
    // Status: the byte first; AutomaticStatus, ProcessId: all four; otherwise zeros.
    std::array<std::uint8_t, 4> bytes{};
};

class ReplyReader {
  public:
    // Longest NUL-ended block followed to its end: a block that goes on past it is given up, and
    // what follows is read afresh, so a line of endless junk cannot hide the answers after it.
    static constexpr std::uint32_t MaxBlockBytes = 512;

    // The answer this byte completes, if any.
    std::optional<Reply> Take(std::uint8_t byte);
    // How many bytes may be read now without reading past the end of the answer under way: what
    // comes after it may be the next call's.
    std::uint32_t BytesToEndOfReply() const;

  private:
    enum class State { Between, Automatic, IdHeader, IdBody, IdEnd, Block };

    std::optional<Reply> Begin(std::uint8_t byte);

    State state_ = State::Between;
    std::array<std::uint8_t, 4> held_{};
    std::uint32_t count_ = 0;
};

}  // namespace mox
