#pragma once
// The one lock of the whole fake: every record, script, source and ledger holds it while it
// changes or is read, so the library may call the fake from several threads at once.

#include <mutex>

namespace mox::fake {

// Recursive: a part of the fake that holds it may ask another part.
[[nodiscard]] std::unique_lock<std::recursive_mutex> HoldFake();

}  // namespace mox::fake
