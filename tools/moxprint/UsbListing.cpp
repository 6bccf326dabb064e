#include "moxprint/UsbListing.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <set>
#include <utility>

#include "moxprint/Failures.h"

namespace mox::print {
namespace {

constexpr std::uint16_t ListedVendors[] = {0x067B, 0x0416, 0x1CBE, 0x0483, 0x0471, 0x1FC9};

}  // namespace

UsbListing ListUsb() {
    std::vector<tools::UsbInterface> found;
    std::string error;
    if (!tools::ListUsbInterfaces(found, error))
        throw PrinterFailure("cannot list the USB devices: " + error);
    UsbListing listing;
    for (auto& usb : found)
        (usb.kind == tools::UsbInterface::Kind::Printer ? listing.printers : listing.devices)
            .push_back(usb);
    return listing;
}

bool IsListedUsbVendor(std::uint16_t vendorId) {
    return std::find(std::begin(ListedVendors), std::end(ListedVendors), vendorId) !=
           std::end(ListedVendors);
}

std::string UsbIds(const tools::UsbInterface& usb) {
    char ids[16];
    std::snprintf(ids, sizeof ids, "%04X:%04X", usb.vendorId, usb.productId);
    return ids;
}

std::vector<tools::UsbInterface> UsbPrintersToAsk(const UsbListing& listing) {
    std::vector<tools::UsbInterface> asked;
    std::set<std::pair<std::uint16_t, std::uint16_t>> seen;
    const std::size_t count = std::min(listing.printers.size(), UsbInterfacesLookedAt);
    for (std::size_t i = 0; i < count; ++i) {
        const auto& printer = listing.printers[i];
        if (seen.insert({printer.vendorId, printer.productId}).second) asked.push_back(printer);
    }
    return asked;
}

}  // namespace mox::print
