#include "printer/PortKindDispatch.h"

#include "MoxPrinterDll.h"

namespace mox {

std::int32_t WriteByKind(std::int32_t kind, std::uint32_t handle, const void* data,
                         std::uint32_t length) {
    switch (static_cast<PortKind>(kind)) {
        case PortKind::Usb:
            return WriteUsb(handle, data, length);
        case PortKind::Com:
            return WriteCom(handle, data, length);
        case PortKind::Net:
            return WriteToNetPort(handle, data, length);
        case PortKind::Lpt:
            return WriteLpt(handle, data, length);
    }
    return MOX_KIND_UNKNOWN;
}

}  // namespace mox
