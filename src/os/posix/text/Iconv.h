#pragma once
// One iconv conversion descriptor, converting straight into a ConversionBuffer.

#include <iconv.h>

#include <cstddef>

#include "os/posix/text/ConversionBuffer.h"

namespace mox::platform::posix {

class IconvConverter {
  public:
    IconvConverter(const char* to, const char* from) noexcept : cd_(iconv_open(to, from)) {}
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;
    ~IconvConverter() {
        if (IsOpen()) iconv_close(cd_);
    }

    bool IsOpen() const noexcept { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts from in up to the end or to the first input iconv cannot convert, where in is
    // left; the errno of that stop, or 0. Throws std::bad_alloc.
    int Convert(const char** in, std::size_t* left, ConversionBuffer& output);

    // Back to the initial shift state, for character sets that have one: errno, or 0.
    int Finish(ConversionBuffer& output);
    // Forgets a character left unfinished and the shift state, writing nothing.
    void Reset() noexcept { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

  private:
    iconv_t cd_;
};

}  // namespace mox::platform::posix
