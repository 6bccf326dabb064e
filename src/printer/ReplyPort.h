#pragma once
// A port as the status calls use it: a request written whole, and reads that wait for the
// printer's answers until a deadline. Serial, USB and parallel ports go through the device's
// handle, whose read time-outs were set at its open; network ports through the non-blocking
// socket and the wait for it. Unlike the writers of printer data, nothing unread is dropped.

#include <cstdint>
#include <span>
#include <variant>

#include "SharedPort.h"
#include "printer/ReplyDeadline.h"

namespace mox {

enum class PortEnd {
    Done,
    // Nothing came, or nothing could be written, before the deadline.
    TimedOut,
    // The port failed, or the printer closed the line; a request cut short counts as a failure,
    // since the printer would take what follows as the rest of it.
    Failed,
    // The device gives nothing back (a parallel port that cannot read): waiting longer is no use.
    Silent,
};

struct PortRead {
    PortEnd end;
    std::uint32_t count = 0;
};

class ReplyPort {
  public:
    // A device; readsMayFail when a failed read only says that the device gives nothing back.
    ReplyPort(SharedHandle device, bool readsMayFail)
        : owner_(std::move(device)), readsMayFail_(readsMayFail) {}
    explicit ReplyPort(SharedSocket connection) : owner_(std::move(connection)) {}

    // TimedOut when nothing went before startBy; Failed when not all of it went before finishBy.
    PortEnd Write(std::span<const std::uint8_t> request, const ReplyDeadline& startBy,
                  const ReplyDeadline& finishBy) const;
    // Some bytes, at most count, as soon as any come before the deadline.
    PortRead Read(std::uint8_t* buffer, std::uint32_t count, const ReplyDeadline& until) const;

  private:
    // Held for the whole call, so that a close on another thread does not pull the port away.
    std::variant<SharedHandle, SharedSocket> owner_;
    bool readsMayFail_ = false;
};

}  // namespace mox
