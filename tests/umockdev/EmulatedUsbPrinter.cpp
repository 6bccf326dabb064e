#include "tests/umockdev/EmulatedUsbPrinter.h"

#include <linux/ioctl.h>
#include <linux/usb/ch9.h>
#include <linux/usbdevice_fs.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace mox::test {

namespace {

// Device, configuration, printer interface (class 7, subclass 1, bidirectional), bulk OUT 0x01
// and bulk IN 0x82 of 64 bytes each.
constexpr unsigned char Descriptors[] = {
    0x12, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x40, 0x83,
    0x04, 0x20, 0x57, 0x00, 0x01, 0x01, 0x02, 0x03, 0x01,  //
    0x09, 0x02, 0x20, 0x00, 0x01, 0x01, 0x00, 0xC0, 0x32,  //
    0x09, 0x04, 0x00, 0x00, 0x02, 0x07, 0x01, 0x02, 0x00,  //
    0x07, 0x05, 0x01, 0x02, 0x40, 0x00, 0x00,              //
    0x07, 0x05, 0x82, 0x02, 0x40, 0x00, 0x00,
};

constexpr const char* DeviceNode = "/dev/bus/usb/001/002";
constexpr unsigned char GetConfiguration = 0x08;

}  // namespace

EmulatedUsbPrinter::EmulatedUsbPrinter()
    : testbed_(umockdev_testbed_new()), handler_(umockdev_ioctl_base_new()) {
    if (!umockdev_in_mock_environment()) {
        throw std::runtime_error("not under umockdev-wrapper: the usbfs node cannot be emulated");
    }
    g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(OnIoctl), this);
    g_signal_connect(handler_, "handle-read", G_CALLBACK(OnRead), this);
    g_signal_connect(handler_, "client-connected", G_CALLBACK(OnConnected), this);
    GError* error = nullptr;
    if (!umockdev_testbed_attach_ioctl(testbed_, DeviceNode, handler_, &error)) {
        const std::string message = error->message;
        g_error_free(error);
        throw std::runtime_error("attaching the ioctl handler failed: " + message);
    }
    umockdev_testbed_add_from_string(testbed_,
                                     "P: /devices/pci0000:00/0000:00:14.0/usb1/1-1\n"
                                     "N: bus/usb/001/002\n"
                                     "E: SUBSYSTEM=usb\n"
                                     "E: DEVNAME=/dev/bus/usb/001/002\n"
                                     "E: DEVTYPE=usb_device\n"
                                     "A: idVendor=0483\\n\n"
                                     "A: idProduct=5720\\n\n"
                                     "A: serial=SN0001\\n\n"
                                     "A: busnum=1\\n\n"
                                     "A: devnum=2\\n\n",
                                     nullptr);
    umockdev_testbed_add_from_string(testbed_,
                                     "P: /devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0\n"
                                     "E: SUBSYSTEM=usb\n"
                                     "E: DEVTYPE=usb_interface\n"
                                     "A: bInterfaceClass=07\\n\n"
                                     "A: bInterfaceNumber=00\\n\n",
                                     nullptr);
}

EmulatedUsbPrinter::~EmulatedUsbPrinter() {
    for (const Urb& urb : urbs_) umockdev_ioctl_data_unref(urb.data);
    g_object_unref(handler_);
    g_object_unref(testbed_);
}

std::string EmulatedUsbPrinter::Received() const {
    const std::lock_guard lock(mutex_);
    return received_;
}

void EmulatedUsbPrinter::Answer(std::string_view bytes) {
    const std::lock_guard lock(mutex_);
    answers_.append(bytes);
    DeliverAnswers();
}

std::vector<unsigned> EmulatedUsbPrinter::ClaimedInterfaces() const {
    const std::lock_guard lock(mutex_);
    return claimed_;
}

std::vector<unsigned long> EmulatedUsbPrinter::UnknownRequests() const {
    const std::lock_guard lock(mutex_);
    return unknown_;
}

gboolean EmulatedUsbPrinter::OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client,
                                     gpointer self) {
    return static_cast<EmulatedUsbPrinter*>(self)->HandleIoctl(client) ? TRUE : FALSE;
}

gboolean EmulatedUsbPrinter::OnRead(UMockdevIoctlBase*, UMockdevIoctlClient* client,
                                    gpointer self) {
    static_cast<EmulatedUsbPrinter*>(self)->HandleRead(client);
    return TRUE;
}

// Every open starts reading at the first byte.
void EmulatedUsbPrinter::OnConnected(UMockdevIoctlBase*, UMockdevIoctlClient*, gpointer self) {
    auto* printer = static_cast<EmulatedUsbPrinter*>(self);
    const std::lock_guard lock(printer->mutex_);
    printer->descriptorsRead_ = false;
}

// Reading the usbfs node gives the descriptors, once for each open.
void EmulatedUsbPrinter::HandleRead(UMockdevIoctlClient* client) {
    const std::lock_guard lock(mutex_);
    UMockdevIoctlData* buffer = umockdev_ioctl_client_get_arg(client);
    const std::size_t count =
        descriptorsRead_ ? 0 : std::min<std::size_t>(buffer->data_len, sizeof Descriptors);
    std::memcpy(buffer->data, Descriptors, count);
    descriptorsRead_ = true;
    umockdev_ioctl_client_complete(client, static_cast<glong>(count), 0);
}

bool EmulatedUsbPrinter::HandleIoctl(UMockdevIoctlClient* client) {
    const std::lock_guard lock(mutex_);
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* argument = umockdev_ioctl_client_get_arg(client);
    switch (request) {
        case USBDEVFS_CONNECTINFO: {
            UMockdevIoctlData* info =
                umockdev_ioctl_data_resolve(argument, 0, sizeof(usbdevfs_connectinfo), nullptr);
            auto* connection = reinterpret_cast<usbdevfs_connectinfo*>(info->data);
            connection->devnum = 2;
            connection->slow = 0;
            umockdev_ioctl_data_unref(info);
            umockdev_ioctl_client_complete(client, 0, 0);
            return true;
        }
        case USBDEVFS_GET_CAPABILITIES: {
            UMockdevIoctlData* caps =
                umockdev_ioctl_data_resolve(argument, 0, sizeof(std::uint32_t), nullptr);
            const std::uint32_t value =
                USBDEVFS_CAP_BULK_CONTINUATION | USBDEVFS_CAP_NO_PACKET_SIZE_LIM;
            std::memcpy(caps->data, &value, sizeof value);
            umockdev_ioctl_data_unref(caps);
            umockdev_ioctl_client_complete(client, 0, 0);
            return true;
        }
        case USBDEVFS_CONTROL: {
            UMockdevIoctlData* control =
                umockdev_ioctl_data_resolve(argument, 0, sizeof(usbdevfs_ctrltransfer), nullptr);
            const auto* transfer = reinterpret_cast<const usbdevfs_ctrltransfer*>(control->data);
            if (transfer->bRequest != GetConfiguration || transfer->wLength < 1) {
                umockdev_ioctl_data_unref(control);
                unknown_.push_back(request);
                umockdev_ioctl_client_complete(client, -1, EPIPE);
                return true;
            }
            UMockdevIoctlData* data = umockdev_ioctl_data_resolve(
                control, offsetof(usbdevfs_ctrltransfer, data), transfer->wLength, nullptr);
            data->data[0] = 1;
            umockdev_ioctl_data_unref(data);
            umockdev_ioctl_data_unref(control);
            umockdev_ioctl_client_complete(client, 1, 0);
            return true;
        }
        case USBDEVFS_GET_SPEED:
            umockdev_ioctl_client_complete(client, USB_SPEED_HIGH, 0);
            return true;
        // No kernel driver holds the interface, so there is none to detach or give it back to.
        case USBDEVFS_GETDRIVER:
        case USBDEVFS_IOCTL:
            umockdev_ioctl_client_complete(client, -1, ENODATA);
            return true;
        case USBDEVFS_DISCONNECT_CLAIM:
        case USBDEVFS_CLAIMINTERFACE:
        case USBDEVFS_RELEASEINTERFACE: {
            UMockdevIoctlData* number =
                umockdev_ioctl_data_resolve(argument, 0, sizeof(unsigned), nullptr);
            unsigned interface = 0;
            std::memcpy(&interface, number->data, sizeof interface);
            umockdev_ioctl_data_unref(number);
            if (request != USBDEVFS_RELEASEINTERFACE) {
                claimed_.push_back(interface);
            } else {
                std::erase(claimed_, interface);
            }
            umockdev_ioctl_client_complete(client, 0, 0);
            return true;
        }
        case USBDEVFS_SUBMITURB:
            Submit(client, argument);
            return true;
        case USBDEVFS_REAPURB:
        case USBDEVFS_REAPURBNDELAY:
            Reap(client, argument);
            return true;
        case USBDEVFS_DISCARDURB:
            Discard(client, argument);
            return true;
        default:
            unknown_.push_back(request);
            return false;
    }
}

// OUT transfers are taken whole at once; IN transfers wait for answers.
void EmulatedUsbPrinter::Submit(UMockdevIoctlClient* client, UMockdevIoctlData* argument) {
    UMockdevIoctlData* data =
        umockdev_ioctl_data_resolve(argument, 0, sizeof(usbdevfs_urb), nullptr);
    auto* urb = reinterpret_cast<usbdevfs_urb*>(data->data);
    const bool in = (urb->endpoint & 0x80) != 0;
    if (!in) {
        UMockdevIoctlData* buffer = umockdev_ioctl_data_resolve(
            data, offsetof(usbdevfs_urb, buffer), static_cast<gsize>(urb->buffer_length), nullptr);
        received_.append(reinterpret_cast<const char*>(buffer->data),
                         static_cast<std::size_t>(buffer->data_len));
        umockdev_ioctl_data_unref(buffer);
        urb->actual_length = urb->buffer_length;
        urb->status = 0;
    }
    urbs_.push_back({data, !in});
    DeliverAnswers();
    umockdev_ioctl_client_complete(client, 0, 0);
}

void EmulatedUsbPrinter::DeliverAnswers() {
    for (Urb& pending : urbs_) {
        auto* urb = reinterpret_cast<usbdevfs_urb*>(pending.data->data);
        if (pending.done || (urb->endpoint & 0x80) == 0 || answers_.empty()) continue;
        const std::size_t count =
            std::min(answers_.size(), static_cast<std::size_t>(urb->buffer_length));
        // The process is one: the URB's buffer is the caller's memory, written in place.
        std::memcpy(urb->buffer, answers_.data(), count);
        answers_.erase(0, count);
        urb->actual_length = static_cast<int>(count);
        urb->status = 0;
        pending.done = true;
    }
}

void EmulatedUsbPrinter::Reap(UMockdevIoctlClient* client, UMockdevIoctlData* argument) {
    const auto done = std::find_if(urbs_.begin(), urbs_.end(), [](const Urb& u) { return u.done; });
    if (done == urbs_.end()) {
        umockdev_ioctl_client_complete(client, -1, EAGAIN);
        return;
    }
    UMockdevIoctlData* pointer = umockdev_ioctl_data_resolve(argument, 0, sizeof(void*), nullptr);
    umockdev_ioctl_data_set_ptr(pointer, 0, done->data);
    umockdev_ioctl_data_unref(pointer);
    umockdev_ioctl_data_unref(done->data);
    urbs_.erase(done);
    umockdev_ioctl_client_complete(client, 0, 0);
}

// A discarded URB is reaped with ENOENT, as the kernel does.
void EmulatedUsbPrinter::Discard(UMockdevIoctlClient* client, UMockdevIoctlData* argument) {
    // The argument is the URB's address itself.
    gulong address = 0;
    std::memcpy(&address, argument->data, sizeof address);
    for (Urb& pending : urbs_) {
        if (pending.data->client_addr != address || pending.done) continue;
        auto* urb = reinterpret_cast<usbdevfs_urb*>(pending.data->data);
        urb->status = -ENOENT;
        urb->actual_length = 0;
        pending.done = true;
        umockdev_ioctl_client_complete(client, 0, 0);
        return;
    }
    umockdev_ioctl_client_complete(client, -1, EINVAL);
}

}  // namespace mox::test
