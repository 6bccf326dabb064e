/*
 * Builds on disk a small imitation of the kernel's USB device tree for code that finds devices by
 * walking sysfs. Each device gets a real folder below its root hub, with its interfaces inside,
 * and each of these is linked from the bus folder by name. The place of a folder follows from the
 * device's name alone, so the root path is the only state kept, and a device must be named alike
 * when it is added, given interfaces and unplugged. The destructor deletes the whole tree.
 */
#include "tests/usbfixture/SysfsTree.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

namespace mox::test {

namespace fs = std::filesystem;

namespace {

// "1-1.2" gives "1".
std::string BusOf(const std::string& name) {
    return name.substr(0, name.find('-'));
}

}  // namespace

SysfsTree::SysfsTree() {
    std::string pattern = (fs::temp_directory_path() / "mox-sysfs-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so the string must be writable and afterwards
    // holds the real path.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    fs::create_directories(root_ / "sys/bus/usb/devices");
    fs::create_directories(root_ / "dev");
}

SysfsTree::~SysfsTree() {
    // Taking an error code keeps a failed removal from throwing out of the destructor, which would
    // end the program.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

fs::path SysfsTree::DeviceFolder(const std::string& name) const {
    const std::string bus = name.starts_with("usb") ? name.substr(3) : BusOf(name);
    // Devices lie directly below the root hub, even those behind another hub: "1-1.2" becomes
    // usb1/1-1.2.
    const fs::path hub = root_ / "sys/devices/pci0000:00/0000:00:14.0" / ("usb" + bus);
    return name.starts_with("usb") ? hub : hub / name;
}

void SysfsTree::LinkOnBus(const std::string& name, const fs::path& folder) {
    fs::create_directory_symlink(fs::relative(folder, root_ / "sys/bus/usb/devices"),
                                 root_ / "sys/bus/usb/devices" / name);
}

void SysfsTree::Write(const fs::path& file, const std::string& text) {
    std::ofstream out(file);
    out << text << '\n';
}

void SysfsTree::AddRootHub(int bus) {
    const std::string name = "usb" + std::to_string(bus);
    const fs::path folder = DeviceFolder(name);
    fs::create_directories(folder);
    Write(folder / "idVendor", "1d6b");
    Write(folder / "idProduct", "0002");
    Write(folder / "serial", "0000:00:14.0");
    LinkOnBus(name, folder);
    AddInterface(name, std::to_string(bus) + "-0:1.0", "09");
}

void SysfsTree::AddDevice(const FixtureDevice& device) {
    const fs::path folder = DeviceFolder(device.name);
    fs::create_directories(folder);
    Write(folder / "idVendor", device.vendorId);
    Write(folder / "idProduct", device.productId);
    if (device.serial) Write(folder / "serial", *device.serial);
    Write(folder / "uevent",
          "MAJOR=189\nMINOR=1\nDEVNAME=" + device.usbfsNode + "\nDEVTYPE=usb_device\nDRIVER=usb");
    LinkOnBus(device.name, folder);
}

void SysfsTree::AddInterface(const std::string& device, const std::string& name,
                             const std::string& interfaceClass,
                             const std::optional<std::string>& printerNode) {
    const fs::path folder = DeviceFolder(device) / name;
    fs::create_directories(folder);
    Write(folder / "bInterfaceClass", interfaceClass);
    const std::string number = name.substr(name.rfind('.') + 1);
    // Padded to two digits: "1-4:1.0" ends in "0" and is written as "00".
    Write(folder / "bInterfaceNumber", number.size() == 1 ? "0" + number : number);
    if (printerNode) fs::create_directories(folder / "usbmisc" / *printerNode);
    LinkOnBus(name, folder);
}

void SysfsTree::LinkNode(const std::string& relativePath, const std::string& target) {
    const fs::path node = root_ / "dev" / relativePath;
    fs::create_directories(node.parent_path());
    fs::create_symlink(target, node);
}

void SysfsTree::Unplug(const std::string& device) {
    for (const auto& entry : fs::directory_iterator(root_ / "sys/bus/usb/devices")) {
        const std::string name = entry.path().filename().string();
        // The colon keeps "1-1" from also matching "1-1.2" or "1-10". Only the link is removed
        // here, not its target.
        if (name == device || name.starts_with(device + ":")) fs::remove(entry.path());
    }
    fs::remove_all(DeviceFolder(device));
}

}  // namespace mox::test
