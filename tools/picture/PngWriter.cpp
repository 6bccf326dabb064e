#include "picture/PngWriter.h"

#include <png.h>

#include <csetjmp>
#include <new>

namespace mox::picture {
namespace {

void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    bool failed = false;
    try {
        out->insert(out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    if (failed) png_error(png, "out of memory");
}

void Flush(png_structp) {}

int BitDepth(std::size_t colours) {
    return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
}

// libpng reports failures by jumping back here, so nothing in this frame has a destructor.
bool WriteRows(png_structp png, png_infop info, int width, int height,
               std::span<const png_color> palette, const RowSource& rowAt, png_bytep row) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 BitDepth(palette.size()), PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_write_info(png, info);
    // Rows come one index a byte; libpng packs them to the bit depth.
    png_set_packing(png);
    for (int y = 0; y < height; ++y) {
        rowAt(y, row);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const Rgb> palette,
                                    const RowSource& rowAt) {
    std::vector<std::uint8_t> file;
    if (width <= 0 || height <= 0 || palette.empty() || palette.size() > 256) return file;
    std::vector<png_color> colours;
    for (const Rgb& c : palette) colours.push_back({c.red, c.green, c.blue});
    std::vector<png_byte> row(static_cast<std::size_t>(width));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return file;
    png_infop info = png_create_info_struct(png);
    bool written = false;
    if (info != nullptr) {
        png_set_write_fn(png, &file, AppendToVector, Flush);
        written = WriteRows(png, info, width, height, colours, rowAt, row.data());
    }
    png_destroy_write_struct(&png, &info);
    if (!written) file.clear();
    return file;
}

}  // namespace mox::picture
