#include "receipt/ImageDecoding.h"

#include <algorithm>

#include "MoxReceipt.h"

namespace mox::receipt {
namespace {

constexpr std::uint8_t PngSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint8_t JpegStart[] = {0xFF, 0xD8, 0xFF};

template <std::size_t Size>
bool StartsWith(std::span<const std::uint8_t> bytes, const std::uint8_t (&head)[Size]) {
    return bytes.size() >= Size && std::equal(head, head + Size, bytes.begin());
}

}  // namespace

DecodedImage DecodeImage(std::span<const std::uint8_t> bytes) {
    if (StartsWith(bytes, PngSignature)) return DecodeKnownFormat(bytes, ImageFormat::Png);
    if (StartsWith(bytes, JpegStart)) return DecodeKnownFormat(bytes, ImageFormat::Jpeg);
    return {MOX_RECEIPT_BAD_IMAGE, "the bytes are neither PNG nor JPEG", {}};
}

bool SidesInRange(std::uint32_t width, std::uint32_t height) {
    return width > 0 && height > 0 && width <= LargestImageSide && height <= LargestImageSide;
}

DecodedImage SizeRefused(std::uint32_t width, std::uint32_t height) {
    return {MOX_RECEIPT_BAD_SIZE,
            "the picture is " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels; each side may be 1 to " + std::to_string(LargestImageSide),
            {}};
}

DecodedImage Undecodable(ImageFormat format, const char* reason) {
    return {MOX_RECEIPT_BAD_IMAGE,
            std::string("the ") + (format == ImageFormat::Png ? "PNG" : "JPEG") +
                " data do not decode (" + reason + ")",
            {}};
}

}  // namespace mox::receipt
