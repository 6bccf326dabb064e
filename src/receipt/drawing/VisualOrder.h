#pragma once
// A line's runs of one direction put in the order they print, left to right.

#include <string_view>

#include "receipt/TextDrawing.h"

namespace mox::receipt {

VisualLine VisualOrderOf(std::u32string_view line);

}  // namespace mox::receipt
