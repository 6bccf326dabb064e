// The Windows build: the libraries that draw pictures (libpng, libqrencode, zint, FreeType) come
// from Debian for Linux only, so moxprint.exe says so instead of drawing.

#include "picture/JobPicture.h"

namespace mox::picture {

std::optional<std::string> PicturesUnavailable() {
    return "the Windows build of moxprint draws no pictures (PNG); keep the job with --raw FILE "
           "and draw it on Linux with moxprint render FILE --png OUT";
}

std::unique_ptr<JobPicture> StartJobPicture(const PaperSize&, PngFiles, escpos::KanjiEncoding,
                                            escpos::CodeTableSet, int) {
    return nullptr;
}

std::unique_ptr<MemoryPicture> StartJobPicture(const PaperSize&, escpos::KanjiEncoding,
                                               escpos::CodeTableSet, int) {
    return nullptr;
}

}  // namespace mox::picture
