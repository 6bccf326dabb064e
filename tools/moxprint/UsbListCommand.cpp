#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include "moxprint/CommandLine.h"
#include "moxprint/Commands.h"
#include "moxprint/Discovery.h"
#include "moxprint/DiscoveryReport.h"
#include "moxprint/Failures.h"
#include "moxprint/UsbListing.h"

namespace mox::print {
namespace {

constexpr const char* Help = R"(Usage: moxprint usb-list [--wait MS]

The USB part of moxprint discover. Lists the USB printer interfaces and the USB devices that the
library's discovery sees, with vendor ID, product ID and path, and marks those it would open:
  OpenUsb    (--to usb)          the first of the first 20 printer interfaces whose vendor is
                                 067B, 0416, 1CBE, 0483, 0471 or 1FC9
  OpenUsbEx  (--to usb:VID:PID)  the first of the first 20 devices with those IDs
then asks each printer among them (by usb:VID:PID) for its status and model, as discover does.

  --wait MS   how long to wait for each answer (default 500)

Exit status: 0 listed, 1 the devices could not be listed.
)";

constexpr KnownOption Known[] = {{"--wait", true}};

void ListPrinters(const std::vector<tools::UsbInterface>& printers) {
    std::printf("USB printer interfaces (OpenUsb, --to usb):\n");
    if (printers.empty()) std::printf("  none present\n");
    bool taken = false;
    for (std::size_t i = 0; i < printers.size(); ++i) {
        const bool listed = IsListedUsbVendor(printers[i].vendorId);
        std::string mark;
        if (i >= UsbInterfacesLookedAt) {
            mark = "beyond the first 20: not looked at";
        } else if (listed && !taken) {
            mark = "<- OpenUsb takes this one";
            taken = true;
        } else if (listed) {
            mark = "listed vendor, but an earlier one is taken first";
        }
        std::printf("  %s  %-40s %s\n", UsbIds(printers[i]).c_str(), printers[i].path.c_str(),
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
        const std::string mark = i >= UsbInterfacesLookedAt ? "beyond the first 20: not looked at"
                                 : first                    ? "<- --to usb:" + UsbIds(devices[i])
                                                            : "an earlier device has the same IDs";
        std::printf("  %s  %-40s %s\n", UsbIds(devices[i]).c_str(), devices[i].path.c_str(),
                    mark.c_str());
    }
}

}  // namespace

int RunUsbList(const Arguments& args) {
    const Options options("usb-list", args, Known);
    if (options.HelpAsked()) {
        std::fputs(Help, stdout);
        return ExitSuccess;
    }
    const std::chrono::milliseconds wait{options.Number("--wait", 1, 60000, DefaultAnswerWaitMs)};
    const UsbListing listing = ListUsb();
    ListPrinters(listing.printers);
    ListDevices(listing.devices);
    const auto asked = UsbPrintersToAsk(listing);
    if (asked.empty()) return ExitSuccess;
    std::printf("Asked:\n");
    std::fflush(stdout);
    PrintFindings(AskUsbPrinters(asked, wait));
    return ExitSuccess;
}

}  // namespace mox::print
