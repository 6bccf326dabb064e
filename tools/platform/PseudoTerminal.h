#pragma once
// A pseudo-terminal pair whose far end stands in for a serial or parallel port: an application
// opens the device by its name and the virtual printer reads and answers on this side.

#include <memory>
#include <string>

#include "platform/Channel.h"

namespace mox::tools {

class PseudoTerminal : public Channel {
  public:
    // The name to open: a device path such as /dev/pts/4.
    virtual const std::string& DeviceName() const = 0;
};

// Null, with the reason in `error`, where the platform has no pseudo-terminals.
std::unique_ptr<PseudoTerminal> OpenPseudoTerminal(std::string& error);

}  // namespace mox::tools
