#include "moxprint/Commands.h"
#include "moxprint/Failures.h"

namespace mox::print {

// The Windows build has no web server library to serve it with.
int RunBridge(const Arguments&) {
    throw UsageError("bridge: this Windows build has no web bridge; run moxprint bridge on Linux");
}

}  // namespace mox::print
