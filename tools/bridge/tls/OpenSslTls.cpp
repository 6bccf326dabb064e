/*
 * Loads the bridge's certificate chain and private key into an OpenSSL context, for a build that
 * has TLS.
 */
#include <openssl/ssl.h>

#include "bridge/BridgeTls.h"

namespace mox::bridge {

bool HasTls() {
    return true;
}

int LoadTlsFiles(void* context, void* files) {
    const TlsFiles& tlsFiles = *static_cast<const TlsFiles*>(files);
    SSL_CTX* tls = static_cast<SSL_CTX*>(context);
    // The check comes last because it compares the certificate and key already loaded.
    const bool loaded =
        SSL_CTX_use_certificate_chain_file(tls, tlsFiles.certificate.c_str()) == 1 &&
        SSL_CTX_use_PrivateKey_file(tls, tlsFiles.key.c_str(), SSL_FILETYPE_PEM) == 1 &&
        SSL_CTX_check_private_key(tls) == 1;
    return loaded ? 1 : -1;
}

}  // namespace mox::bridge
