#pragma once
// The serial and parallel ports of this machine, by the names the library opens, and whether
// another program holds one: looked at without taking it over.

#include <string>
#include <vector>

namespace mox::tools {

struct LocalPort {
    std::string name;  // what OpenComW or OpenLptW takes
    bool parallel = false;
    // Named by the user, not found on the machine.
    bool named = false;
};

// Linux: the device nodes /dev/ttyS*, /dev/ttyUSB*, /dev/ttyACM*, /dev/lp* and /dev/usb/lp*
// present; Windows: COM1 to COM256 and LPT1 to LPT9. In name order, the number read as one.
std::vector<LocalPort> MachinePorts();

enum class PortState {
    Absent,  // no device answers to the name
    Free,
    InUse,    // another program has it open for itself, or holds its lock
    Refused,  // this user may not open it
};

// Opens the port for a moment, sends nothing and closes it again.
PortState LookAtPort(const std::string& name);

}  // namespace mox::tools
