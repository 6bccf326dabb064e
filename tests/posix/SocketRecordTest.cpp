// The socket calls know the library's sockets by the backend's record of each descriptor: what
// socket() made until closesocket, and nothing else, whatever the descriptor is to Linux.

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "os/Platform.h"

namespace mox::platform {
namespace {

class SocketRecordTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WsaData data{};
        ASSERT_EQ(WSAStartup(0x0101, &data), 0);
    }
    void TearDown() override { WSACleanup(); }
};

bool IsOpenDescriptor(int fd) {
    return fcntl(fd, F_GETFD) != -1;
}

// Every call that takes a socket refuses the value with WSAENOTSOCK, and none closes it.
void ExpectNoSocket(Socket s) {
    std::uint32_t on = 1;
    char byte = 'x';
    EXPECT_EQ(ioctlsocket(s, FionBio, &on), SocketError);
    EXPECT_EQ(WSAGetLastError(), WsaENotSock);
    EXPECT_EQ(send(s, &byte, 1, 0), SocketError);
    EXPECT_EQ(WSAGetLastError(), WsaENotSock);
    EXPECT_EQ(recv(s, &byte, 1, 0), SocketError);
    EXPECT_EQ(WSAGetLastError(), WsaENotSock);
    EXPECT_EQ(closesocket(s), SocketError);
    EXPECT_EQ(WSAGetLastError(), WsaENotSock);
}

TEST_F(SocketRecordTest, SocketsAreThoseSocketMadeUntilTheirClose) {
    const Socket s = socket(AfInet, SockStream, 0);
    ASSERT_NE(s, InvalidSocket);
    std::uint32_t on = 1;
    EXPECT_EQ(ioctlsocket(s, FionBio, &on), 0);
    EXPECT_EQ(closesocket(s), 0);
    EXPECT_FALSE(IsOpenDescriptor(static_cast<int>(s)));
    ExpectNoSocket(s);
}

TEST_F(SocketRecordTest, OtherDescriptorsAreNoSockets) {
    // A device the backend opened, on the number a closed socket had.
    const Socket closed = socket(AfInet, SockStream, 0);
    ASSERT_NE(closed, InvalidSocket);
    ASSERT_EQ(closesocket(closed), 0);
    const OsHandle device =
        CreateFileW(u"/dev/null", GenericRead | GenericWrite, 0, nullptr, OpenExisting, 0, 0);
    ASSERT_NE(device, InvalidHandleValue);
    EXPECT_EQ(device, static_cast<OsHandle>(closed)) << "the lowest free number is used again";
    ExpectNoSocket(static_cast<Socket>(device));
    EXPECT_TRUE(IsOpenDescriptor(static_cast<int>(device)));
    EXPECT_TRUE(CloseHandle(device));

    // A Linux socket the backend did not make.
    const int foreign = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(foreign, 0);
    ExpectNoSocket(static_cast<Socket>(foreign));
    EXPECT_TRUE(IsOpenDescriptor(foreign));
    close(foreign);

    ExpectNoSocket(static_cast<Socket>(-1));
}

}  // namespace
}  // namespace mox::platform
