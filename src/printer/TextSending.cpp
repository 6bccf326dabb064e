// Text, UTF-16 text and hex text sent to a port chosen by kind and handle.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DeviceFile.h"
#include "MoxPrinterDll.h"
#include "PortTables.h"
#include "TextConversion.h"
#include "os/Platform.h"
#include "os/TextPieces.h"
#include "printer/HexText.h"
#include "printer/PortKindDispatch.h"

using namespace mox;

namespace {

int32_t SendHexText(int32_t kind, uint32_t handle, const char* text) {
    if (text == nullptr) return MOX_HEX_NO_BYTES;
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(std::strlen(text) + 1);
    } catch (const std::bad_alloc&) {
        return MOX_HEX_NO_BUFFER;
    }
    const std::uint32_t count = HexTextToBytes(text, bytes.data());
    if (count == 0) return MOX_HEX_NO_BYTES;
    return WriteByKind(kind, handle, bytes.data(), count);
}

// The most bytes the writers other than WriteCom take in one call: they cut the length to 16
// bits.
constexpr std::size_t CutLengthMask = 0xFFFF;

// Where the pieces of one text's conversion go, up to its first NUL, as the bytes of one call of
// the port's writer would. A serial port's writer takes the whole length, so the pieces go out as
// they come, its unread input dropped once, before the first. Every other writer cuts the length
// to 16 bits, so the first bytes are kept until the whole length is known.
class TextSend final : public platform::NarrowedPieces {
  public:
    TextSend(std::int32_t kind, std::uint32_t handle) : kind_(kind), handle_(handle) {}

    bool Take(std::string_view bytes) override {
        const std::size_t size = platform::BytesBeforeNul(bytes.data(), bytes.size());
        const bool more = size == bytes.size();
        const bool first = !started_;
        started_ = true;
        if (kind_ != MOX_KIND_COM) {
            try {
                kept_.append(bytes.data(),
                             std::min(size, CutLengthMask - std::min(total_, CutLengthMask)));
            } catch (const std::bad_alloc&) {
                noMemory_ = true;
                return false;
            }
            total_ += size;
            return more;
        }
        if (first) {
            port_ = PortOwner(ComPortTable, handle_);
            if (!port_) return false;
            const DeviceWrite write =
                DropInputAndWrite(port_->Get(), bytes.data(), static_cast<std::uint32_t>(size));
            return Count(write.written, size, !write.failed) && more;
        }
        if (!port_) return false;
        platform::Dword written = 0;
        const bool succeeded =
            platform::WriteFile(port_->Get(), bytes.data(), static_cast<platform::Dword>(size),
                                &written, nullptr) != 0;
        return Count(written, size, succeeded) && more;
    }

    bool Started() const noexcept { return started_; }

    // The writer's result for the whole text; a conversion that failed part-way sends nothing
    // more, and where nothing went yet the writer runs with nothing. No room for the bytes kept
    // sends nothing.
    std::int32_t Finish(bool converted) {
        if (noMemory_) return MOX_TEXT_NO_BUFFER;
        if (kind_ == MOX_KIND_COM && started_) return static_cast<std::int32_t>(total_);
        if (!converted || !started_) return WriteByKind(kind_, handle_, "", 0);
        return WriteByKind(kind_, handle_, kept_.data(), static_cast<std::uint32_t>(total_));
    }

  private:
    // Whether the piece went whole, so that the next may follow.
    bool Count(platform::Dword written, std::size_t size, bool succeeded) noexcept {
        total_ += written;
        return succeeded && written == size;
    }

    std::int32_t kind_;
    std::uint32_t handle_;
    bool started_ = false;
    bool noMemory_ = false;
    std::size_t total_ = 0;
    SharedHandle port_;
    std::string kept_;
};

}  // namespace

extern "C" {

int32_t MOX_API SendStringA(int32_t kind, uint32_t handle, const char* text) {
    const auto length = static_cast<uint32_t>(text != nullptr ? std::strlen(text) : 0);
    return WriteByKind(kind, handle, text != nullptr ? text : "", length);
}

int32_t MOX_API SendStringW(int32_t kind, uint32_t handle, const MoxWideChar* text,
                            uint32_t codePage) {
    using namespace platform;
    // Text that does not convert goes as an empty text: the writer still runs, with nothing.
    if (text == nullptr) return WriteByKind(kind, handle, "", 0);
    TextSend send(kind, handle);
    TextPieces units = TextPieces::UpToNul(reinterpret_cast<const char16_t*>(text));
    const bool converted = NarrowToCodePageInPieces(codePage, units, Unconvertible::Replace, send);
    if (!converted && !send.Started() && GetLastError() == ErrorNotEnoughMemory) {
        return MOX_TEXT_NO_BUFFER;
    }
    return send.Finish(converted);
}

int32_t MOX_API SendHexByStringA(int32_t kind, uint32_t handle, const char* text) {
    return SendHexText(kind, handle, text);
}

int32_t MOX_API SendHexByStringW(int32_t kind, uint32_t handle, const MoxWideChar* text) {
    const std::optional<std::string> narrow = WideToAnsi(reinterpret_cast<const char16_t*>(text));
    if (!narrow) return MOX_HEX_NO_BYTES;
    return SendHexText(kind, handle, narrow->c_str());
}

}  // extern "C"
