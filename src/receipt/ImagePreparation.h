#pragma once
// The image calls' pictures, from a file, PNG or JPEG bytes, or grey rows, made the dots they
// print as: grey over white, scaled, dithered. Every bad input gets its MoxReceipt.h code.

#include <cstdint>
#include <span>
#include <string>

#include "receipt/ImageCommands.h"

namespace mox::receipt {

struct ImageRequest {
    // 0 keeps the picture's own width.
    std::uint32_t widthDots;
    // A MOX_RECEIPT_DITHER_ value.
    std::int32_t dithering;
    std::uint32_t printWidthDots;
};

struct PreparedImage {
    std::int32_t result;
    std::string words;
    DotBitmap bitmap;
};

PreparedImage PrepareImageFile(const char* path, const ImageRequest& request);
PreparedImage PrepareImageData(const void* bytes, std::uint32_t length,
                               const ImageRequest& request);
PreparedImage PrepareImageGrey(const std::uint8_t* pixels, std::uint32_t width,
                               std::uint32_t height, std::uint32_t stride,
                               const ImageRequest& request);

}  // namespace mox::receipt
