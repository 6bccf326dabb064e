#pragma once
// The library's handles of serial, network and USB ports are their places in its tables, and a
// close moves every later one down. So that ports of one kind can be used on several threads at
// once (the bridge's printers), a call holds its kind's table still, and a close moves the
// handles of the other open ports with it.

#include <cstdint>
#include <functional>
#include <shared_mutex>

#include "moxprint/PortAddress.h"

namespace mox::print {

class PortHandles {
  public:
    // While it lives, no port of the kind closes, so the handles of its ports stay right.
    static std::shared_lock<std::shared_mutex> HoldStill(PortKind kind);
    // Follows `handle`, which an open returned while the kind was held still, until Close.
    static void Follow(PortKind kind, std::uint32_t& handle);
    // Closes the port through `close`, then moves the later handles of its kind down where the
    // library moved them.
    static void Close(PortKind kind, std::uint32_t& handle,
                      const std::function<void(std::uint32_t)>& close);
};

}  // namespace mox::print
