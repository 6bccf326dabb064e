// QrBitmap with libqrencode.

#include <qrencode.h>

#include <memory>

#include "moxprint/Failures.h"
#include "moxprint/QrCode.h"

namespace mox::print {
namespace {

constexpr int QuietModules = 4;

struct SymbolFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

QRecLevel EncoderLevel(QrErrorLevel level) {
    switch (level) {
        case QrErrorLevel::L:
            return QR_ECLEVEL_L;
        case QrErrorLevel::M:
            return QR_ECLEVEL_M;
        case QrErrorLevel::Q:
            return QR_ECLEVEL_Q;
        case QrErrorLevel::H:
            break;
    }
    return QR_ECLEVEL_H;
}

}  // namespace

Bitmap QrBitmap(const std::string& text, int moduleDots, QrErrorLevel level, int widthDots) {
    CheckQrText(text, level);
    // Bytes as they are, as the printer's own command stores them.
    const std::unique_ptr<QRcode, SymbolFree> code(QRcode_encodeData(
        static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0,
        EncoderLevel(level)));
    if (!code) throw UsageError("--qr: the text cannot be encoded as a QR code");
    const int modules = code->width + 2 * QuietModules;
    const int side = modules * moduleDots;
    if (side > widthDots) {
        throw UsageError("--qr-image: the code is " + std::to_string(side) + " dots wide (" +
                         std::to_string(modules) + " modules of " + std::to_string(moduleDots) +
                         "), wider than the paper's " + std::to_string(widthDots) +
                         "; choose a smaller --qr-size");
    }
    Bitmap bitmap{side, side, std::vector<std::uint8_t>(std::size_t(side) * side)};
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            if ((code->data[y * code->width + x] & 1) == 0) continue;
            for (int dy = 0; dy < moduleDots; ++dy) {
                const std::size_t row = std::size_t((y + QuietModules) * moduleDots + dy) * side;
                for (int dx = 0; dx < moduleDots; ++dx)
                    bitmap.dots[row + (x + QuietModules) * moduleDots + dx] = 1;
            }
        }
    }
    return bitmap;
}

}  // namespace mox::print
