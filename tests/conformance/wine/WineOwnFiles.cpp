// The Wine runner's own files: pipes held along, each still a pipe afterwards. Windows does not
// hand a freed handle value on at once, so this sees a close of the test's own handles only.

#include <windows.h>

#include "tests/conformance/Platform.h"

namespace mox::conformance {

struct OwnFiles::Held {
    std::vector<HANDLE> pipes;
};

OwnFiles::OwnFiles() : held_(std::make_unique<Held>()) {
    for (int i = 0; i < 8; ++i) {
        HANDLE readEnd = nullptr, writeEnd = nullptr;
        if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0)) continue;
        held_->pipes.push_back(readEnd);
        held_->pipes.push_back(writeEnd);
    }
}

OwnFiles::~OwnFiles() {
    for (const HANDLE pipe : held_->pipes) CloseHandle(pipe);
}

std::vector<std::string> OwnFiles::Changes() const {
    std::vector<std::string> changes;
    for (const HANDLE pipe : held_->pipes) {
        DWORD flags = 0;
        if (!GetHandleInformation(pipe, &flags) || GetFileType(pipe) != FILE_TYPE_PIPE) {
            changes.push_back("the test's pipe handle " +
                              std::to_string(reinterpret_cast<std::uintptr_t>(pipe)) +
                              " was closed under it");
        }
    }
    return changes;
}

}  // namespace mox::conformance
