#include "moxprint/PictureOutput.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "moxprint/Failures.h"

namespace mox::print {

picture::PaperSize PaperOfColumns(int columns) {
    return columns <= 32 ? picture::Paper58mm : picture::Paper80mm;
}

void RequirePictures(const std::string& option) {
    if (const auto why = picture::PicturesUnavailable()) throw UsageError(option + ": " + *why);
}

std::string WritePicture(const std::string& path, const picture::PictureFile& file,
                         const picture::PaperSize& paper, bool& written) {
    written = false;
    if (file.png.empty()) return "no picture of " + path + ": the PNG could not be made";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.png.data()),
              static_cast<std::streamsize>(file.png.size()));
    out.close();
    if (!out) {
        return "cannot write " + path + " (" + std::strerror(errno) +
               "); give a path in a folder you can write to";
    }
    written = true;
    return path + ", " + std::to_string(file.width) + " x " + std::to_string(file.height) +
           " dots on " + std::to_string(paper.millimetres) + " mm paper" +
           (file.clipped ? " (the job is longer than a picture holds; its end is not drawn)" : "");
}

}  // namespace mox::print
