// What the Linux runner can show, and how the shipped library behaves where Windows leaves room.

#include "tests/conformance/Platform.h"

namespace mox::conformance {

const char* CannotShow(Need) {
    return nullptr;
}

std::string ConvertedBytes(const mox::test::CodePageVector& row) {
    if (row.posixBytes != nullptr) return row.posixBytes;
    return row.windowsBytes != nullptr ? row.windowsBytes : "";
}

// poll waits at least as long as asked; 2 ms for the clocks read around it.
std::chrono::milliseconds EarliestEnd(std::chrono::milliseconds timeout) {
    return timeout - std::chrono::milliseconds{2};
}

}  // namespace mox::conformance
