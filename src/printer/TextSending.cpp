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

// The units before the terminator, four looked at in each step: a long text is counted at a
// few units a cycle, where the one-by-one count of a view is one. Never reads past the
// terminator.
std::u16string_view TerminatedText(const char16_t* text) noexcept {
    std::size_t units = 0;
    for (;; units += 4) {
        if (text[units] == 0) break;
        if (text[units + 1] == 0) return {text, units + 1};
        if (text[units + 2] == 0) return {text, units + 2};
        if (text[units + 3] == 0) return {text, units + 3};
    }
    return {text, units};
}

// The bytes before the first NUL, eight at a time: the test for a zero byte in a word takes a
// few integer steps, where not every C library's memchr is quick.
std::size_t BytesBeforeNul(const char* bytes, std::size_t size) noexcept {
    constexpr std::uint64_t Ones = 0x0101010101010101u;
    constexpr std::uint64_t Highs = 0x8080808080808080u;
    std::size_t at = 0;
    for (; at + 2 * sizeof(std::uint64_t) <= size; at += 2 * sizeof(std::uint64_t)) {
        std::uint64_t words[2];
        std::memcpy(words, bytes + at, sizeof words);
        if ((((words[0] - Ones) & ~words[0]) | ((words[1] - Ones) & ~words[1])) & Highs) break;
    }
    while (at < size && bytes[at] != 0) ++at;
    return at;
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
        const std::size_t size = BytesBeforeNul(bytes.data(), bytes.size());
        const bool more = size == bytes.size();
        const bool first = !started_;
        started_ = true;
        if (kind_ != MOX_KIND_COM) {
            kept_.append(bytes.data(),
                         std::min(size, CutLengthMask - std::min(total_, CutLengthMask)));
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
    // more, and where nothing went yet the writer runs with nothing.
    std::int32_t Finish(bool converted) {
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
    const bool converted =
        NarrowToCodePageInPieces(codePage, TerminatedText(reinterpret_cast<const char16_t*>(text)),
                                 Unconvertible::Replace, send);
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
