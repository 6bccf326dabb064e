#pragma once
// TCP on IPv4 for the virtual printer: a listener and the connections it accepts.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Channel.h"

namespace mox::tools {

class TcpConnection : public Channel {
  public:
    virtual const std::string& Peer() const = 0;
};

class TcpListener {
  public:
    virtual ~TcpListener() = default;
    virtual std::uint16_t Port() const = 0;
    // Null once Stop was called, or when accepting fails (for want of descriptors, or a
    // connection given up before it was taken): then `error` says why.
    virtual std::unique_ptr<TcpConnection> Accept(std::string& error) = 0;
    // For callers that stop at the first failure and need not say why.
    std::unique_ptr<TcpConnection> Accept() {
        std::string error;
        return Accept(error);
    }
    virtual bool Stopped() const = 0;
    // Ends a wait in Accept from another thread; later calls of Accept return null.
    virtual void Stop() = 0;
};

struct ListenError {
    std::string reason;
    // The address is none of this machine's; else the port is taken or not allowed.
    bool addressUnavailable = false;
};

// Port 0 takes any free port. Null, with the reason in `error`, when the address cannot be
// listened on.
std::unique_ptr<TcpListener> ListenTcp(std::uint32_t ip, std::uint16_t port, ListenError& error);
inline std::unique_ptr<TcpListener> ListenTcp(std::uint32_t ip, std::uint16_t port,
                                              std::string& reason) {
    ListenError error;
    auto listener = ListenTcp(ip, port, error);
    reason = error.reason;
    return listener;
}

// A local stream socket at a path (a Unix socket), for the virtual printer's control lines.
class LocalListener {
  public:
    virtual ~LocalListener() = default;
    // Null once Stop was called or accepting fails.
    virtual std::unique_ptr<Channel> Accept() = 0;
    virtual void Stop() = 0;
};

// Replaces a socket left at `path` by an earlier run. Null, with the reason in `error`, where it
// cannot listen there, and always in the Windows build, which has no such sockets.
std::unique_ptr<LocalListener> ListenLocal(const std::string& path, std::string& error);

// How many descriptors this process may hold open, where the platform limits them.
std::optional<int> DescriptorLimit();

// The IPv4 address of a dotted address or a host name, first octet in the most significant
// byte.
std::optional<std::uint32_t> ResolveIpv4(const std::string& host);

// An IPv6 address's shortest text (such as "::1"), or nothing when `literal` is none.
std::optional<std::string> CanonicalIpv6(const std::string& literal);

}  // namespace mox::tools
