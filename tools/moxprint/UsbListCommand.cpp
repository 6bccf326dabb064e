#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include "moxprint/CommandLine.h"
#include "moxprint/Commands.h"
#include "moxprint/Failures.h"
#include "platform/UsbDevices.h"

namespace mox::print {
namespace {

constexpr const char* Help = R"(Usage: moxprint usb-list

Lists the USB printer interfaces and the USB devices that the library's discovery sees, with
vendor ID, product ID and path, and marks those it would open:
  OpenUsb    (--to usb)          the first of the first 20 printer interfaces whose vendor is
                                 067B, 0416, 1CBE, 0483, 0471 or 1FC9
  OpenUsbEx  (--to usb:VID:PID)  the first of the first 20 devices with those IDs

Exit status: 0 listed, 1 the devices could not be listed.
)";

constexpr std::uint16_t ListedVendors[] = {0x067B, 0x0416, 0x1CBE, 0x0483, 0x0471, 0x1FC9};
// Discovery looks at this many interfaces of each class.
constexpr std::size_t InterfacesLookedAt = 20;

std::string Ids(const tools::UsbInterface& usb) {
    char ids[16];
    std::snprintf(ids, sizeof ids, "%04X:%04X", usb.vendorId, usb.productId);
    return ids;
}

void ListPrinters(const std::vector<tools::UsbInterface>& printers) {
    std::printf("USB printer interfaces (OpenUsb, --to usb):\n");
    if (printers.empty()) std::printf("  none present\n");
    bool taken = false;
    for (std::size_t i = 0; i < printers.size(); ++i) {
        const bool listed = std::count(std::begin(ListedVendors), std::end(ListedVendors),
                                       printers[i].vendorId) != 0;
        std::string mark;
        if (i >= InterfacesLookedAt) {
            mark = "beyond the first 20: not looked at";
        } else if (listed && !taken) {
            mark = "<- OpenUsb takes this one";
            taken = true;
        } else if (listed) {
            mark = "listed vendor, but an earlier one is taken first";
        }
        std::printf("  %s  %-40s %s\n", Ids(printers[i]).c_str(), printers[i].path.c_str(),
                    mark.c_str());
    }
    if (!printers.empty() && !taken)
        std::printf("  OpenUsb takes none: no vendor above is on its list\n");
}

void ListDevices(const std::vector<tools::UsbInterface>& devices) {
    std::printf("USB devices (OpenUsbEx, --to usb:VID:PID):\n");
    if (devices.empty()) std::printf("  none present\n");
    std::set<std::pair<std::uint16_t, std::uint16_t>> seen;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const bool first = seen.insert({devices[i].vendorId, devices[i].productId}).second;
        const std::string mark = i >= InterfacesLookedAt ? "beyond the first 20: not looked at"
                                 : first                 ? "<- --to usb:" + Ids(devices[i])
                                                         : "an earlier device has the same IDs";
        std::printf("  %s  %-40s %s\n", Ids(devices[i]).c_str(), devices[i].path.c_str(),
                    mark.c_str());
    }
}

}  // namespace

int RunUsbList(const Arguments& args) {
    const Options options("usb-list", args, {});
    if (options.HelpAsked()) {
        std::fputs(Help, stdout);
        return ExitSuccess;
    }
    std::vector<tools::UsbInterface> found;
    std::string error;
    if (!tools::ListUsbInterfaces(found, error))
        throw PrinterFailure("cannot list the USB devices: " + error);
    std::vector<tools::UsbInterface> printers;
    std::vector<tools::UsbInterface> devices;
    for (auto& usb : found)
        (usb.kind == tools::UsbInterface::Kind::Printer ? printers : devices).push_back(usb);
    ListPrinters(printers);
    ListDevices(devices);
    return ExitSuccess;
}

}  // namespace mox::print
