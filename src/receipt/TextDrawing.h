#pragma once
// Text that no code table of the printer holds, and right-to-left text, drawn as dots: its
// visual order and its shaped glyphs. Each platform draws with its own means (drawing/ on
// Linux, the system's text drawing on Windows); the builder asks through this interface alone.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "receipt/ImageCommands.h"

namespace mox::receipt {

// A stretch of a line of one direction, its characters in logical order.
struct VisualRun {
    std::u32string text;
    bool rightToLeft = false;
};

// A line as it is printed: its runs from left to right, and whether its paragraph reads right
// to left (the line is then right aligned).
struct VisualLine {
    std::vector<VisualRun> runs;
    bool rightToLeft = false;
};

class TextDrawing {
  public:
    virtual ~TextDrawing() = default;
    // The line's runs in visual order (the bidirectional algorithm, paragraph direction from the
    // first strong character).
    virtual VisualLine Order(std::u32string_view line) = 0;
    // The run shaped and drawn, heightDots high with the glyphs at that line height, as wide as
    // their advance; nothing when the fonts lack one of its characters.
    virtual std::optional<DotBitmap> Draw(const VisualRun& run, std::uint32_t heightDots) = 0;
};

// This platform's drawing, its fonts loaded when first needed; a builder owns one.
std::unique_ptr<TextDrawing> MakeTextDrawing();

}  // namespace mox::receipt
