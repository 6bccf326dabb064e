// ReadImageFile with stb_image, for the build that has no libpng or libjpeg: it is compiled
// from the header alone.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "moxprint/Failures.h"
#include "moxprint/ImageFile.h"

#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 8192
#define STB_IMAGE_IMPLEMENTATION
#include "stb_image.h"

namespace mox::print {
namespace {

static_assert(STBI_MAX_DIMENSIONS == LargestImageSide);

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct PixelsFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

int ReadFile(void* user, char* data, int size) {
    return static_cast<int>(
        std::fread(data, 1, static_cast<std::size_t>(size), static_cast<std::FILE*>(user)));
}

void SkipFile(void* user, int count) {
    std::fseek(static_cast<std::FILE*>(user), count, SEEK_CUR);
}

int AtEnd(void* user) {
    return std::feof(static_cast<std::FILE*>(user));
}

}  // namespace

RgbaImage ReadImageFile(const std::string& option, const std::string& path) {
    const std::string what = option + " " + path;
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        throw UsageError(what + ": cannot read the file (" + std::strerror(errno) +
                         "); give the path of a PNG or JPEG file");
    }
    const stbi_io_callbacks callbacks{ReadFile, SkipFile, AtEnd};
    int width = 0;
    int height = 0;
    int channels = 0;
    const std::unique_ptr<stbi_uc, PixelsFree> pixels(
        stbi_load_from_callbacks(&callbacks, file.get(), &width, &height, &channels, 4));
    if (!pixels) {
        throw UsageError(what + ": cannot decode the image (" + stbi_failure_reason() +
                         "); give a PNG or JPEG file of at most " +
                         std::to_string(LargestImageSide) + " pixels a side");
    }
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(pixels.get(), pixels.get() + std::size_t(width) * height * 4);
    return image;
}

}  // namespace mox::print
