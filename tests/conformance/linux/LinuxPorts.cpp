// The Linux runner's port pairs: a pseudo-terminal each, the library on the slave by its path,
// the printer on the master.

#include <unistd.h>

#include "tests/conformance/Platform.h"
#include "tests/support/PseudoTerminal.h"

namespace mox::conformance {

struct PortPair::Ends {
    mox::test::PseudoTerminal line;
};

PortPair::PortPair(PairKind kind) : ends_(std::make_unique<Ends>()) {
    // A parallel open sets no line settings of its own.
    if (kind == PairKind::Parallel) ends_->line.MakePortRaw();
}

PortPair::~PortPair() = default;

const std::string& PortPair::Name() const {
    return ends_->line.PortPath();
}

void PortPair::Send(std::string_view bytes) const {
    ends_->line.SendToPort(bytes);
}

void PortPair::WaitForPortInput(std::size_t count) const {
    ends_->line.WaitForPortInput(count);
}

std::string PortPair::Receive(std::size_t count, std::chrono::milliseconds limit) const {
    return ends_->line.ReceiveFromPort(count, limit);
}

void PortPair::StallPrinter() const {
    ends_->line.FillOutputOfPort();
}

const char* MissingPortName(PairKind) {
    return "/dev/mox-no-such-port";
}

bool WriteToOsHandle(MoxOsHandle handle, std::string_view bytes) {
    return write(static_cast<int>(handle), bytes.data(), bytes.size()) ==
           static_cast<ssize_t>(bytes.size());
}

bool CloseOsHandle(MoxOsHandle handle) {
    return close(static_cast<int>(handle)) == 0;
}

}  // namespace mox::conformance
