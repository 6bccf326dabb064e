#include "PortEntries.h"

namespace mox {

DeviceNameField MakeDeviceNameField(const char* name) noexcept {
    DeviceNameField field{};
    for (int i = 0; name != nullptr && i < 10 && name[i] != '\0'; ++i) field.bytes[i] = name[i];
    return field;
}

}  // namespace mox
