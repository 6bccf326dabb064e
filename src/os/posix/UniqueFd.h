#pragma once
// A file descriptor closed on every path that does not hand it on.

#include <unistd.h>

#include "OwnedResource.h"

namespace mox::platform::posix {

using UniqueFd = OwnedResource<int, ::close, -1>;

}  // namespace mox::platform::posix
