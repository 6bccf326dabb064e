#include "tests/support/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace mox::test {

LoopbackListener::LoopbackListener(int receiveBuffer)
    : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    if (receiveBuffer != 0) {
        setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(bind(fd_, reinterpret_cast<const sockaddr*>(&address), length), 0);
    EXPECT_EQ(listen(fd_, 8), 0);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener() {
    close(fd_);
}

int LoopbackListener::Accept(std::chrono::milliseconds wait) const {
    if (!ReadableWithin(fd_, wait)) return -1;
    return accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
}

bool ReadableWithin(int fd, std::chrono::milliseconds wait) {
    pollfd polled{fd, POLLIN, 0};
    return poll(&polled, 1, static_cast<int>(wait.count())) == 1;
}

}  // namespace mox::test
