/*
 * Builds the backend's discovery lines from the USB interfaces it is handed and the device nodes
 * it finds under the given places. Each URI is written in a form that ParseDeviceUri reads back,
 * so a change of form on one side needs the same on the other. A folder that is missing or
 * unreadable adds no printers and raises no error.
 */
#include "cups/DeviceList.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>

#include "cups/DeviceUri.h"

namespace mox::cups {
namespace {

namespace fs = std::filesystem;

constexpr const char* MakeAndModel = "ESC/POS receipt printer";

// The last two fields, device ID and location, are left empty but still written, to keep the
// format whole.
std::string Line(const std::string& kind, const std::string& uri, const std::string& info) {
    return kind + " " + uri + " \"" + MakeAndModel + "\" \"" + info + "\" \"\" \"\"";
}

// The names in `folder` that are `prefix` and a number, sorted.
std::vector<std::string> NamesStarting(const fs::path& folder, const std::string& prefix) {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code forms keep a missing folder, such as /dev/usb, from throwing.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // For the prefix ttyS, ttyS0 passes; a bare ttyS or ttyS0x does not.
        const bool numbered = name.rfind(prefix, 0) == 0 && name.size() > prefix.size() &&
                              std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()),
                                          name.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (numbered) names.push_back(name);
    }
    // Sorted as text, so ttyS10 comes before ttyS2.
    std::sort(names.begin(), names.end());
    return names;
}

// The kernel makes every ttyS it might have; an absent UART reads as type 0.
bool HasUart(const DevicePlaces& places, const std::string& name) {
    std::ifstream type(places.ttyClass / name / "type");
    int uart = 0;
    // A failed read, as for a missing file, also counts as no UART.
    return type >> uart && uart != 0;
}

}  // namespace

std::vector<std::string> DiscoveryLines(const DevicePlaces& places,
                                        const std::vector<tools::UsbInterface>& usb) {
    std::vector<std::string> lines = {
        "network " + std::string(Scheme) + " \"" + MakeAndModel +
        "\" \"ESC/POS printer on the network (moxprint://HOST[:PORT])\""};

    std::set<std::pair<std::uint16_t, std::uint16_t>> seen;
    for (const tools::UsbInterface& printer : usb) {
        if (printer.kind != tools::UsbInterface::Kind::Printer) continue;
        // The URI names only the IDs, so two printers of one model would give the same line twice.
        if (!seen.insert({printer.vendorId, printer.productId}).second) continue;
        char ids[16];
        std::snprintf(ids, sizeof ids, "%04X:%04X", printer.vendorId, printer.productId);
        lines.push_back(Line("direct", std::string(Scheme) + ":usb/" + ids,
                             std::string("USB receipt printer ") + ids));
    }

    for (const char* prefix : {"ttyUSB", "ttyACM", "ttyS"}) {
        for (const std::string& name : NamesStarting(places.dev, prefix)) {
            if (std::string(prefix) == "ttyS" && !HasUart(places, name)) continue;
            const std::string path = (places.dev / name).string();
            lines.push_back(Line("serial",
                                 std::string(Scheme) + ":" + path + "?baud=9600&format=8N1",
                                 "Serial receipt printer on " + path));
        }
    }

    std::vector<fs::path> parallel;
    for (const std::string& name : NamesStarting(places.dev, "lp"))
        parallel.push_back(places.dev / name);
    // These paths end in an lp name as well, which is what makes IsParallelDevice read their URIs
    // back as parallel ports.
    for (const std::string& name : NamesStarting(places.dev / "usb", "lp"))
        parallel.push_back(places.dev / "usb" / name);
    for (const fs::path& path : parallel)
        lines.push_back(Line("direct", std::string(Scheme) + ":" + path.string(),
                             "Parallel receipt printer on " + path.string()));
    return lines;
}

}  // namespace mox::cups
