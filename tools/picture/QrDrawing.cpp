/*
 * Encodes bytes as a QR code with libqrencode and copies the result into a DotImage, one dot per
 * module.
 */
#include "picture/QrDrawing.h"

#include <qrencode.h>

#include <memory>

namespace mox::picture {
namespace {

QRecLevel Level(char errorLevel) {
    switch (errorLevel) {
        case 'M':
            return QR_ECLEVEL_M;
        case 'Q':
            return QR_ECLEVEL_Q;
        case 'H':
            return QR_ECLEVEL_H;
        // Besides 'L', any unknown letter lands here, at the lowest correction level, which leaves
        // the most room for data.
        default:
            return QR_ECLEVEL_L;
    }
}

}  // namespace

std::optional<DotImage> QrModules(std::span<const std::uint8_t> data, char errorLevel,
                                  int version) {
    // Versions go to 40; past it the printer chooses, as for 0.
    if (data.empty()) return std::nullopt;
    if (version < 0 || version > 40) version = 0;
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(data.size()), data.data(), version, Level(errorLevel)),
        QRcode_free);
    if (!code) return std::nullopt;
    DotImage modules(code->width, code->width);
    // The library keeps a byte per module, row after row; its lowest bit means black, and the
    // others are masked off.
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if ((code->data[y * code->width + x] & 1) != 0) modules.Set(x, y);
    return modules;
}

}  // namespace mox::picture
