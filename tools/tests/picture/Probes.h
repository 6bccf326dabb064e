#pragma once
// Drawing a byte stream and looking at the dots it printed.

#include <cstdint>
#include <span>
#include <string>

#include "escpos/Decoder.h"
#include "picture/PictureRenderer.h"

namespace mox::picture::test {

inline constexpr int Dots80mm = 576;

inline std::span<const std::uint8_t> AsBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// GS ( k with its length.
inline std::string SymbolFunction(const std::string& body) {
    return "\x1d(k" +
           std::string{static_cast<char>(body.size() & 0xFF), static_cast<char>(body.size() >> 8)} +
           body;
}

// The five GS ( k functions that print a QR code of `data`.
inline std::string QrCode(const std::string& data, int moduleSize, char level) {
    return SymbolFunction(std::string("1A2\0", 4)) +
           SymbolFunction("1C" + std::string(1, static_cast<char>(moduleSize))) +
           SymbolFunction("1E" + std::string(1, "0123"[std::string("LMQH").find(level)])) +
           SymbolFunction("1P0" + data) + SymbolFunction("1Q0");
}

inline std::string Word(int value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

struct Box {
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; empty when right < left
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

class Printed {
  public:
    explicit Printed(const std::string& stream, int dots = Dots80mm,
                     int maxRows = PictureRenderer::DefaultMaxRows)
        : renderer_(dots, maxRows) {
        for (const escpos::Command& command : escpos::DecodeAll(AsBytes(stream)))
            renderer_.Apply(command);
        renderer_.Finish();
    }

    const PictureRenderer& Renderer() const { return renderer_; }
    bool At(int x, int y) const { return renderer_.Canvas().At(x, y); }

    int DotsIn(int top, int bottom, int left = 0, int right = Dots80mm) const {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) count += At(x, y) ? 1 : 0;
        return count;
    }

    // The smallest box around every dot in the rows [top, bottom).
    Box Bounds(int top = 0, int bottom = -1) const {
        if (bottom < 0) bottom = renderer_.Canvas().Rows();
        Box box{renderer_.Canvas().Width(), bottom, -1, -1};
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < renderer_.Canvas().Width(); ++x)
                if (At(x, y)) {
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y);
                }
        return box;
    }

    // Runs of dots along row y: the bars a scanner crossing it sees.
    int RunsInRow(int y) const {
        int runs = 0;
        for (int x = 0; x < renderer_.Canvas().Width(); ++x)
            if (At(x, y) && !At(x - 1, y)) ++runs;
        return runs;
    }

  private:
    PictureRenderer renderer_;
};

}  // namespace mox::picture::test
