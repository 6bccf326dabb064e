// ReadImageFile with libpng and libjpeg-turbo.

#include <cerrno>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <png.h>

#include "moxprint/Failures.h"
#include "moxprint/ImageFile.h"

namespace mox::print {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool IsPng(const unsigned char* head, std::size_t size) {
    return size >= 8 && png_sig_cmp(head, 0, 8) == 0;
}

bool IsJpeg(const unsigned char* head, std::size_t size) {
    return size >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

void CheckSize(const std::string& what, std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0 || width > LargestImageSide || height > LargestImageSide) {
        throw UsageError(what + ": the image is " + std::to_string(width) + " x " +
                         std::to_string(height) + " pixels; give one of at most " +
                         std::to_string(LargestImageSide) + " on each side");
    }
}

// libpng reports errors by longjmp; nothing with a destructor lives between setjmp and the
// calls that may jump.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    char message[200] = "";
    ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

void PngError(png_structp png, png_const_charp message) {
    auto* reader = static_cast<PngReader*>(png_get_error_ptr(png));
    std::snprintf(reader->message, sizeof reader->message, "%s", message);
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

bool ReadPng(std::FILE* file, PngReader& reader, RgbaImage& image, const std::string& what) {
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, PngError, PngWarning);
    if (!reader.png) return false;
    reader.info = png_create_info_struct(reader.png);
    if (!reader.info) return false;
    if (setjmp(png_jmpbuf(reader.png))) return false;
    png_init_io(reader.png, file);
    png_read_info(reader.png, reader.info);
    const png_uint_32 width = png_get_image_width(reader.png, reader.info);
    const png_uint_32 height = png_get_image_height(reader.png, reader.info);
    CheckSize(what, width, height);
    // Every colour type and depth becomes 8-bit RGBA.
    png_set_expand(reader.png);
    png_set_strip_16(reader.png);
    png_set_gray_to_rgb(reader.png);
    png_set_add_alpha(reader.png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(reader.png);
    png_read_update_info(reader.png, reader.info);
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.resize(std::size_t{width} * height * 4);
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 row = 0; row < height; ++row)
            png_read_row(reader.png, image.pixels.data() + std::size_t{row} * width * 4, nullptr);
    }
    png_read_end(reader.png, nullptr);
    return true;
}

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = "";
};

void JpegError(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    info->err->format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

struct JpegReader {
    jpeg_decompress_struct info{};
    JpegErrors errors;
    bool created = false;
    ~JpegReader() {
        if (created) jpeg_destroy_decompress(&info);
    }
};

bool ReadJpeg(std::FILE* file, JpegReader& reader, RgbaImage& image, const std::string& what) {
    reader.info.err = jpeg_std_error(&reader.errors.manager);
    reader.errors.manager.error_exit = JpegError;
    if (setjmp(reader.errors.jump)) return false;
    jpeg_create_decompress(&reader.info);
    reader.created = true;
    jpeg_stdio_src(&reader.info, file);
    jpeg_read_header(&reader.info, TRUE);
    CheckSize(what, reader.info.image_width, reader.info.image_height);
    reader.info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&reader.info);
    image.width = static_cast<int>(reader.info.output_width);
    image.height = static_cast<int>(reader.info.output_height);
    image.pixels.resize(std::size_t(image.width) * image.height * 4);
    while (reader.info.output_scanline < reader.info.output_height) {
        JSAMPROW row =
            image.pixels.data() + std::size_t(reader.info.output_scanline) * image.width * 4;
        jpeg_read_scanlines(&reader.info, &row, 1);
    }
    jpeg_finish_decompress(&reader.info);
    return true;
}

}  // namespace

RgbaImage ReadImageFile(const std::string& option, const std::string& path) {
    const std::string what = option + " " + path;
    const File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        throw UsageError(what + ": cannot read the file (" + std::strerror(errno) +
                         "); give the path of a PNG or JPEG file");
    }
    unsigned char head[8];
    const std::size_t got = std::fread(head, 1, sizeof head, file.get());
    std::rewind(file.get());
    RgbaImage image;
    if (IsPng(head, got)) {
        PngReader reader;
        if (!ReadPng(file.get(), reader, image, what))
            throw UsageError(what + ": cannot decode the PNG file (" + reader.message + ")");
    } else if (IsJpeg(head, got)) {
        JpegReader reader;
        if (!ReadJpeg(file.get(), reader, image, what))
            throw UsageError(what + ": cannot decode the JPEG file (" + reader.errors.message +
                             ")");
    } else {
        throw UsageError(what + ": the file is neither PNG nor JPEG; give a .png or .jpg file");
    }
    return image;
}

}  // namespace mox::print
