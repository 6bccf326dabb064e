#pragma once
// TLS of the bridge's listening port: OpenSSL on Linux; the Windows build has none.

#include "bridge/BridgeConfig.h"

namespace mox::bridge {

// Whether this build can listen with TLS at all.
bool HasTls();

// The web server's init_ssl callback: `context` is its SSL_CTX, `files` the TlsFiles to load.
// 1 when the certificate chain and its key are loaded and belong together, else -1.
int LoadTlsFiles(void* context, void* files);

}  // namespace mox::bridge
