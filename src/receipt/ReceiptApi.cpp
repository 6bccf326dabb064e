// The flat C interface: each call checks its handle, converts its text, and keeps any exception
// from crossing into the caller.

#include <memory>
#include <new>
#include <vector>

#include "MoxReceipt.h"
#include "receipt/ReceiptBuilder.h"
#include "receipt/Unicode.h"

struct MoxReceipt {
    mox::receipt::ReceiptBuilder builder;
};

namespace {

using mox::receipt::ReceiptBuilder;

constexpr const char* NoBuilderWords = "the builder is null";

// The call's body on the builder; a null builder and a failed allocation get their codes.
template <typename Body>
int32_t OnBuilder(MoxReceipt* receipt, Body body) {
    if (receipt == nullptr) return MOX_RECEIPT_NO_BUILDER;
    try {
        return body(receipt->builder);
    } catch (const std::bad_alloc&) {
        return receipt->builder.Fail(MOX_RECEIPT_NO_MEMORY, "out of memory");
    }
}

int32_t BadText(ReceiptBuilder& builder) {
    return builder.Fail(MOX_RECEIPT_BAD_TEXT, "the text is not well formed");
}

// decodeInto(text, room) fills the builder's room with the text's code points, false when the
// text is not well formed.
template <typename Text, typename DecodeInto>
int32_t AddDecodedText(MoxReceipt* receipt, const Text* text, DecodeInto decodeInto) {
    return OnBuilder(receipt, [&](ReceiptBuilder& builder) {
        if (text == nullptr) return builder.Fail(MOX_RECEIPT_NULL_ARGUMENT, "the text is null");
        std::u32string& decoded = builder.TextRoom();
        return decodeInto(text, decoded) ? builder.AddText(decoded) : BadText(builder);
    });
}

template <typename Text, typename Decode>
int32_t AddDecodedRow(MoxReceipt* receipt, const Text* const* cells, Decode decode) {
    return OnBuilder(receipt, [&](ReceiptBuilder& builder) {
        if (cells == nullptr) return builder.Fail(MOX_RECEIPT_NULL_ARGUMENT, "the cells are null");
        std::vector<std::u32string> decoded(builder.ColumnCount());
        for (std::size_t i = 0; i < decoded.size(); ++i) {
            if (cells[i] == nullptr) continue;
            auto cell = decode(cells[i]);
            if (!cell) return BadText(builder);
            decoded[i] = std::move(*cell);
        }
        return builder.AddRow(decoded);
    });
}

// The picture prepared for the builder's printer, then added.
template <typename Prepare>
int32_t AddPreparedImage(MoxReceipt* receipt, uint32_t widthDots, int32_t dithering,
                         Prepare prepare) {
    return OnBuilder(receipt, [&](ReceiptBuilder& builder) {
        return builder.AddImage(
            prepare(mox::receipt::ImageRequest{widthDots, dithering, builder.PrintWidthDots()}));
    });
}

// Symbol data: well-formed UTF-8, handed on as its bytes.
template <typename Add>
int32_t AddSymbolText(MoxReceipt* receipt, const char* utf8Data, Add add) {
    return OnBuilder(receipt, [&](ReceiptBuilder& builder) {
        if (utf8Data == nullptr)
            return builder.Fail(MOX_RECEIPT_NULL_ARGUMENT, "the data are null");
        if (!mox::receipt::DecodeUtf8(utf8Data)) return BadText(builder);
        return add(builder, std::string(utf8Data));
    });
}

auto DecodeNarrow(const char* text) {
    return mox::receipt::DecodeUtf8(text);
}
auto DecodeWide(const MoxWideChar* text) {
    return mox::receipt::DecodeUtf16(mox::receipt::WideTextView(text));
}
bool DecodeNarrowInto(const char* text, std::u32string& room) {
    auto decoded = mox::receipt::DecodeUtf8(text);
    if (decoded) room = std::move(*decoded);
    return decoded.has_value();
}
bool DecodeWideInto(const MoxWideChar* text, std::u32string& room) {
    return mox::receipt::DecodeUtf16Into(mox::receipt::WideTextView(text), room);
}

}  // namespace

extern "C" {

int32_t MOX_API MoxReceiptCreate(const char* profileName, MoxReceipt** receipt) {
    if (receipt == nullptr) return MOX_RECEIPT_NULL_ARGUMENT;
    *receipt = nullptr;
    const auto profile = mox::receipt::FindReceiptProfile(profileName);
    if (!profile) return MOX_RECEIPT_UNKNOWN_PROFILE;
    *receipt = new (std::nothrow) MoxReceipt{ReceiptBuilder{*profile}};
    return *receipt != nullptr ? MOX_RECEIPT_OK : MOX_RECEIPT_NO_MEMORY;
}

int32_t MOX_API MoxReceiptDestroy(MoxReceipt* receipt) {
    if (receipt == nullptr) return MOX_RECEIPT_NO_BUILDER;
    delete receipt;
    return MOX_RECEIPT_OK;
}

int32_t MOX_API MoxReceiptReset(MoxReceipt* receipt) {
    return OnBuilder(receipt, [](ReceiptBuilder& builder) { return builder.Reset(); });
}

const char* MOX_API MoxReceiptLastError(const MoxReceipt* receipt) {
    return receipt == nullptr ? NoBuilderWords : receipt->builder.LastError().c_str();
}

int32_t MOX_API MoxReceiptSetStyle(MoxReceipt* receipt, uint32_t styleBits) {
    return OnBuilder(receipt, [&](ReceiptBuilder& builder) { return builder.SetStyle(styleBits); });
}

int32_t MOX_API MoxReceiptSetSize(MoxReceipt* receipt, uint32_t width, uint32_t height) {
    return OnBuilder(receipt,
                     [&](ReceiptBuilder& builder) { return builder.SetSize(width, height); });
}

int32_t MOX_API MoxReceiptSetAlignment(MoxReceipt* receipt, int32_t alignment) {
    return OnBuilder(receipt,
                     [&](ReceiptBuilder& builder) { return builder.SetAlignment(alignment); });
}

int32_t MOX_API MoxReceiptAddText(MoxReceipt* receipt, const char* utf8Text) {
    return AddDecodedText(receipt, utf8Text, DecodeNarrowInto);
}

int32_t MOX_API MoxReceiptAddTextW(MoxReceipt* receipt, const MoxWideChar* utf16Text) {
    return AddDecodedText(receipt, utf16Text, DecodeWideInto);
}

int32_t MOX_API MoxReceiptSetTextDrawing(MoxReceipt* receipt, int32_t enabled) {
    return OnBuilder(receipt,
                     [&](ReceiptBuilder& builder) { return builder.SetTextDrawing(enabled); });
}

int32_t MOX_API MoxReceiptSetColumns(MoxReceipt* receipt, uint32_t count, const uint32_t* widths,
                                     const int32_t* alignments) {
    return OnBuilder(receipt, [&](ReceiptBuilder& builder) {
        return builder.SetColumns(count, widths, alignments);
    });
}

int32_t MOX_API MoxReceiptAddRow(MoxReceipt* receipt, const char* const* utf8Cells) {
    return AddDecodedRow(receipt, utf8Cells, DecodeNarrow);
}

int32_t MOX_API MoxReceiptAddRowW(MoxReceipt* receipt, const MoxWideChar* const* utf16Cells) {
    return AddDecodedRow(receipt, utf16Cells, DecodeWide);
}

int32_t MOX_API MoxReceiptAddRule(MoxReceipt* receipt, int32_t kind) {
    return OnBuilder(receipt, [&](ReceiptBuilder& builder) { return builder.AddRule(kind); });
}

int32_t MOX_API MoxReceiptFeed(MoxReceipt* receipt, uint32_t lines) {
    return OnBuilder(receipt, [&](ReceiptBuilder& builder) { return builder.Feed(lines); });
}

int32_t MOX_API MoxReceiptCut(MoxReceipt* receipt, int32_t mode) {
    return OnBuilder(receipt, [&](ReceiptBuilder& builder) { return builder.Cut(mode); });
}

int32_t MOX_API MoxReceiptOpenDrawer(MoxReceipt* receipt, uint32_t pin, uint32_t onMs,
                                     uint32_t offMs) {
    return OnBuilder(receipt,
                     [&](ReceiptBuilder& builder) { return builder.OpenDrawer(pin, onMs, offMs); });
}

int32_t MOX_API MoxReceiptAddRaw(MoxReceipt* receipt, const void* bytes, uint32_t length) {
    return OnBuilder(receipt, [&](ReceiptBuilder& builder) {
        if (bytes == nullptr && length > 0) {
            return builder.Fail(MOX_RECEIPT_NULL_ARGUMENT, "the bytes are null");
        }
        return builder.AddRaw({static_cast<const char*>(bytes), bytes == nullptr ? 0 : length});
    });
}

int32_t MOX_API MoxReceiptAddImageFile(MoxReceipt* receipt, const char* path, uint32_t widthDots,
                                       int32_t dithering) {
    return AddPreparedImage(receipt, widthDots, dithering,
                            [&](const mox::receipt::ImageRequest& request) {
                                return mox::receipt::PrepareImageFile(path, request);
                            });
}

int32_t MOX_API MoxReceiptAddImageData(MoxReceipt* receipt, const void* bytes, uint32_t length,
                                       uint32_t widthDots, int32_t dithering) {
    return AddPreparedImage(receipt, widthDots, dithering,
                            [&](const mox::receipt::ImageRequest& request) {
                                return mox::receipt::PrepareImageData(bytes, length, request);
                            });
}

int32_t MOX_API MoxReceiptAddImageGrey(MoxReceipt* receipt, const uint8_t* pixels, uint32_t width,
                                       uint32_t height, uint32_t stride, uint32_t widthDots,
                                       int32_t dithering) {
    return AddPreparedImage(
        receipt, widthDots, dithering, [&](const mox::receipt::ImageRequest& request) {
            return mox::receipt::PrepareImageGrey(pixels, width, height, stride, request);
        });
}

int32_t MOX_API MoxReceiptAddQrCode(MoxReceipt* receipt, const char* utf8Data, uint32_t moduleDots,
                                    int32_t errorLevel) {
    return AddSymbolText(receipt, utf8Data, [&](ReceiptBuilder& builder, const std::string& data) {
        return builder.AddQrCode(data, moduleDots, errorLevel);
    });
}

int32_t MOX_API MoxReceiptAddPdf417(MoxReceipt* receipt, const char* utf8Data, uint32_t moduleDots,
                                    uint32_t errorLevel) {
    return AddSymbolText(receipt, utf8Data, [&](ReceiptBuilder& builder, const std::string& data) {
        return builder.AddPdf417(data, moduleDots, errorLevel);
    });
}

int32_t MOX_API MoxReceiptAddBarcode(MoxReceipt* receipt, int32_t type, const char* data,
                                     uint32_t moduleDots, uint32_t heightDots, int32_t digits) {
    return OnBuilder(receipt, [&](ReceiptBuilder& builder) {
        if (data == nullptr) return builder.Fail(MOX_RECEIPT_NULL_ARGUMENT, "the data are null");
        return builder.AddBarcode(type, data, moduleDots, heightDots, digits);
    });
}

int32_t MOX_API MoxReceiptGetBytes(MoxReceipt* receipt, void* buffer, uint32_t capacity,
                                   uint32_t* size) {
    return OnBuilder(
        receipt, [&](ReceiptBuilder& builder) { return builder.GetBytes(buffer, capacity, size); });
}

int32_t MOX_API MoxReceiptPrint(MoxReceipt* receipt, int32_t kind, uint32_t handle) {
    return OnBuilder(receipt, [&](ReceiptBuilder& builder) { return builder.Print(kind, handle); });
}

}  // extern "C"
