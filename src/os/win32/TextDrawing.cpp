// Text drawn with Windows' own means: the script processor for the visual order and the shaping,
// GDI fonts and a memory bitmap for the dots.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <usp10.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <new>
#include <type_traits>

#include "receipt/TextDrawing.h"

namespace mox::receipt {

namespace {

// Tried in this order for each character. The Noto faces, in the Linux build's order, are what a
// Linux host gives Wine: both builds then draw alike.
constexpr const wchar_t* FaceNames[] = {
    L"Noto Sans",
    L"Noto Sans Arabic",
    L"Noto Sans Hebrew",
    L"Noto Sans Devanagari",
    L"Noto Sans Bengali",
    L"Noto Sans Tamil",
    L"Noto Sans Thai",
    L"Noto Sans Armenian",
    L"Noto Sans Georgian",
    L"Noto Sans Ethiopic",
    L"Noto Sans Symbols",
    L"Noto Sans Symbols2",
    L"Noto Sans Math",
    L"Noto Sans CJK JP",
    // Windows' own: Latin, Arabic and Hebrew; Indic; Thai; Armenian and Georgian; Ethiopic;
    // symbols; Chinese, Japanese and Korean.
    L"Arial",
    L"Tahoma",
    L"Segoe UI",
    L"Nirmala UI",
    L"Leelawadee UI",
    L"Sylfaen",
    L"Ebrima",
    L"Segoe UI Symbol",
    L"Cambria Math",
    L"MS Gothic",
    L"SimSun",
    L"Malgun Gothic",
    L"Microsoft YaHei",
};

// Below this grey a drawn pixel is a black dot.
constexpr unsigned BlackBelow = 128;

struct DcDeleter {
    void operator()(HDC dc) const { ::DeleteDC(dc); }
};
using UniqueDc = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;

struct GdiObjectDeleter {
    void operator()(HGDIOBJ object) const { ::DeleteObject(object); }
};
using UniqueFont = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiObjectDeleter>;
using UniqueBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiObjectDeleter>;

// An object selected into a DC for the selection's lifetime; what was there before returns.
class Selection {
  public:
    Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(::SelectObject(dc, object)) {}
    ~Selection() {
        if (previous_ != nullptr) ::SelectObject(dc_, previous_);
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

  private:
    HDC dc_;
    HGDIOBJ previous_;
};

UniqueDc MemoryDc() {
    UniqueDc dc(::CreateCompatibleDC(nullptr));
    if (!dc) throw std::bad_alloc();
    return dc;
}

// One face at one height, with the shaping tables the script processor keeps for it.
class Font {
  public:
    Font(UniqueFont handle, const TEXTMETRICW& metrics, WORD missingGlyph)
        : handle_(std::move(handle)), metrics_(metrics), missingGlyph_(missingGlyph) {}
    ~Font() { ::ScriptFreeCache(&cache_); }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    HFONT Handle() const { return handle_.get(); }
    SCRIPT_CACHE* Cache() { return &cache_; }
    const TEXTMETRICW& Metrics() const { return metrics_; }
    WORD MissingGlyph() const { return missingGlyph_; }

  private:
    UniqueFont handle_;
    SCRIPT_CACHE cache_ = nullptr;
    TEXTMETRICW metrics_;
    WORD missingGlyph_;
};

// The face at an em of emDots, or nothing when Windows has no face of that name (it would hand
// back another in its place).
std::unique_ptr<Font> OpenFont(HDC dc, const wchar_t* face, int emDots) {
    LOGFONTW description{};
    description.lfHeight = -emDots;
    description.lfWeight = FW_NORMAL;
    description.lfCharSet = DEFAULT_CHARSET;
    description.lfQuality = NONANTIALIASED_QUALITY;
    ::lstrcpynW(description.lfFaceName, face, LF_FACESIZE);
    UniqueFont handle(::CreateFontIndirectW(&description));
    if (!handle) return nullptr;
    Selection selected(dc, handle.get());
    std::array<wchar_t, LF_FACESIZE> chosen{};
    if (::GetTextFaceW(dc, static_cast<int>(chosen.size()), chosen.data()) == 0 ||
        ::lstrcmpiW(chosen.data(), face) != 0) {
        return nullptr;
    }
    TEXTMETRICW metrics{};
    if (!::GetTextMetricsW(dc, &metrics)) return nullptr;
    SCRIPT_CACHE cache = nullptr;
    SCRIPT_FONTPROPERTIES properties{};
    properties.cBytes = sizeof(properties);
    const HRESULT result = ::ScriptGetFontProperties(dc, &cache, &properties);
    ::ScriptFreeCache(&cache);
    if (FAILED(result)) return nullptr;
    return std::make_unique<Font>(std::move(handle), metrics, properties.wgDefault);
}

// UTF-16 for Windows, and for each of its units the code point it belongs to.
struct WideText {
    std::wstring units;
    std::vector<std::size_t> codePointOfUnit;  // one past the end maps to the text's length
};

WideText ToWide(std::u32string_view text) {
    WideText wide;
    for (std::size_t index = 0; index < text.size(); ++index) {
        char32_t c = text[index];
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c >= 0x10000) {
            wide.units.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
            wide.units.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            wide.codePointOfUnit.insert(wide.codePointOfUnit.end(), 2, index);
        } else {
            wide.units.push_back(static_cast<wchar_t>(c));
            wide.codePointOfUnit.push_back(index);
        }
    }
    wide.codePointOfUnit.push_back(text.size());
    return wide;
}

// The paragraph reads right to left when its first strong character does.
bool FirstStrongIsRightToLeft(const std::wstring& units) {
    std::vector<WORD> types(units.size());
    if (!::GetStringTypeW(CT_CTYPE2, units.data(), static_cast<int>(units.size()), types.data())) {
        return false;
    }
    for (WORD type : types) {
        if (type == C2_LEFTTORIGHT) return false;
        if (type == C2_RIGHTTOLEFT) return true;
    }
    return false;
}

// The text's items (stretches of one script and one embedding level), in logical order, with the
// end marker the script processor adds after the last.
std::vector<SCRIPT_ITEM> Itemize(const std::wstring& units, bool rightToLeft) {
    SCRIPT_CONTROL control{};
    SCRIPT_STATE state{};
    state.uBidiLevel = rightToLeft ? 1 : 0;
    std::vector<SCRIPT_ITEM> items(units.size() + 2);
    int count = 0;
    for (;;) {
        const HRESULT result = ::ScriptItemize(units.data(), static_cast<int>(units.size()),
                                               static_cast<int>(items.size() - 1), &control, &state,
                                               items.data(), &count);
        if (result == E_OUTOFMEMORY && items.size() < 4 * units.size() + 16) {
            items.resize(items.size() * 2);
            continue;
        }
        if (SUCCEEDED(result)) break;
        // Text the script processor refuses is one item of the paragraph's direction, unshaped.
        items.assign(2, SCRIPT_ITEM{});
        items[0].a.fRTL = state.uBidiLevel;
        items[0].a.s.uBidiLevel = state.uBidiLevel;
        items[1].iCharPos = static_cast<int>(units.size());
        return items;
    }
    items.resize(static_cast<std::size_t>(count) + 1);
    return items;
}

// Indices into the runs from left to right.
std::vector<int> VisualOrder(const std::vector<BYTE>& levels) {
    std::vector<int> visualToLogical(levels.size());
    if (levels.empty()) return visualToLogical;
    if (FAILED(::ScriptLayout(static_cast<int>(levels.size()), levels.data(),
                              visualToLogical.data(), nullptr))) {
        // It refuses only what it is never given here: no runs or no room.
        throw std::bad_alloc();
    }
    return visualToLogical;
}

// Glyphs of one font, placed: what is drawn in one go.
struct ShapedText {
    Font* font = nullptr;
    SCRIPT_ANALYSIS analysis{};
    std::vector<WORD> glyphs;
    std::vector<int> advances;
    std::vector<GOFFSET> offsets;
    int width = 0;
};

// The text shaped with the font, or nothing when the font lacks one of its characters.
std::optional<ShapedText> Shape(HDC dc, Font& font, std::wstring_view text,
                                SCRIPT_ANALYSIS analysis) {
    Selection selected(dc, font.Handle());
    ShapedText shaped;
    shaped.font = &font;
    std::vector<WORD> clusters(text.size());
    std::vector<SCRIPT_VISATTR> attributes;
    int count = 0;
    for (std::size_t room = text.size() * 3 / 2 + 16;; room *= 2) {
        shaped.glyphs.resize(room);
        attributes.resize(room);
        const HRESULT result = ::ScriptShape(
            dc, font.Cache(), text.data(), static_cast<int>(text.size()), static_cast<int>(room),
            &analysis, shaped.glyphs.data(), clusters.data(), attributes.data(), &count);
        if (result == E_OUTOFMEMORY && room < 16 * text.size() + 64) continue;
        if (result == USP_E_SCRIPT_NOT_IN_FONT || FAILED(result)) return std::nullopt;
        break;
    }
    shaped.glyphs.resize(static_cast<std::size_t>(count));
    attributes.resize(shaped.glyphs.size());
    if (std::find(shaped.glyphs.begin(), shaped.glyphs.end(), font.MissingGlyph()) !=
        shaped.glyphs.end()) {
        return std::nullopt;
    }
    shaped.advances.resize(shaped.glyphs.size());
    shaped.offsets.resize(shaped.glyphs.size());
    ABC extent{};
    if (FAILED(::ScriptPlace(dc, font.Cache(), shaped.glyphs.data(), count, attributes.data(),
                             &analysis, shaped.advances.data(), shaped.offsets.data(), &extent))) {
        return std::nullopt;
    }
    shaped.analysis = analysis;
    for (int advance : shaped.advances) shaped.width += advance;
    return shaped;
}

// How many rows above the baseline and from it down the black dots reach.
struct Ink {
    int above = 0;
    int below = 0;
};

Ink InkAround(const DotBitmap& bitmap, int baseline) {
    Ink ink;
    for (std::uint32_t row = 0; row < bitmap.height; ++row) {
        const auto begin =
            bitmap.dots.begin() + static_cast<std::ptrdiff_t>(std::size_t{row} * bitmap.width);
        if (std::find(begin, begin + bitmap.width, 1) == begin + bitmap.width) continue;
        const int y = static_cast<int>(row);
        ink.above = std::max(ink.above, baseline - y);
        ink.below = std::max(ink.below, y + 1 - baseline);
    }
    return ink;
}

class WindowsTextDrawing final : public TextDrawing {
  public:
    VisualLine Order(std::u32string_view line) override {
        VisualLine visual;
        if (line.empty()) return visual;
        const WideText wide = ToWide(line);
        visual.rightToLeft = FirstStrongIsRightToLeft(wide.units);
        const std::vector<SCRIPT_ITEM> items = Itemize(wide.units, visual.rightToLeft);

        // Items of one level next to each other make one run, whatever their scripts.
        std::vector<std::size_t> runStarts;
        std::vector<BYTE> levels;
        for (std::size_t item = 0; item + 1 < items.size(); ++item) {
            const BYTE level = static_cast<BYTE>(items[item].a.s.uBidiLevel);
            if (levels.empty() || levels.back() != level) {
                runStarts.push_back(static_cast<std::size_t>(items[item].iCharPos));
                levels.push_back(level);
            }
        }
        runStarts.push_back(wide.units.size());

        for (int run : VisualOrder(levels)) {
            const std::size_t from = wide.codePointOfUnit[runStarts[run]];
            const std::size_t to = wide.codePointOfUnit[runStarts[run + 1]];
            visual.runs.push_back(
                {std::u32string(line.substr(from, to - from)), (levels[run] & 1) != 0});
        }
        return visual;
    }

    std::optional<DotBitmap> Draw(const VisualRun& run, std::uint32_t heightDots) override {
        if (run.text.empty() || heightDots == 0) return DotBitmap{0, heightDots, {}};
        const WideText wide = ToWide(run.text);
        UniqueDc dc = MemoryDc();
        const std::optional<LineScale> scale = ScaleFor(dc.get(), heightDots);
        if (!scale) return std::nullopt;
        const int height = static_cast<int>(heightDots);

        // Drawn first on a canvas with room above and below, to see how far the ink reaches.
        const int canvasBaseline = 3 * height / 2;
        int em = scale->em;
        DotBitmap canvas;
        Ink ink;
        for (int attempt = 0;; ++attempt) {
            std::optional<std::vector<ShapedText>> pieces =
                ShapeRun(dc.get(), FontsAt(dc.get(), em), wide.units, run.rightToLeft);
            if (!pieces) return std::nullopt;
            canvas = Paint(dc.get(), *pieces, 3 * heightDots, canvasBaseline);
            ink = InkAround(canvas, canvasBaseline);
            // Scripts with tall letters or deep tails (Arabic's) are made smaller only as far
            // as it takes to keep them whole.
            if (ink.above + ink.below <= height || em <= 1 || attempt == 3) break;
            em = std::max(1, em * height / (ink.above + ink.below));
        }
        // The line's baseline, moved as far as the ink needs to stay in the band.
        const int top = std::min(ink.above, height);
        const int baseline = std::clamp(scale->baseline, top, std::max(height - ink.below, top));
        DotBitmap band{canvas.width, heightDots, {}};
        const auto from =
            canvas.dots.begin() +
            static_cast<std::ptrdiff_t>(std::size_t(canvasBaseline - baseline) * canvas.width);
        band.dots.assign(
            from, from + static_cast<std::ptrdiff_t>(std::size_t{canvas.width} * heightDots));
        return band;
    }

  private:
    // The size every face is drawn at for a line: the em at which the first face's ascent and
    // descent span the line, so that letters of all scripts match; and that face's baseline.
    struct LineScale {
        int em;
        int baseline;
    };

    std::optional<LineScale> ScaleFor(HDC dc, std::uint32_t heightDots) {
        if (scaleHeight_ != heightDots) {
            scale_.reset();
            constexpr int MeasuringEm = 1000;
            for (const wchar_t* face : FaceNames) {
                const std::unique_ptr<Font> font = OpenFont(dc, face, MeasuringEm);
                if (!font) continue;
                const double span = font->Metrics().tmAscent + font->Metrics().tmDescent;
                scale_ = LineScale{
                    std::max(1, static_cast<int>(heightDots * MeasuringEm / span)),
                    static_cast<int>(std::lround(font->Metrics().tmAscent * heightDots / span))};
                break;
            }
            scaleHeight_ = heightDots;
        }
        return scale_;
    }

    // The faces Windows has, at this em; the last few sizes are kept, as lines mostly repeat
    // them.
    std::vector<std::unique_ptr<Font>>& FontsAt(HDC dc, int em) {
        for (FontSet& set : fontSets_) {
            if (set.em == em) return set.fonts;
        }
        constexpr std::size_t KeptSizes = 4;
        if (fontSets_.size() == KeptSizes) fontSets_.erase(fontSets_.begin());
        FontSet& set = fontSets_.emplace_back();
        set.em = em;
        for (const wchar_t* face : FaceNames) {
            if (std::unique_ptr<Font> font = OpenFont(dc, face, em)) {
                set.fonts.push_back(std::move(font));
            }
        }
        return set.fonts;
    }

    // The run's items from left to right, each shaped in the fonts that hold it.
    static std::optional<std::vector<ShapedText>> ShapeRun(
        HDC dc, std::vector<std::unique_ptr<Font>>& fonts, const std::wstring& units,
        bool rightToLeft) {
        const std::vector<SCRIPT_ITEM> items = Itemize(units, rightToLeft);
        std::vector<BYTE> levels;
        for (std::size_t item = 0; item + 1 < items.size(); ++item) {
            levels.push_back(static_cast<BYTE>(items[item].a.s.uBidiLevel));
        }
        std::vector<ShapedText> pieces;
        for (int item : VisualOrder(levels)) {
            const std::wstring_view text = std::wstring_view(units).substr(
                static_cast<std::size_t>(items[item].iCharPos),
                static_cast<std::size_t>(items[item + 1].iCharPos - items[item].iCharPos));
            std::optional<std::vector<ShapedText>> shaped =
                ShapeItem(dc, fonts, text, items[item].a);
            if (!shaped) return std::nullopt;
            for (ShapedText& piece : *shaped) pieces.push_back(std::move(piece));
        }
        return pieces;
    }

    // Each character in the font of the one before when that font holds it, else in the first
    // that does; neighbours in one font shaped together. Pieces come from left to right.
    static std::optional<std::vector<ShapedText>> ShapeItem(
        HDC dc, std::vector<std::unique_ptr<Font>>& fonts, std::wstring_view text,
        const SCRIPT_ANALYSIS& analysis) {
        if (fonts.empty()) return std::nullopt;
        // Mostly the first face holds the whole item.
        if (std::optional<ShapedText> shaped = Shape(dc, *fonts.front(), text, analysis)) {
            return std::vector<ShapedText>{std::move(*shaped)};
        }
        std::vector<ShapedText> pieces;
        Font* pieceFont = nullptr;
        std::size_t pieceStart = 0;
        auto finishPiece = [&](std::size_t end) {
            if (pieceFont == nullptr || end == pieceStart) return true;
            std::optional<ShapedText> shaped =
                Shape(dc, *pieceFont, text.substr(pieceStart, end - pieceStart), analysis);
            if (!shaped) return false;
            pieces.push_back(std::move(*shaped));
            return true;
        };
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t length = IS_HIGH_SURROGATE(text[at]) && at + 1 < text.size() ? 2 : 1;
            const std::wstring_view character = text.substr(at, length);
            Font* holder = nullptr;
            if (pieceFont != nullptr && Shape(dc, *pieceFont, character, analysis)) {
                holder = pieceFont;
            }
            for (auto font = fonts.begin(); holder == nullptr && font != fonts.end(); ++font) {
                if (Shape(dc, **font, character, analysis)) {
                    holder = font->get();
                }
            }
            if (holder == nullptr) return std::nullopt;
            if (holder != pieceFont) {
                if (!finishPiece(at)) return std::nullopt;
                pieceFont = holder;
                pieceStart = at;
            }
            at += length;
        }
        if (!finishPiece(text.size())) return std::nullopt;
        if (analysis.fRTL) std::reverse(pieces.begin(), pieces.end());
        return pieces;
    }

    // The pieces side by side on a baseline so far from the top, black on white, read back as
    // dots.
    static DotBitmap Paint(HDC dc, const std::vector<ShapedText>& pieces, std::uint32_t heightDots,
                           int baseline) {
        DotBitmap bitmap{0, heightDots, {}};
        for (const ShapedText& piece : pieces) {
            bitmap.width += static_cast<std::uint32_t>(std::max(piece.width, 0));
        }
        if (bitmap.width == 0) return bitmap;

        BITMAPINFO format{};
        format.bmiHeader.biSize = sizeof(format.bmiHeader);
        format.bmiHeader.biWidth = static_cast<LONG>(bitmap.width);
        format.bmiHeader.biHeight = -static_cast<LONG>(heightDots);  // top row first
        format.bmiHeader.biPlanes = 1;
        format.bmiHeader.biBitCount = 32;
        format.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        UniqueBitmap surface(::CreateDIBSection(dc, &format, DIB_RGB_COLORS, &bits, nullptr, 0));
        if (!surface || bits == nullptr) throw std::bad_alloc();
        auto* pixels = static_cast<std::uint32_t*>(bits);
        const std::size_t pixelCount = std::size_t{bitmap.width} * heightDots;
        std::fill(pixels, pixels + pixelCount, 0x00FFFFFFu);

        Selection drawnOn(dc, surface.get());
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, RGB(0, 0, 0));
        ::SetTextAlign(dc, TA_BASELINE | TA_LEFT);
        int x = 0;
        for (const ShapedText& piece : pieces) {
            Selection selected(dc, piece.font->Handle());
            ::ScriptTextOut(dc, piece.font->Cache(), x, baseline, 0, nullptr, &piece.analysis,
                            nullptr, 0, piece.glyphs.data(), static_cast<int>(piece.glyphs.size()),
                            piece.advances.data(), nullptr, piece.offsets.data());
            x += piece.width;
        }
        ::GdiFlush();

        bitmap.dots.resize(pixelCount);
        for (std::size_t i = 0; i < pixelCount; ++i) {
            const std::uint32_t pixel = pixels[i];
            const unsigned grey =
                ((pixel & 0xFF) + ((pixel >> 8) & 0xFF) + ((pixel >> 16) & 0xFF)) / 3;
            bitmap.dots[i] = grey < BlackBelow ? 1 : 0;
        }
        return bitmap;
    }

    struct FontSet {
        int em = 0;
        std::vector<std::unique_ptr<Font>> fonts;
    };
    std::vector<FontSet> fontSets_;
    std::optional<LineScale> scale_;
    std::uint32_t scaleHeight_ = 0;
};

}  // namespace

std::unique_ptr<TextDrawing> MakeTextDrawing() {
    return std::make_unique<WindowsTextDrawing>();
}

}  // namespace mox::receipt
