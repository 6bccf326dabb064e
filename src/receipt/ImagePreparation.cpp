#include "receipt/ImagePreparation.h"

#include <algorithm>

#include "MoxReceipt.h"
#include "receipt/Dithering.h"
#include "receipt/FileBytes.h"
#include "receipt/ImageDecoding.h"
#include "receipt/ImageScaling.h"

namespace mox::receipt {
namespace {

PreparedImage Refused(std::int32_t code, std::string words) {
    return {code, std::move(words), {}};
}

// The checks made before anything is read or decoded.
std::optional<PreparedImage> RequestRefused(const void* input, const char* nullWords,
                                            const ImageRequest& request) {
    if (input == nullptr) return Refused(MOX_RECEIPT_NULL_ARGUMENT, nullWords);
    if (!DitheringOf(request.dithering)) {
        return Refused(MOX_RECEIPT_BAD_VALUE, "dithering " + std::to_string(request.dithering) +
                                                  " is none of MOX_RECEIPT_DITHER_ (0 to 3)");
    }
    return std::nullopt;
}

PreparedImage Dots(const GreyImage& grey, const ImageRequest& request) {
    const std::uint32_t wanted = request.widthDots == 0 ? grey.width : request.widthDots;
    const std::uint32_t width = std::min(wanted, request.printWidthDots);
    const std::uint32_t height = ScaledHeight(grey, width);
    if (height > LargestImageSide) {
        return Refused(MOX_RECEIPT_BAD_SIZE, std::to_string(width) + " dots across, the picture " +
                                                 "would be " + std::to_string(height) +
                                                 " dots tall; at most " +
                                                 std::to_string(LargestImageSide) + " print");
    }
    return {
        MOX_RECEIPT_OK, {}, Dither(ScaledToWidth(grey, width), *DitheringOf(request.dithering))};
}

PreparedImage DecodedDots(std::span<const std::uint8_t> bytes, const ImageRequest& request,
                          const std::string& source) {
    DecodedImage decoded = DecodeImage(bytes);
    if (decoded.result != MOX_RECEIPT_OK) return Refused(decoded.result, source + decoded.words);
    return Dots(GreyOverWhite(decoded.image), request);
}

}  // namespace

PreparedImage PrepareImageFile(const char* path, const ImageRequest& request) {
    if (auto refused = RequestRefused(path, "the path is null", request))
        return std::move(*refused);
    const FileBytes file = ReadFileBytes(path);
    if (!file.failure.empty())
        return Refused(MOX_RECEIPT_NO_FILE,
                       std::string("cannot read ") + path + ": " + file.failure);
    return DecodedDots(file.bytes, request, std::string(path) + ": ");
}

PreparedImage PrepareImageData(const void* bytes, std::uint32_t length,
                               const ImageRequest& request) {
    if (auto refused = RequestRefused(bytes, "the bytes are null", request))
        return std::move(*refused);
    return DecodedDots({static_cast<const std::uint8_t*>(bytes), length}, request, {});
}

PreparedImage PrepareImageGrey(const std::uint8_t* pixels, std::uint32_t width,
                               std::uint32_t height, std::uint32_t stride,
                               const ImageRequest& request) {
    if (auto refused = RequestRefused(pixels, "the pixels are null", request))
        return std::move(*refused);
    if (!SidesInRange(width, height))
        return Refused(MOX_RECEIPT_BAD_SIZE, SizeRefused(width, height).words);
    if (stride < width) {
        return Refused(MOX_RECEIPT_BAD_SIZE, "a stride of " + std::to_string(stride) +
                                                 " bytes is less than the width, " +
                                                 std::to_string(width));
    }
    return Dots(GreyFromRows(pixels, width, height, stride), request);
}

}  // namespace mox::receipt
