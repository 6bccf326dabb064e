// The millisecond tick, straight from Windows.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "os/Platform.h"

namespace mox::platform {

Dword GetTickCount() {
    return ::GetTickCount();
}

}  // namespace mox::platform
