#pragma once
// A USB printer that no kernel driver holds, emulated with umockdev: its sysfs entries, and its
// usbfs node answering the ioctls libusb sends (claims, control and bulk URBs). What the host
// writes is kept; what the printer should answer is queued by the test. The process must run
// under umockdev-wrapper.

#include <umockdev.h>

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace mox::test {

class EmulatedUsbPrinter {
  public:
    // vid 0483, pid 5720, serial SN0001, one bidirectional printer interface with bulk
    // endpoints 0x01 (OUT) and 0x82 (IN), on bus 1 as device 2.
    EmulatedUsbPrinter();
    EmulatedUsbPrinter(const EmulatedUsbPrinter&) = delete;
    EmulatedUsbPrinter& operator=(const EmulatedUsbPrinter&) = delete;
    ~EmulatedUsbPrinter();

    // Every byte of the bulk OUT transfers so far.
    std::string Received() const;
    // Bytes the next bulk IN transfers deliver.
    void Answer(std::string_view bytes);
    // The interfaces claimed and not yet released.
    std::vector<unsigned> ClaimedInterfaces() const;
    // Requests the emulation did not know; empty when libusb sent only what it answers.
    std::vector<unsigned long> UnknownRequests() const;

  private:
    static gboolean OnIoctl(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, gpointer self);
    static gboolean OnRead(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, gpointer self);
    static void OnConnected(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, gpointer self);
    bool HandleIoctl(UMockdevIoctlClient* client);
    void HandleRead(UMockdevIoctlClient* client);
    void Submit(UMockdevIoctlClient* client, UMockdevIoctlData* argument);
    void Reap(UMockdevIoctlClient* client, UMockdevIoctlData* argument);
    void Discard(UMockdevIoctlClient* client, UMockdevIoctlData* argument);
    // Completes the IN transfers that answers are waiting for.
    void DeliverAnswers();

    UMockdevTestbed* testbed_;
    UMockdevIoctlBase* handler_;

    mutable std::mutex mutex_;
    std::string received_;
    std::string answers_;
    // Submitted URBs in order; done ones can be reaped.
    struct Urb {
        UMockdevIoctlData* data;
        bool done;
    };
    std::deque<Urb> urbs_;
    std::vector<unsigned> claimed_;
    std::vector<unsigned long> unknown_;
    bool descriptorsRead_ = false;
};

}  // namespace mox::test
