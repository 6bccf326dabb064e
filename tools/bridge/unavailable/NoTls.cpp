#include "bridge/BridgeTls.h"

namespace mox::bridge {

// Debian has no OpenSSL for MinGW: the Windows bridge listens on loopback only.
bool HasTls() {
    return false;
}

int LoadTlsFiles(void*, void*) {
    return -1;
}

}  // namespace mox::bridge
