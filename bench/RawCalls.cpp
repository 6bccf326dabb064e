#include "bench/RawCalls.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>

namespace mox::bench {

int ConnectToLoopback(std::uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(LoopbackIp);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool WriteInPieces(int fd, const std::vector<std::uint8_t>& data) {
    constexpr std::size_t PieceBytes = 65535;
    for (std::size_t offset = 0; offset < data.size();) {
        const ssize_t n =
            write(fd, data.data() + offset, std::min(PieceBytes, data.size() - offset));
        if (n <= 0) return false;
        offset += static_cast<std::size_t>(n);
    }
    return true;
}

bool SetRawLine(int fd) {
    termios line{};
    tcgetattr(fd, &line);
    cfmakeraw(&line);
    cfsetspeed(&line, B9600);
    return tcsetattr(fd, TCSANOW, &line) == 0;
}

}  // namespace mox::bench
