#include "os/posix/usb/UsbSysfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <map>
#include <memory>

namespace mox::platform::posix {

namespace {

struct FolderCloser {
    void operator()(DIR* folder) const noexcept { closedir(folder); }
};

// The names in a folder but . and ..; false with errno set when it cannot be read.
bool ReadFolderNames(const std::string& folder, std::vector<std::string>& names) {
    const std::unique_ptr<DIR, FolderCloser> listing{opendir(folder.c_str())};
    if (!listing) return false;
    names.clear();
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(listing.get());
        if (entry == nullptr) return errno == 0;
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
}

// A sysfs attribute without its line end; nothing when it cannot be read.
std::optional<std::string> ReadAttribute(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char buffer[512];
    ssize_t length;
    do {
        length = read(fd, buffer, sizeof buffer);
    } while (length < 0 && errno == EINTR);
    close(fd);
    if (length < 0) return std::nullopt;
    std::string text(buffer, static_cast<std::size_t>(length));
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// Attributes such as idVendor (067b) and bInterfaceClass (07) are hex without a prefix.
template <typename Number>
std::optional<Number> ReadHexAttribute(const std::string& path) {
    const std::optional<std::string> text = ReadAttribute(path);
    if (!text || text->empty()) return std::nullopt;
    Number value{};
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, value, 16);
    if (error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

// The DEVNAME line of the device's uevent: its node below the device-node folder.
std::string UsbfsNodeOf(const std::string& deviceFolder) {
    const std::optional<std::string> uevent = ReadAttribute(deviceFolder + "/uevent");
    if (!uevent) return {};
    constexpr std::string_view key = "DEVNAME=";
    std::size_t start = 0;
    while (start < uevent->size()) {
        std::size_t end = uevent->find('\n', start);
        if (end == std::string::npos) end = uevent->size();
        const std::string_view line = std::string_view(*uevent).substr(start, end - start);
        if (line.starts_with(key)) return std::string(line.substr(key.size()));
        start = end + 1;
    }
    return {};
}

// The printer driver registers its node in the interface's usbmisc folder.
std::optional<std::string> PrinterNodeOf(const std::string& interfaceFolder) {
    std::vector<std::string> names;
    if (!ReadFolderNames(interfaceFolder + "/usbmisc", names)) return std::nullopt;
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (name.starts_with("lp")) return name;
    }
    return std::nullopt;
}

// The numbers in a sysfs name, in order: 1-1.2:1.0 gives 1 1 2 1 0.
std::vector<unsigned> NumbersIn(std::string_view name) {
    std::vector<unsigned> numbers;
    const char* position = name.data();
    const char* end = name.data() + name.size();
    while (position < end) {
        unsigned number = 0;
        const auto [stop, error] = std::from_chars(position, end, number);
        if (error == std::errc{}) {
            numbers.push_back(number);
            position = stop;
        } else {
            ++position;
        }
    }
    return numbers;
}

// Bus first, then port by port, then configuration and interface: 1-2 before 1-10.
void SortAsSysfsNames(std::vector<std::string>& names) {
    std::vector<std::pair<std::vector<unsigned>, std::string>> keyed;
    keyed.reserve(names.size());
    for (std::string& name : names) keyed.emplace_back(NumbersIn(name), std::move(name));
    std::sort(keyed.begin(), keyed.end());
    names.clear();
    for (auto& [numbers, name] : keyed) names.push_back(std::move(name));
}

bool IsRootHub(std::string_view name) {
    return name.starts_with("usb");
}

std::optional<UsbDeviceEntry> ReadDevice(const std::string& folder, const std::string& name) {
    UsbDeviceEntry device;
    const auto vendorId = ReadHexAttribute<std::uint16_t>(folder + "/idVendor");
    const auto productId = ReadHexAttribute<std::uint16_t>(folder + "/idProduct");
    // Gone while the list was read, or not a device after all.
    if (!vendorId || !productId) return std::nullopt;
    device.name = name;
    device.vendorId = *vendorId;
    device.productId = *productId;
    device.usbfsNode = UsbfsNodeOf(folder);
    return device;
}

std::optional<UsbInterfaceEntry> ReadInterface(const std::string& folder, const std::string& name) {
    const auto interfaceClass = ReadHexAttribute<std::uint8_t>(folder + "/bInterfaceClass");
    if (!interfaceClass) return std::nullopt;
    return UsbInterfaceEntry{name, *interfaceClass, PrinterNodeOf(folder)};
}

}  // namespace

const UsbInterfaceEntry* UsbDeviceEntry::PrinterInterface() const noexcept {
    const auto found = std::find_if(
        interfaces.begin(), interfaces.end(),
        [](const UsbInterfaceEntry& entry) { return entry.interfaceClass == UsbPrinterClass; });
    return found == interfaces.end() ? nullptr : &*found;
}

bool ListUsbDevices(std::string_view sysfsRoot, std::vector<UsbDeviceEntry>& devices) {
    devices.clear();
    const std::string folder = std::string(sysfsRoot) + "/bus/usb/devices";
    std::vector<std::string> names;
    if (!ReadFolderNames(folder, names)) return errno == ENOENT || errno == ENOTDIR;
    SortAsSysfsNames(names);

    // Interfaces (1-1.2:1.0) come after their device (1-1.2) in that order.
    std::map<std::string, std::size_t, std::less<>> positions;
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        const std::size_t colon = name.find(':');
        if (colon == std::string::npos) {
            if (IsRootHub(name)) continue;
            if (std::optional<UsbDeviceEntry> device = ReadDevice(path, name)) {
                positions[name] = devices.size();
                devices.push_back(std::move(*device));
            }
            continue;
        }
        const auto owner = positions.find(std::string_view(name).substr(0, colon));
        if (owner == positions.end()) continue;
        if (std::optional<UsbInterfaceEntry> entry = ReadInterface(path, name)) {
            devices[owner->second].interfaces.push_back(std::move(*entry));
        }
    }
    return true;
}

}  // namespace mox::platform::posix
