// QrBitmap with the picture library's QR encoder (libqrencode).

#include <span>

#include "moxprint/Failures.h"
#include "moxprint/QrCode.h"
#include "picture/QrDrawing.h"

namespace mox::print {
namespace {

constexpr int QuietModules = 4;

}  // namespace

Bitmap QrBitmap(const std::string& text, int moduleDots, QrErrorLevel level, int widthDots) {
    CheckQrText(text, level);
    // Bytes as they are, as the printer's own command stores them.
    const auto modules = picture::QrModules(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
        "LMQH"[static_cast<int>(level)]);
    if (!modules) throw UsageError("--qr: the text cannot be encoded as a QR code");
    const int count = modules->width + 2 * QuietModules;
    const int side = count * moduleDots;
    if (side > widthDots) {
        throw UsageError("--qr-image: the code is " + std::to_string(side) + " dots wide (" +
                         std::to_string(count) + " modules of " + std::to_string(moduleDots) +
                         "), wider than the paper's " + std::to_string(widthDots) +
                         "; choose a smaller --qr-size");
    }
    Bitmap bitmap(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int moduleX = x / moduleDots - QuietModules;
            const int moduleY = y / moduleDots - QuietModules;
            if (moduleX >= 0 && moduleX < modules->width && moduleY >= 0 &&
                moduleY < modules->height && modules->At(moduleX, moduleY))
                bitmap.Set(x, y);
        }
    }
    return bitmap;
}

}  // namespace mox::print
