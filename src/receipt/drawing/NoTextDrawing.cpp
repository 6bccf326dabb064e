// Where no platform drawing is built: nothing is drawn, so such text prints as '?'.

#include "receipt/TextDrawing.h"

namespace mox::receipt {
namespace {

class NoTextDrawing final : public TextDrawing {
  public:
    VisualLine Order(std::u32string_view line) override {
        return {{VisualRun{std::u32string(line), false}}, false};
    }
    std::optional<DotBitmap> Draw(const VisualRun&, std::uint32_t) override { return std::nullopt; }
};

}  // namespace

std::unique_ptr<TextDrawing> MakeTextDrawing() {
    return std::make_unique<NoTextDrawing>();
}

}  // namespace mox::receipt
