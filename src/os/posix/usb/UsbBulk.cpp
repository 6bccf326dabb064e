/*
 * Claims one interface of an already open USB device through libusb and moves bytes over its bulk
 * endpoints, reporting failures as Win32 errors. ClaimUsbBulkDevice starts a context, wraps the
 * descriptor in a libusb handle and has UsbBulkDevice choose and claim an interface. WriteUsbBulk
 * and ReadUsbBulk then turn the caller's time-outs into one Deadline per call, from which each
 * transfer takes its own limit. The device object owns both context and handle, and its teardown
 * must run in order: release the interface, close the handle, exit the context.
 */
#include "os/posix/usb/UsbBulk.h"

#include <libusb.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "os/posix/Errors.h"
#include "os/posix/files/Deadline.h"

namespace mox::platform::posix {

namespace {

struct ContextExit {
    void operator()(libusb_context* context) const noexcept { libusb_exit(context); }
};
struct HandleClose {
    void operator()(libusb_device_handle* handle) const noexcept { libusb_close(handle); }
};
struct ConfigFree {
    void operator()(libusb_config_descriptor* config) const noexcept {
        libusb_free_config_descriptor(config);
    }
};
using ContextPtr = std::unique_ptr<libusb_context, ContextExit>;
using HandlePtr = std::unique_ptr<libusb_device_handle, HandleClose>;
using ConfigPtr = std::unique_ptr<libusb_config_descriptor, ConfigFree>;

Dword Win32ErrorFromLibusb(int error) noexcept {
    switch (error) {
        case LIBUSB_SUCCESS:
            return ErrorSuccess;
        case LIBUSB_ERROR_INVALID_PARAM:
            return ErrorInvalidParameter;
        case LIBUSB_ERROR_ACCESS:
            return ErrorAccessDenied;
        case LIBUSB_ERROR_NO_DEVICE:
            return ErrorDeviceNotConnected;
        case LIBUSB_ERROR_NOT_FOUND:
            return ErrorFileNotFound;
        // The interface is claimed by another program.
        case LIBUSB_ERROR_BUSY:
            return ErrorSharingViolation;
        // Write and Read take a time-out as success before they get to this mapping, so a transfer
        // that runs out of time is not reported through it.
        case LIBUSB_ERROR_TIMEOUT:
            return ErrorTimeout;
        case LIBUSB_ERROR_NO_MEM:
            return ErrorNotEnoughMemory;
        case LIBUSB_ERROR_NOT_SUPPORTED:
            return ErrorInvalidFunction;
        default:
            return ErrorGenFailure;
    }
}

// A context that neither scans the buses nor starts a hot-plug thread: the device comes from
// the descriptor alone.
ContextPtr StartContext(int& result) noexcept {
    libusb_context* context = nullptr;
#if defined(LIBUSB_API_VERSION) && LIBUSB_API_VERSION >= 0x0100010A
    libusb_init_option noDiscovery{};
    noDiscovery.option = LIBUSB_OPTION_NO_DEVICE_DISCOVERY;
    result = libusb_init_context(&context, &noDiscovery, 1);
#else
    // Before libusb 1.0.27 the option is only a default, for every context the process makes
    // from then on.
    libusb_set_option(nullptr, LIBUSB_OPTION_NO_DEVICE_DISCOVERY);
    result = libusb_init(&context);
#endif
    // An empty pointer tells the caller to look at result for the reason; ContextExit does not run
    // on it, since unique_ptr skips its deleter for null.
    return ContextPtr{result == LIBUSB_SUCCESS ? context : nullptr};
}

struct BulkInterface {
    int number = 0;
    int alternateSetting = 0;
    unsigned char outEndpoint = 0;
    // 0 when the interface has no bulk IN endpoint: such a printer cannot be read.
    unsigned char inEndpoint = 0;
    int inPacketSize = 0;
};

bool IsBulk(const libusb_endpoint_descriptor& endpoint) noexcept {
    return (endpoint.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) == LIBUSB_TRANSFER_TYPE_BULK;
}

// Takes the first bulk endpoint in each direction and gives nothing without an OUT one. The value
// 0 can stand for "not found yet" because endpoint 0 is the control endpoint and so is not bulk.
std::optional<BulkInterface> BulkEndpointsOf(const libusb_interface_descriptor& setting) noexcept {
    BulkInterface found;
    found.number = setting.bInterfaceNumber;
    found.alternateSetting = setting.bAlternateSetting;
    for (int i = 0; i < setting.bNumEndpoints; ++i) {
        const libusb_endpoint_descriptor& endpoint = setting.endpoint[i];
        if (!IsBulk(endpoint)) continue;
        const bool in =
            (endpoint.bEndpointAddress & LIBUSB_ENDPOINT_DIR_MASK) == LIBUSB_ENDPOINT_IN;
        if (!in && found.outEndpoint == 0) found.outEndpoint = endpoint.bEndpointAddress;
        if (in && found.inEndpoint == 0) {
            found.inEndpoint = endpoint.bEndpointAddress;
            // The low eleven bits hold the packet size in bytes, so 0x0200 gives 512; Read rounds
            // its requests up to this.
            found.inPacketSize = endpoint.wMaxPacketSize & 0x7FF;
        }
    }
    if (found.outEndpoint == 0) return std::nullopt;
    return found;
}

// The first setting with a bulk OUT endpoint of a printer-class interface, else of any.
std::optional<BulkInterface> ChooseBulkInterface(const libusb_config_descriptor& config) noexcept {
    // The first pass accepts printer-class settings alone, the second accepts any class, so
    // another interface is used only when no printer setting has a bulk OUT endpoint. Within a
    // pass the descriptor's order decides, and the winner may be an alternate setting that Claim
    // then has to select.
    for (const bool printersOnly : {true, false}) {
        for (int i = 0; i < config.bNumInterfaces; ++i) {
            const libusb_interface& interface = config.interface[i];
            for (int s = 0; s < interface.num_altsetting; ++s) {
                const libusb_interface_descriptor& setting = interface.altsetting[s];
                if (printersOnly && setting.bInterfaceClass != LIBUSB_CLASS_PRINTER) continue;
                if (const auto found = BulkEndpointsOf(setting)) return found;
            }
        }
    }
    return std::nullopt;
}

// libusb counts time-outs in unsigned milliseconds, 0 for none; the deadline's rest, at least 1.
unsigned int TransferTimeout(const Deadline& deadline) noexcept {
    // A negative rest means no limit, which libusb spells 0. A rest of 0 must therefore become 1,
    // or a deadline that has just run out would turn into an endless wait.
    const int left = deadline.PollTimeout();
    return left < 0 ? 0u : static_cast<unsigned int>(std::max(left, 1));
}

}  // namespace

// Owns one claimed interface. Claim must succeed before Write or Read, since it fills in the
// endpoints they use.
class UsbBulkDevice {
  public:
    UsbBulkDevice(ContextPtr context, HandlePtr handle) noexcept
        : context_(std::move(context)), handle_(std::move(handle)) {}
    UsbBulkDevice(const UsbBulkDevice&) = delete;
    UsbBulkDevice& operator=(const UsbBulkDevice&) = delete;
    // Releasing gives the interface back to the kernel driver it was taken from.
    ~UsbBulkDevice() {
        // This runs before the members are destroyed, so the handle is still open. The flag keeps
        // a device whose Claim stopped early from releasing an interface it never held.
        if (claimed_) libusb_release_interface(handle_.get(), interface_.number);
    }

    // Returns a libusb result, not a Win32 error; ClaimUsbBulkDevice translates it.
    int Claim() noexcept {
        libusb_config_descriptor* raw = nullptr;
        int result = libusb_get_active_config_descriptor(libusb_get_device(handle_.get()), &raw);
        if (result != LIBUSB_SUCCESS) return result;
        // Frees the descriptor on every return below; BulkInterface holds copies of the numbers,
        // so nothing points into it afterwards.
        const ConfigPtr config{raw};
        const std::optional<BulkInterface> chosen = ChooseBulkInterface(*config);
        if (!chosen) return LIBUSB_ERROR_NOT_SUPPORTED;
        interface_ = *chosen;
        // Where detaching is not supported there is no kernel driver to detach.
        libusb_set_auto_detach_kernel_driver(handle_.get(), 1);
        result = libusb_claim_interface(handle_.get(), interface_.number);
        if (result != LIBUSB_SUCCESS) return result;
        // Set before the alternate setting is selected, so that the destructor still releases the
        // interface if that selection fails.
        claimed_ = true;
        if (interface_.alternateSetting == 0) return LIBUSB_SUCCESS;
        return libusb_set_interface_alt_setting(handle_.get(), interface_.number,
                                                interface_.alternateSetting);
    }

    Bool Write(const unsigned char* bytes, Dword count, Dword* written,
               const Deadline& deadline) noexcept {
        Dword done = 0;
        int result = LIBUSB_SUCCESS;
        while (done < count && result == LIBUSB_SUCCESS) {
            // libusb takes the length as an int, so a larger count goes in pieces: 3000000000
            // bytes are sent as 2147483647 and then 852516353.
            const int piece = static_cast<int>(std::min<Dword>(count - done, INT_MAX));
            int moved = 0;
            result = libusb_bulk_transfer(handle_.get(), interface_.outEndpoint,
                                          const_cast<unsigned char*>(bytes + done), piece, &moved,
                                          TransferTimeout(deadline));
            // Counted before the result is looked at, because a transfer that times out may
            // already have moved some bytes. The caller gets this total even when the write fails.
            done += static_cast<Dword>(moved);
            // Without this, a transfer that succeeds but moves nothing would be repeated without
            // end.
            if (result == LIBUSB_SUCCESS && moved == 0) break;
        }
        if (written != nullptr) *written = done;
        // At the deadline the write ends with what went, as a serial write does.
        if (result == LIBUSB_SUCCESS || result == LIBUSB_ERROR_TIMEOUT) return 1;
        return FailWith(Win32ErrorFromLibusb(result));
    }

    // Makes a single transfer and does not loop to fill the buffer, so fewer bytes than count is a
    // normal result. A time-out also succeeds, with whatever arrived, possibly 0 bytes.
    Bool Read(unsigned char* buffer, Dword count, Dword* read, const Deadline& deadline) {
        if (read != nullptr) *read = 0;
        if (count == 0) return 1;
        if (interface_.inEndpoint == 0) return FailWith(ErrorInvalidFunction);
        // A transfer ends at a short packet, so one shorter than a whole packet is asked for in
        // whole packets: a device that answers with more than was asked for overflows
        // otherwise. What comes beyond the count is dropped.
        const Dword packet = static_cast<Dword>(std::max(interface_.inPacketSize, 1));
        // With 64-byte packets a count of 10 asks for (10 + 63) / 64 * 64 = 64 bytes through the
        // side buffer, and at most 10 are copied out. A count of 128 is already whole packets and
        // is read straight into the caller's buffer. The packet size is at least 1, so the
        // division holds even for an endpoint that states 0.
        const Dword asked = std::min<Dword>((count + packet - 1) / packet * packet, INT_MAX);
        std::vector<unsigned char> whole;
        unsigned char* into = buffer;
        if (asked != count) {
            whole.resize(asked);
            into = whole.data();
        }
        int moved = 0;
        const int result =
            libusb_bulk_transfer(handle_.get(), interface_.inEndpoint, into,
                                 static_cast<int>(asked), &moved, TransferTimeout(deadline));
        if (result != LIBUSB_SUCCESS && result != LIBUSB_ERROR_TIMEOUT) {
            return FailWith(Win32ErrorFromLibusb(result));
        }
        const Dword got = std::min(static_cast<Dword>(moved), count);
        if (into != buffer) std::memcpy(buffer, into, got);
        if (read != nullptr) *read = got;
        return 1;
    }

  private:
    // Members are destroyed in reverse order, so the handle must stay declared after the context:
    // it has to be closed before its context exits.
    ContextPtr context_;
    HandlePtr handle_;
    BulkInterface interface_;
    bool claimed_ = false;
};

// Defined here, where the class is complete; the header only declares it, so a default deleter
// could not destroy it there.
void UsbBulkDeviceDeleter::operator()(UsbBulkDevice* device) const noexcept {
    delete device;
}

// Writes error only on failure and leaves it untouched on success.
UsbBulkDevicePtr ClaimUsbBulkDevice(int fd, Dword& error) noexcept {
    int result = LIBUSB_SUCCESS;
    ContextPtr context = StartContext(result);
    if (!context) {
        error = Win32ErrorFromLibusb(result);
        return nullptr;
    }
    libusb_device_handle* raw = nullptr;
    result = libusb_wrap_sys_device(context.get(), fd, &raw);
    if (result != LIBUSB_SUCCESS) {
        error = Win32ErrorFromLibusb(result);
        return nullptr;
    }
    // When the nothrow new returns null, its initializer is not evaluated: context has not been
    // moved from, and raw has no owner yet. That is why the branch below closes raw by hand and
    // leaves the context to its own pointer.
    UsbBulkDevicePtr device{new (std::nothrow) UsbBulkDevice{std::move(context), HandlePtr{raw}}};
    if (!device) {
        // The handle must go before its context.
        libusb_close(raw);
        error = ErrorNotEnoughMemory;
        return nullptr;
    }
    // On failure the return destroys the device, which undoes as much of the claim as was made.
    result = device->Claim();
    if (result != LIBUSB_SUCCESS) {
        error = Win32ErrorFromLibusb(result);
        return nullptr;
    }
    return device;
}

Bool WriteUsbBulk(UsbBulkDevice& device, const void* data, Dword count, Dword* written,
                  const CommTimeouts& timeouts) noexcept {
    // The deadline is fixed once, before the first transfer, so a write sent in several pieces
    // shares one total and no piece starts the time afresh.
    const Deadline deadline = Deadline::ForTotal(timeouts.writeTotalTimeoutMultiplier,
                                                 timeouts.writeTotalTimeoutConstant, count);
    return device.Write(static_cast<const unsigned char*>(data), count, written, deadline);
}

Bool ReadUsbBulk(UsbBulkDevice& device, void* buffer, Dword count, Dword* read,
                 const CommTimeouts& timeouts) noexcept {
    const Deadline deadline = Deadline::ForTotal(timeouts.readTotalTimeoutMultiplier,
                                                 timeouts.readTotalTimeoutConstant, count);
    // Read may allocate its side buffer. The exception has to stop here, because leaving a
    // noexcept function would end the program.
    try {
        return device.Read(static_cast<unsigned char*>(buffer), count, read, deadline);
    } catch (const std::bad_alloc&) {
        return FailWith(ErrorNotEnoughMemory);
    }
}

}  // namespace mox::platform::posix
