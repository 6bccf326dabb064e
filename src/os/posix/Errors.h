#pragma once
// Failures carry the Win32 error number a Windows caller would see, kept per thread like the
// real last error.

#include "os/Platform.h"

namespace mox::platform::posix {

Dword Win32ErrorFromErrno(int error) noexcept;

void SetLastError(Dword error) noexcept;

// Set the last error and give the failure result of a Bool call, in one expression.
Bool FailWith(Dword error) noexcept;
Bool FailWithErrno(int error) noexcept;

}  // namespace mox::platform::posix
