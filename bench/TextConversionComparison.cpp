// SendStringW of 1 Mi and 16 Mi UTF-16 units against iconv(3) converting the same text, for the
// code pages receipts use most and for a text of which every twentieth character is not in the
// page. The port is /dev/null, so the conversion is what is timed.

#include <iconv.h>

#include <cstdint>
#include <string>
#include <vector>

#include "MoxPrinterDll.h"
#include "bench/SideBySide.h"
#include "bench/TextSamples.h"

namespace mox::bench {
namespace {

constexpr int32_t SerialKind = MOX_KIND_COM;

// One iconv call over the whole text. With //TRANSLIT glibc writes '?' for a character the page
// lacks, as Windows does, within the same call.
class IconvConversion {
  public:
    IconvConversion(const char* charset, std::size_t units)
        : cd_(iconv_open((std::string(charset) + "//TRANSLIT").c_str(), "UTF-16LE")),
          output_(4 * units + 4) {}
    IconvConversion(const IconvConversion&) = delete;
    IconvConversion& operator=(const IconvConversion&) = delete;
    ~IconvConversion() {
        if (IsOpen()) iconv_close(cd_);
    }

    bool IsOpen() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    bool Convert(const std::u16string& text) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(reinterpret_cast<const char*>(text.data()));
        std::size_t left = text.size() * sizeof(char16_t);
        char* out = output_.data();
        std::size_t room = output_.size();
        return iconv(cd_, &in, &left, &out, &room) != static_cast<std::size_t>(-1) && left == 0;
    }

  private:
    iconv_t cd_;
    std::vector<char> output_;
};

void SendStringWVsIconv(benchmark::State& state, const Sample& sample, std::size_t units) {
    const std::u16string text = TextOf(sample, units);
    IconvConversion iconvConversion(sample.charset, units);
    const int32_t handle = OpenComW("/dev/null", 9600, 0, 8, 1, 0);
    if (!iconvConversion.IsOpen() || handle <= 0) {
        state.SkipWithError("iconv or /dev/null did not open");
    } else {
        CompareSideBySide(
            state, {.raw = [&] { return iconvConversion.Convert(text); },
                    .library =
                        [&] {
                            return SendStringW(SerialKind, static_cast<uint32_t>(handle),
                                               reinterpret_cast<const MoxWideChar*>(text.c_str()),
                                               sample.codePage) > 0;
                        }});
    }
    if (handle > 0) CloseCom(static_cast<uint32_t>(handle));
}

// Each sample at both sizes: the larger one outgrows the caches, so that what the library adds to
// iconv's own work, copies and fresh memory, shows.
#define MOX_TEXT_BENCHMARK(name, sample)                                  \
    BENCHMARK_CAPTURE(SendStringWVsIconv, name, sample, SmallText)        \
        ->Iterations(15)                                                  \
        ->Unit(benchmark::kMillisecond);                                  \
    BENCHMARK_CAPTURE(SendStringWVsIconv, name##_16Mi, sample, LargeText) \
        ->Iterations(5)                                                   \
        ->Unit(benchmark::kMillisecond)

MOX_TEXT_BENCHMARK(Utf8, Utf8Text);
MOX_TEXT_BENCHMARK(Cp1252, WesternText);
MOX_TEXT_BENCHMARK(Cp437, OemText);
MOX_TEXT_BENCHMARK(Cp936, ChineseText);
MOX_TEXT_BENCHMARK(Cp1252FivePercentUnmappable, UnmappableText);

}  // namespace
}  // namespace mox::bench
