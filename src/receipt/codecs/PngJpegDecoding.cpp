// The Linux decoders: libpng's simplified interface and libjpeg-turbo, reading from memory.

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <span>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <png.h>

#include "MoxReceipt.h"
#include "receipt/ImageDecoding.h"

namespace mox::receipt {
namespace {

struct PngImage {
    png_image image{};
    ~PngImage() { png_image_free(&image); }
};

DecodedImage DecodePng(std::span<const std::uint8_t> bytes) {
    PngImage png;
    png.image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size()))
        return Undecodable(ImageFormat::Png, png.image.message);
    if (!Decodable(png.image.width, png.image.height))
        return SizeRefused(png.image.width, png.image.height);
    png.image.format = PNG_FORMAT_RGBA;
    DecodedImage decoded{MOX_RECEIPT_OK, {}, {png.image.width, png.image.height, {}}};
    decoded.image.pixels.resize(PNG_IMAGE_SIZE(png.image));
    if (!png_image_finish_read(&png.image, nullptr, decoded.image.pixels.data(), 0, nullptr))
        return Undecodable(ImageFormat::Png, png.image.message);
    return decoded;
}

// libjpeg reports errors by longjmp; nothing with a destructor lives between setjmp and the
// calls that may jump.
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

// A warning (level -1) tells of corrupt data or data cut short, which print nothing either.
void JpegWarning(j_common_ptr info, int level) {
    if (level < 0) JpegError(info);
}

// CMYK as print software writes it, in place to RGBA. Adobe's files (the marker tells them)
// keep each ink inverted, 0 for full ink.
void CmykToRgba(std::span<std::uint8_t> pixels, bool inverted) {
    constexpr unsigned Full = 255;
    for (std::size_t at = 0; at + 4 <= pixels.size(); at += 4) {
        const auto ink = [&](std::size_t i) {
            return inverted ? Full - pixels[at + i] : pixels[at + i];
        };
        const unsigned black = ink(3);
        for (std::size_t i = 0; i < 3; ++i)
            pixels[at + i] = static_cast<std::uint8_t>((Full - ink(i)) * (Full - black) / Full);
        pixels[at + 3] = Full;
    }
}

struct JpegReader {
    jpeg_decompress_struct info{};
    JpegErrors errors;
    bool created = false;
    ~JpegReader() {
        if (created) jpeg_destroy_decompress(&info);
    }
};

// False on a decoding error; a size out of range leaves the image empty.
bool ReadJpeg(std::span<const std::uint8_t> bytes, JpegReader& reader, RgbaImage& image) {
    reader.info.err = jpeg_std_error(&reader.errors.manager);
    reader.errors.manager.error_exit = JpegError;
    reader.errors.manager.emit_message = JpegWarning;
    if (setjmp(reader.errors.jump)) return false;
    jpeg_create_decompress(&reader.info);
    reader.created = true;
    jpeg_mem_src(&reader.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&reader.info, TRUE);
    image.width = reader.info.image_width;
    image.height = reader.info.image_height;
    if (!Decodable(image.width, image.height)) return true;
    // libjpeg turns YCCK into CMYK, which is then turned into RGB here; RGBA is as many bytes.
    const bool cmyk =
        reader.info.jpeg_color_space == JCS_CMYK || reader.info.jpeg_color_space == JCS_YCCK;
    reader.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&reader.info);
    image.pixels.resize(std::size_t{image.width} * image.height * 4);
    while (reader.info.output_scanline < reader.info.output_height) {
        JSAMPROW row =
            image.pixels.data() + std::size_t{reader.info.output_scanline} * image.width * 4;
        jpeg_read_scanlines(&reader.info, &row, 1);
    }
    jpeg_finish_decompress(&reader.info);
    if (cmyk) CmykToRgba(image.pixels, reader.info.saw_Adobe_marker != 0);
    return true;
}

DecodedImage DecodeJpeg(std::span<const std::uint8_t> bytes) {
    JpegReader reader;
    DecodedImage decoded{MOX_RECEIPT_OK, {}, {}};
    if (!ReadJpeg(bytes, reader, decoded.image))
        return Undecodable(ImageFormat::Jpeg, reader.errors.message);
    if (decoded.image.pixels.empty()) return SizeRefused(decoded.image.width, decoded.image.height);
    return decoded;
}

}  // namespace

DecodedImage DecodeKnownFormat(std::span<const std::uint8_t> bytes, ImageFormat format) {
    return format == ImageFormat::Png ? DecodePng(bytes) : DecodeJpeg(bytes);
}

}  // namespace mox::receipt
