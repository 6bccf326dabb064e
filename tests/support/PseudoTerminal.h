#pragma once
// A pseudo-terminal pair standing in for a serial line: the library opens the slave by its path,
// the test plays the printer on the master.

#include <termios.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace mox::test {

class PseudoTerminal {
  public:
    PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;
    ~PseudoTerminal();

    const std::string& PortPath() const { return portPath_; }

    // What the printer sends: it arrives as input of the port.
    void SendToPort(std::string_view bytes) const;
    // Waits until the port has this many bytes of input, so that a read finds them there.
    void WaitForPortInput(std::size_t count) const;
    // What the port sent: up to count bytes, waiting at most until the time-out.
    std::string ReceiveFromPort(std::size_t count, std::chrono::milliseconds timeout) const;
    // The count of bytes the port sent, and any more that follow them at once.
    std::string ReceiveAllFromPort(std::size_t count) const;
    // Fills the line until a write to the port would block.
    void FillOutputOfPort() const;

    // Raw mode set from the test's side, for opens that set no line settings of their own.
    void MakePortRaw() const;
    termios PortSettings() const;
    // A descriptor on the port of the test's own, kept open so that the pair outlives the
    // library's opens.
    int PortDescriptor() const { return slave_; }

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string portPath_;
};

}  // namespace mox::test
