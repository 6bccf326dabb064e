// Text drawn with Debian's libraries: FriBidi orders it, HarfBuzz shapes it, FreeType draws it,
// in the fonts found when the build was configured.

#include "receipt/TextDrawing.h"
#include "receipt/drawing/FontFallback.h"
#include "receipt/drawing/RunDrawing.h"
#include "receipt/drawing/TextFonts.h"
#include "receipt/drawing/VisualOrder.h"

namespace mox::receipt {
namespace {

class FreeTypeTextDrawing final : public TextDrawing {
  public:
    FreeTypeTextDrawing() : fonts_(TextFontPaths) {}

    VisualLine Order(std::u32string_view line) override { return VisualOrderOf(line); }
    std::optional<DotBitmap> Draw(const VisualRun& run, std::uint32_t heightDots) override {
        return DrawRun(fonts_, run, heightDots);
    }

  private:
    FontFallback fonts_;
};

}  // namespace

std::unique_ptr<TextDrawing> MakeTextDrawing() {
    return std::make_unique<FreeTypeTextDrawing>();
}

}  // namespace mox::receipt
