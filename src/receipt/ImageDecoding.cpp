#include "receipt/ImageDecoding.h"

#include <algorithm>

#include "MoxReceipt.h"

namespace mox::receipt {
namespace {

constexpr std::uint8_t PngSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint8_t JpegStart[] = {0xFF, 0xD8, 0xFF};
// RGBA, and the grey copy.
constexpr std::uint64_t BytesPerDecodedPixel = 5;
constexpr std::uint8_t Marker = 0xFF;
constexpr std::uint8_t StartOfScan = 0xDA;
constexpr std::uint8_t EndOfImage = 0xD9;

// A JPEG ends with its end marker after its last scan. Data cut short lack it; the scan's own
// data never hold a marker byte pair of that kind, and a thumbnail's markers come before it.
bool JpegComplete(std::span<const std::uint8_t> bytes) {
    const auto marker = [&](std::uint8_t code, std::size_t from) {
        for (std::size_t i = bytes.size(); i-- > from + 1;)
            if (bytes[i - 1] == Marker && bytes[i] == code) return i;
        return std::size_t{0};
    };
    const std::size_t scan = marker(StartOfScan, 0);
    return scan > 0 && marker(EndOfImage, scan) > 0;
}

template <std::size_t Size>
bool StartsWith(std::span<const std::uint8_t> bytes, const std::uint8_t (&head)[Size]) {
    return bytes.size() >= Size && std::equal(head, head + Size, bytes.begin());
}

}  // namespace

DecodedImage DecodeImage(std::span<const std::uint8_t> bytes) {
    if (StartsWith(bytes, PngSignature)) return DecodeKnownFormat(bytes, ImageFormat::Png);
    if (StartsWith(bytes, JpegStart)) {
        if (!JpegComplete(bytes))
            return Undecodable(ImageFormat::Jpeg, "the data end before the picture does");
        return DecodeKnownFormat(bytes, ImageFormat::Jpeg);
    }
    return {MOX_RECEIPT_BAD_IMAGE, "the bytes are neither PNG nor JPEG", {}};
}

bool SidesInRange(std::uint32_t width, std::uint32_t height) {
    return width > 0 && height > 0 && width <= LargestImageSide && height <= LargestImageSide;
}

bool Decodable(std::uint32_t width, std::uint32_t height) {
    return SidesInRange(width, height) &&
           std::uint64_t{width} * height * BytesPerDecodedPixel <= ImageMemoryBudget;
}

DecodedImage SizeRefused(std::uint32_t width, std::uint32_t height) {
    const std::string size =
        "the picture is " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
    if (!SidesInRange(width, height))
        return {MOX_RECEIPT_BAD_SIZE,
                size + "; each side may be 1 to " + std::to_string(LargestImageSide),
                {}};
    const std::uint64_t mebibytes = (std::uint64_t{width} * height * BytesPerDecodedPixel) >> 20;
    return {MOX_RECEIPT_BAD_SIZE,
            size + ", " + std::to_string(mebibytes) + " MiB to decode; at most " +
                std::to_string(ImageMemoryBudget >> 20) + " MiB (" +
                std::to_string(ImageMemoryBudget / BytesPerDecodedPixel / 1'000'000) +
                " megapixels) are decoded: make it smaller first",
            {}};
}

DecodedImage Undecodable(ImageFormat format, const char* reason) {
    return {MOX_RECEIPT_BAD_IMAGE,
            std::string("the ") + (format == ImageFormat::Png ? "PNG" : "JPEG") +
                " data do not decode (" + reason + ")",
            {}};
}

}  // namespace mox::receipt
