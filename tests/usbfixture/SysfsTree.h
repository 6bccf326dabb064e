#pragma once
// A copy of the sysfs layout of USB devices in a fresh folder, with a device-node folder beside
// it: devices and their interfaces under sys/devices/.../usbN, each linked from
// sys/bus/usb/devices by its bus-port name, as the kernel lays them out.

#include <filesystem>
#include <optional>
#include <string>

namespace mox::test {

struct FixtureDevice {
    std::string name;  // bus-port name, such as 1-1.2
    std::string vendorId;
    std::string productId;
    std::optional<std::string> serial;
    std::string usbfsNode;  // such as bus/usb/001/002
};

class SysfsTree {
  public:
    SysfsTree();
    SysfsTree(const SysfsTree&) = delete;
    SysfsTree& operator=(const SysfsTree&) = delete;
    ~SysfsTree();

    std::string SysfsRoot() const { return (root_ / "sys").string(); }
    std::string DevicesRoot() const { return (root_ / "dev").string(); }

    void AddRootHub(int bus);
    void AddDevice(const FixtureDevice& device);
    // printerNode: the node name the printer driver gave the interface, such as lp0.
    void AddInterface(const std::string& device, const std::string& name,
                      const std::string& interfaceClass,
                      const std::optional<std::string>& printerNode = std::nullopt);
    // A node below the device-node folder that stands for the real one.
    void LinkNode(const std::string& relativePath, const std::string& target);
    // The device and its interfaces leave the bus, as when it is unplugged.
    void Unplug(const std::string& device);

  private:
    std::filesystem::path DeviceFolder(const std::string& name) const;
    void LinkOnBus(const std::string& name, const std::filesystem::path& folder);
    static void Write(const std::filesystem::path& file, const std::string& text);

    std::filesystem::path root_;
};

}  // namespace mox::test
