// The USB interface listing of os/Platform.h, answered by the recording fake from the interfaces
// the test made present, or failing as the test scripted.

#include "tests/fake/FakePlatform.h"

namespace mox::fake {

void PrintTo(const ListUsbInterfacesArgs& args, std::ostream* out) {
    *out << '{'
         << (args.interfaceClass == UsbInterfaceClass::Printer ? "printer class" : "device class")
         << ", at most " << args.maxCount << '}';
}

std::vector<platform::UsbInterface> FakeUsbInterfaces::List(UsbInterfaceClass interfaceClass,
                                                            std::size_t maxCount) const {
    const auto lock = HoldFake();
    std::vector<platform::UsbInterface> listed;
    for (const auto& [ofClass, present] : interfaces_) {
        if (ofClass != interfaceClass) continue;
        if (listed.size() == maxCount) break;
        listed.push_back(present);
    }
    return listed;
}

}  // namespace mox::fake

namespace mox::platform {

std::optional<std::vector<UsbInterface>> ListUsbInterfaces(UsbInterfaceClass interfaceClass,
                                                           std::size_t maxCount) {
    fake::Fake().Record("ListUsbInterfaces", fake::ListUsbInterfacesArgs{interfaceClass, maxCount});
    const fake::Outcome outcome = fake::Fake().TakeOutcome("ListUsbInterfaces");
    if (!outcome.succeeds) {
        fake::Fake().SetLastError(outcome.error);
        return std::nullopt;
    }
    return fake::Fake().UsbInterfaces().List(interfaceClass, maxCount);
}

}  // namespace mox::platform
