#pragma once
// The USB side of the recording fake: what each listing asked for, and the interfaces present in
// each class, in the order the listing gives them. The call itself is in FakeUsbBackend.cpp.

#include <cstddef>
#include <ostream>
#include <utility>
#include <vector>

#include "os/Platform.h"
#include "tests/fake/FakeLock.h"

namespace mox::fake {

using platform::UsbInterfaceClass;

struct ListUsbInterfacesArgs {
    UsbInterfaceClass interfaceClass;
    std::size_t maxCount;
    bool operator==(const ListUsbInterfacesArgs&) const = default;
};

void PrintTo(const ListUsbInterfacesArgs& args, std::ostream* out);

class FakeUsbInterfaces {
  public:
    // Present from then on, after the interfaces of its class added before it.
    void Add(UsbInterfaceClass interfaceClass, platform::UsbInterface interface) {
        const auto lock = HoldFake();
        interfaces_.emplace_back(interfaceClass, std::move(interface));
    }

    // The class's interfaces, no more than maxCount of them.
    std::vector<platform::UsbInterface> List(UsbInterfaceClass interfaceClass,
                                             std::size_t maxCount) const;

  private:
    std::vector<std::pair<UsbInterfaceClass, platform::UsbInterface>> interfaces_;
};

}  // namespace mox::fake
