#pragma once
// What of a line of text is drawn rather than printed from the code tables, and the bands of
// dots its drawn parts are put together in.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "receipt/CodeTables.h"
#include "receipt/ImageCommands.h"
#include "receipt/TableLayout.h"

namespace mox::receipt {

// A letter of a script written right to left (Hebrew, Arabic and their neighbours): printed
// from a table it would come out unjoined and backwards.
bool IsRightToLeftLetter(char32_t c);
bool HasRightToLeftLetter(std::u32string_view text);
// A character East Asian text gives two columns (Unicode's East Asian Width W and F): drawn, it
// is as wide as two of the printer's characters.
bool IsEastAsianWide(char32_t c);
// Which of those a text holds, found in one pass: the text calls ask it of all their text.
struct ScriptsHeld {
    bool rightToLeft = false;
    bool eastAsianWide = false;
    // Not a script, but found in the same pass: the text calls drop carriage returns.
    bool carriageReturn = false;
};
ScriptsHeld ScriptsOf(std::u32string_view text);
// Characters that print as '?' whatever the tables and fonts.
bool IsControl(char32_t c);
bool HeldByTables(const TextTables& tables, char32_t c);
// Whether any of the line is drawn: a character no table holds, or a right-to-left letter.
// printedAsText says which others print as text all the same (in Kanji mode).
bool NeedsDrawing(const TextTables& tables, std::u32string_view line,
                  const std::function<bool(char32_t)>& printedAsText = {});

// A left-to-right stretch split where the tables stop or start holding its characters.
struct TablePiece {
    std::u32string_view text;
    bool held;
};
std::vector<TablePiece> SplitByTables(const TextTables& tables, std::u32string_view text,
                                      const std::function<bool(char32_t)>& printedAsText = {});

// ESC * 33 bands within a line are this high, whatever the font.
constexpr std::uint32_t InlineBandRows = 24;

// A piece of a printed line with drawn parts: text from the tables, '?'s standing for what
// could not be drawn, or a band InlineBandRows high.
struct InlinePart {
    enum class Kind : std::uint8_t { Text, Unknown, Band };
    Kind kind;
    std::u32string text;
    DotBitmap band;
};

// The parts exactly `dots` wide: cut at the right when wider, else padded as alignment says,
// with spaces for whole columns of columnDots and white dots in a band for the rest.
std::vector<InlinePart> FittedTo(std::vector<InlinePart> parts, std::uint32_t dots,
                                 std::uint32_t columnDots, Alignment alignment,
                                 const WideCharacters& wide);

// Each dot made width x height dots, as the printer magnifies its characters.
DotBitmap Magnified(const DotBitmap& bitmap, std::uint32_t width, std::uint32_t height);
// The bitmap at the foot of a band `rows` high (cut at its foot if it is higher).
DotBitmap AtFootOf(const DotBitmap& bitmap, std::uint32_t rows);
// Bitmaps of one height side by side, left to right.
DotBitmap SideBySide(const std::vector<DotBitmap>& parts);

}  // namespace mox::receipt
