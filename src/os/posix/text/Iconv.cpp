#include "os/posix/text/Iconv.h"

#include <cerrno>

namespace mox::platform::posix {

namespace {

// Room for what iconv writes before it reports a full buffer: as many bytes as it reads, which
// most texts do not exceed in any code page here; more room follows when they do.
std::size_t RoomFor(std::size_t inputBytes) noexcept {
    return inputBytes + 16;
}

}  // namespace

int IconvConverter::Convert(const char** in, std::size_t* left, ConversionBuffer& output) {
    // Room already there goes first, so that a buffer reserved for a whole text is not grown
    // and copied near its end.
    if (output.Room() < RoomFor(0)) output.Reserve(RoomFor(*left));
    for (;;) {
        char* out = output.Tail();
        std::size_t room = output.Room();
        const std::size_t result = iconv(cd_, const_cast<char**>(in), left, &out, &room);
        const int error = result == static_cast<std::size_t>(-1) ? errno : 0;
        output.Advance(output.Room() - room);
        if (error != E2BIG) return error;
        // After a full buffer this doubles the room.
        output.Reserve(RoomFor(*left));
    }
}

int IconvConverter::Finish(ConversionBuffer& output) {
    output.Reserve(RoomFor(0));
    char* out = output.Tail();
    std::size_t room = output.Room();
    const std::size_t result = iconv(cd_, nullptr, nullptr, &out, &room);
    output.Advance(output.Room() - room);
    return result == static_cast<std::size_t>(-1) ? errno : 0;
}

}  // namespace mox::platform::posix
