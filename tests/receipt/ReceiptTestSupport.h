#pragma once
// A builder owned by the test, and the job's bytes read back through the library's own calls.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "MoxReceipt.h"

// A UTF-16 literal of MoxWideChar.
#ifdef _WIN32
#define MOX_WIDE(text) L##text
#else
#define MOX_WIDE(text) u##text
#endif

namespace mox::receipt::test {

// The profiles the tests use besides the generic one (a null name): a 58 mm printer with no
// cutter and no QR or PDF417 command; one with code page 437 alone and ESC * but no GS v 0; one
// with ten code tables, none of them Greek or Turkish; and the virtual printer.
inline constexpr const char* NarrowProfile = "NT-5890K";
inline constexpr const char* Page437Profile = "TM-U220";
inline constexpr const char* FewTablesProfile = "safe";
inline constexpr const char* VirtualProfile = "MOX-T80 virtual";
// A printer 100 dots wide with neither image command.
inline constexpr const char* NoImageProfile = "AF-240";

class Builder {
  public:
    explicit Builder(const char* profile = nullptr) {
        result_ = MoxReceiptCreate(profile, &receipt_);
    }
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;
    ~Builder() {
        if (receipt_ != nullptr) MoxReceiptDestroy(receipt_);
    }

    MoxReceipt* get() const { return receipt_; }
    operator MoxReceipt*() const { return receipt_; }
    int32_t CreateResult() const { return result_; }

  private:
    MoxReceipt* receipt_ = nullptr;
    int32_t result_ = MOX_RECEIPT_NO_BUILDER;
};

// The whole job: the size asked first, then the bytes copied into a buffer of that size.
inline std::string JobBytes(MoxReceipt* receipt) {
    uint32_t size = 0;
    EXPECT_EQ(MoxReceiptGetBytes(receipt, nullptr, 0, &size), MOX_RECEIPT_OK);
    std::string bytes(size, '\0');
    uint32_t copied = 0;
    EXPECT_EQ(MoxReceiptGetBytes(receipt, bytes.data(), size, &copied), MOX_RECEIPT_OK)
        << MoxReceiptLastError(receipt);
    EXPECT_EQ(copied, size);
    return bytes;
}

// Kanji mode: the code system chosen (Shift-JIS), mode on, mode off.
inline const std::string KanjiShiftJis =
    "\x1c"
    "C\x01";
inline const std::string KanjiOn = "\x1c&";
inline const std::string KanjiOff = "\x1c.";

// Bytes as hex pairs, so that a mismatch shows where it lies.
inline std::string Hex(const std::string& bytes) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char byte : bytes) {
        if (!out.empty()) out += ' ';
        out += Digits[byte >> 4];
        out += Digits[byte & 0x0F];
    }
    return out;
}

}  // namespace mox::receipt::test
