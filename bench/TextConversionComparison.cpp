// SendStringW of 1,048,576 UTF-16 units against iconv(3) converting the same text, for the code
// pages receipts use most and for a text of which every twentieth character is not in the page.
// The port is /dev/null, so the conversion is what is timed.

#include <iconv.h>

#include <cstdint>
#include <string>
#include <vector>

#include "MoxPrinterDll.h"
#include "bench/SideBySide.h"

namespace mox::bench {
namespace {

constexpr std::size_t TextUnits = 1u << 20;
constexpr int32_t SerialKind = MOX_KIND_COM;

struct Sample {
    std::uint32_t codePage;
    const char* charset;
    // Repeated to the length of the text.
    const char16_t* line;
};

// Every character of these lines is in its page.
constexpr Sample Utf8Text{65001, "UTF-8",
                          u"Caf\u00E9 cr\u00E8me 2 x 3,20 \u20AC \u4E2D\u6587 \U0001F9FE\n"};
constexpr Sample WesternText{
    1252, "CP1252",
    u"Cr\u00E8me br\u00FBl\u00E9e, Gr\u00F6\u00DFe \u201CZo\u00EB\u201D 12,70 \u20AC\n"};
constexpr Sample OemText{437, "CP437",
                         u"Caf\u00E9 \u00F1and\u00FA \u00DCber \u00BD \u2591\u2592\u2593 "
                         u"\u2502\u250C\u2510 \u03B1\u00DF\n"};
constexpr Sample ChineseText{
    936, "CP936",
    u"\u4E2D\u6587\u6536\u636E\uFF1A\u5496\u5561 2 x 3,20 \u5143 \u5408\u8BA1 12,70\n"};
// Nineteen characters of the page, then one it lacks.
constexpr Sample UnmappableText{1252, "CP1252", u"Caf\u00E9 cr\u00E8me x 3,20\u20AC\u4E2D"};

std::u16string TextOf(const Sample& sample) {
    const std::u16string line = sample.line;
    std::u16string text;
    text.reserve(TextUnits);
    while (text.size() + line.size() <= TextUnits) text += line;
    text.resize(TextUnits, u'x');
    return text;
}

// One iconv call over the whole text. With //TRANSLIT glibc writes '?' for a character the page
// lacks, as Windows does, within the same call.
class IconvConversion {
  public:
    explicit IconvConversion(const char* charset)
        : cd_(iconv_open((std::string(charset) + "//TRANSLIT").c_str(), "UTF-16LE")),
          output_(4 * TextUnits + 4) {}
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

void SendStringWVsIconv(benchmark::State& state, const Sample& sample) {
    const std::u16string text = TextOf(sample);
    IconvConversion iconvConversion(sample.charset);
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
BENCHMARK_CAPTURE(SendStringWVsIconv, Utf8, Utf8Text)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SendStringWVsIconv, Cp1252, WesternText)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SendStringWVsIconv, Cp437, OemText)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SendStringWVsIconv, Cp936, ChineseText)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SendStringWVsIconv, Cp1252FivePercentUnmappable, UnmappableText)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mox::bench
