// QrBitmap for the build without a QR encoder library (the Windows tool).

#include "moxprint/Failures.h"
#include "moxprint/QrCode.h"

namespace mox::print {

Bitmap QrBitmap(const std::string&, int, QrErrorLevel, int) {
    throw UsageError(
        "--qr-image: this build of moxprint has no QR encoder; leave out "
        "--qr-image to send the printer's own QR command");
}

}  // namespace mox::print
