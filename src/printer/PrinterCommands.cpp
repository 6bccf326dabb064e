// Ready-made ESC/POS commands: paper cut (GS V m) and line feeds (LF).

#include <cstdint>
#include <new>
#include <vector>

#include "MoxPrinterDll.h"
#include "printer/PortKindDispatch.h"

using namespace mox;

namespace {

constexpr std::uint8_t Gs = 0x1D;
constexpr std::uint8_t LineFeed = 0x0A;

// 1 to 100 as asked; 101 and more give 99, and 0 or less 1.
std::uint32_t LineFeedsFor(int32_t count) {
    if (count > 100) return 99;
    if (count <= 0) return 1;
    return static_cast<std::uint32_t>(count);
}

}  // namespace

extern "C" {

int32_t MOX_API SendCmd_CutPaper(int32_t kind, uint32_t handle, int32_t mode) {
    const std::uint8_t command[] = {Gs, 'V', static_cast<std::uint8_t>(mode != 0 ? 1 : 0)};
    return WriteByKind(kind, handle, command, sizeof command);
}

int32_t MOX_API SendCmd_LineFeed(int32_t kind, uint32_t handle, int32_t count) {
    std::vector<std::uint8_t> feeds;
    try {
        feeds.assign(LineFeedsFor(count), LineFeed);
    } catch (const std::bad_alloc&) {
        return MOX_FEED_NO_BUFFER;
    }
    return WriteByKind(kind, handle, feeds.data(), static_cast<uint32_t>(feeds.size()));
}

}  // extern "C"
