// The Wine runner's port pairs: COM and LPT names of the prefix that run-wine-tests.sh links to
// the two ends of socat pseudo-terminal pairs. The library opens one name; the far end is the
// other, opened here with CreateFileA (Wine does not enforce exclusive opens of devices).

#include <gtest/gtest.h>

#include <windows.h>

#include "tests/conformance/Platform.h"

namespace mox::conformance {
namespace {

struct PairNames {
    const char* port;
    const char* farEnd;
    bool taken;
};

// The names must match the pairs run-wine-tests.sh links.
PairNames SerialPairs[] = {
    {"COM5", "COM6", false}, {"COM7", "\\\\.\\COM12", false}, {"COM8", "\\\\.\\COM11", false}};
PairNames ParallelPairs[] = {
    {"LPT1", "LPT2", false}, {"LPT4", "LPT5", false}, {"LPT6", "LPT7", false}};

PairNames* TakePair(PairKind kind) {
    for (PairNames& names : kind == PairKind::Serial ? SerialPairs : ParallelPairs) {
        if (!names.taken) {
            names.taken = true;
            return &names;
        }
    }
    return nullptr;
}

HANDLE OpenDevice(const char* name) {
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

// What an earlier test left on either end of the line would reach this one.
void DropWhatIsQueued(const char* name) {
    const HANDLE device = OpenDevice(name);
    if (device == INVALID_HANDLE_VALUE) return;
    PurgeComm(device, PURGE_RXCLEAR | PURGE_TXCLEAR);
    CloseHandle(device);
}

}  // namespace

struct PortPair::Ends {
    PairNames* names = nullptr;
    std::string port;
    HANDLE farEnd = INVALID_HANDLE_VALUE;
};

PortPair::PortPair(PairKind kind) : ends_(std::make_unique<Ends>()) {
    ends_->names = TakePair(kind);
    if (ends_->names == nullptr) {
        ADD_FAILURE() << "the test holds more port pairs of this kind than the runner links";
        return;
    }
    ends_->port = ends_->names->port;
    DropWhatIsQueued(ends_->names->port);
    ends_->farEnd = OpenDevice(ends_->names->farEnd);
    EXPECT_NE(ends_->farEnd, INVALID_HANDLE_VALUE) << ends_->names->farEnd << " did not open";
    if (ends_->farEnd != INVALID_HANDLE_VALUE) PurgeComm(ends_->farEnd, PURGE_RXCLEAR);
}

PortPair::~PortPair() {
    if (ends_->farEnd != INVALID_HANDLE_VALUE) CloseHandle(ends_->farEnd);
    if (ends_->names != nullptr) ends_->names->taken = false;
}

const std::string& PortPair::Name() const {
    return ends_->port;
}

void PortPair::Send(std::string_view bytes) const {
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(ends_->farEnd, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                          nullptr));
    EXPECT_EQ(written, bytes.size());
}

// The port's queue is the library's to look at; the bytes cross socat well within this.
void PortPair::WaitForPortInput(std::size_t) const {
    Sleep(200);
}

std::string PortPair::Receive(std::size_t count, std::chrono::milliseconds limit) const {
    COMMTIMEOUTS timeouts{0, 0, static_cast<DWORD>(limit.count()), 0, 0};
    SetCommTimeouts(ends_->farEnd, &timeouts);
    std::string received(count, '\0');
    DWORD got = 0;
    if (count != 0 &&
        !ReadFile(ends_->farEnd, received.data(), static_cast<DWORD>(count), &got, nullptr)) {
        got = 0;
    }
    received.resize(got);
    return received;
}

void PortPair::StallPrinter() const {
    ADD_FAILURE() << "socat keeps taking bytes: the printer never stalls";
}

const char* MissingPortName(PairKind kind) {
    // run-wine-tests.sh makes sure that no device stands behind these.
    return kind == PairKind::Serial ? "COM9" : "LPT3";
}

bool WriteToOsHandle(MoxOsHandle handle, std::string_view bytes) {
    DWORD written = 0;
    return WriteFile(static_cast<HANDLE>(handle), bytes.data(), static_cast<DWORD>(bytes.size()),
                     &written, nullptr) &&
           written == bytes.size();
}

bool CloseOsHandle(MoxOsHandle handle) {
    return CloseHandle(static_cast<HANDLE>(handle)) != FALSE;
}

}  // namespace mox::conformance
