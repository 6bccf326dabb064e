// MoxReceiptAddTextW of 1,048,576 UTF-16 units of Latin, Greek and Cyrillic, which the builder
// puts in three code tables with a switch at each change of script, against SendStringW of as
// many units of Western text in code page 1252 alone to a port on /dev/null. Run by hand:
// build/linux/bench/receipt_text_compare (ratio: the builder's time over SendStringW's).

#include <cstdint>
#include <string>

#include "MoxPrinterDll.h"
#include "MoxReceipt.h"
#include "bench/SideBySide.h"

namespace mox::bench {
namespace {

constexpr std::size_t TextUnits = 1u << 20;

// Each line switches tables four times on the generic printer: CP858, CP737, CP866, CP858.
constexpr const char16_t* MixedLine =
    u"Caf\u00E9 4,50 \u20AC \u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1 "
    u"\u03BA\u03CC\u03C3\u03BC\u03B5 \u041F\u0440\u0438\u0432\u0435\u0442 \u043C\u0438\u0440 "
    u"Gr\u00FC\u00DFe \u00E0 bient\u00F4t\n";
constexpr const char16_t* WesternLine =
    u"Cr\u00E8me br\u00FBl\u00E9e, Gr\u00F6\u00DFe \u201CZo\u00EB\u201D 12,70 \u20AC\n";

std::u16string Repeated(const char16_t* line) {
    const std::u16string piece = line;
    std::u16string text;
    text.reserve(TextUnits);
    while (text.size() + piece.size() <= TextUnits) text += piece;
    text.resize(TextUnits, u'x');
    return text;
}

void AddTextWVsSendStringW(benchmark::State& state) {
    const std::u16string mixed = Repeated(MixedLine);
    const std::u16string western = Repeated(WesternLine);
    MoxReceipt* receipt = nullptr;
    const int32_t handle = OpenComW("/dev/null", 9600, 0, 8, 1, 0);
    if (MoxReceiptCreate(nullptr, &receipt) != MOX_RECEIPT_OK || handle <= 0) {
        state.SkipWithError("the builder or /dev/null did not open");
    } else {
        CompareSideBySide(
            state,
            {.raw =
                 [&] {
                     return SendStringW(MOX_KIND_COM, static_cast<uint32_t>(handle),
                                        reinterpret_cast<const MoxWideChar*>(western.c_str()),
                                        1252) > 0;
                 },
             .library =
                 [&] {
                     return MoxReceiptReset(receipt) == MOX_RECEIPT_OK &&
                            MoxReceiptAddTextW(
                                receipt, reinterpret_cast<const MoxWideChar*>(mixed.c_str())) == 0;
                 }});
    }
    if (handle > 0) CloseCom(static_cast<uint32_t>(handle));
    if (receipt != nullptr) MoxReceiptDestroy(receipt);
}
BENCHMARK(AddTextWVsSendStringW)->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mox::bench
