/*
 * Two tables of sample receipts and three small builders for the parts too long to write out. A
 * render row is pure data: the renderer tests decode its bytes, print them at the row's width and
 * compare the result with the row's lines. They do this with the whole stream at once, then a byte
 * at a time, then in three-byte pieces with used storage handed back, so one row also covers state
 * kept across pieces. The builders serve both sides of a row, Band for the bytes sent and Shade
 * and Widened for the text expected.
 */
#pragma once
// Byte streams with what they decode to and what they print. The decoder and renderer tests
// check each against its expectation; the agreement test feeds the same streams to an
// independent parser.

#include <string>
#include <vector>

#include "escpos/ReceiptRenderer.h"

namespace mox::escpos::test {

using namespace std::string_literals;

// The expected lengths of a row add up to the size of its stream: a byte that fits no command
// still appears, as unknown, text or truncated. A new row can be checked by that sum. The UPC-A
// row followed by an image has 15 and 9 for its 24 bytes.
struct DecodeCase {
    const char* name;
    // Streams that hold a zero byte carry the s suffix, because a plain literal turned into
    // std::string would end at the first zero. The literals are split after some escapes because a
    // hex escape takes every hex digit that follows: the escape 1b with an a straight after it
    // would be read as the single number 1ba, not as ESC and a letter.
    std::string bytes;
    // "NAME LENGTH" for each command, in order.
    std::vector<std::string> commands;
    // False where the independent parser is known to read the bytes differently.
    bool independentlyParsed = true;
};

// The members with defaults come last so that a row about text can stop after its lines. Rows are
// filled by position, so one that sets a later member must also write those before it: the Big5
// row gives empty styles and true only to reach its encoding.
struct RenderCase {
    // The renderer tests pass this through CaseName to name each test, and GoogleTest needs those
    // names to be distinct within a suite. Two rows must therefore not share a name.
    const char* name;
    // The stream need not end in a line feed. What is still in the line buffer is printed when the
    // renderer finishes, as in the row with "tail", while ESC @ in the middle of a line throws the
    // buffer away.
    std::string bytes;
    // Paper width in characters of Font A, each 12 dots wide. Positions in a stream count dots, so
    // the two must be worked out together: at 20 columns, ESC $ with c0 00 is 192 dots, which is
    // column 16, and "1.50" then ends exactly at the edge. f0 00 is 240 dots, the full width, and
    // that move is ignored.
    int columns;
    // Lines as the printer breaks them, not as the text view folds them: the tests join continued
    // lines before they compare. That is why 70 characters of Font B at 48 columns are expected as
    // 64 and 6, although 64 do not fit in 48 columns of the view. The whole list is compared, so
    // blank lines count too, such as the empty second row under double-height text.
    std::vector<std::string> lines;
    // The styles of each line (ReceiptLine::Styles); empty when the case is about text only.
    std::vector<std::string> styles = {};
    // Rows turn this off where the two parsers part ways, such as a barcode that ends without its
    // NUL, a stream cut off inside a command, or a final GS V with one parameter. It has no effect
    // on the renderer tests, which run every row.
    bool independentlyParsed = true;
    // How bytes are paired into characters once FS & turns Kanji mode on; it is handed to the
    // renderer beside the width. The stream can still change it: the JIS row keeps the Shift-JIS
    // default and switches with FS C 0. A character is not always two bytes, as the GB18030 row
    // ends with one of four.
    KanjiEncoding kanji = KanjiEncoding::ShiftJis;
};

// Lengths count the whole command, prefix and parameters included. The raster image has 8 bytes of
// header and 2 bytes by 3 rows of data, so 14. GS ( z has the count bytes 01 01, low byte first,
// which is 1 + 256 = 257, and 5 bytes before the data make 262. For ESC * the mode sets the bytes
// in a column: two columns of one byte give 5 + 2 = 7, one column of three bytes gives 5 + 3 = 8.
// A command cut off by the end of the stream is one truncated entry with all its bytes.
inline const std::vector<DecodeCase> DecodeCases = {
    {"text and control bytes",
     "\x1b@Hi\n\r\t\0"s,
     {"ESC @ 2", "text 2", "LF 1", "CR 1", "HT 1", "NUL 1"}},
    {"fixed parameters",
     "\x1b!\x38\x1d!\x11\x1b"
     "a\x01\x1b"
     "d\x03"s,
     {"ESC ! 3", "GS ! 3", "ESC a 3", "ESC d 3"}},
    {"cut with and without feed", "\x1dV\x00\x1dV\x31\x1dVB\x05"s, {"GS V 3", "GS V 3", "GS V 4"}},
    {"barcode with NUL end and with count",
     "\x1dk\x04"
     "12\0\x1dkI\x03{B1"s,
     {"GS k 6", "GS k 7"}},
    {"raster image",
     "\x1dv0\x00\x02\x00\x03\x00"
     "abcdef"s,
     {"GS v 0 14"}},
    {"2D symbol function", "\x1d(k\x03\x00\x31\x43\x06"s, {"GS ( k 8"}},
    {"other GS ( function", "\x1d(A\x02\x00\x31\x32"s, {"GS ( A 7"}},
    // Each function of the three counted families ends where its pL pH say, known or not.
    {"counted functions of ESC ( FS ( and GS ( then text",
     "\x1c(A\x02\x00\x30\x01"
     "a\x1c(C\x02\x00\x30\x02"
     "b\x1b(A\x04\x00\x30\x37\x03\x0a"
     "c\x1c(z\x03\x00\x41\x42\x43"
     "d\x1b(q\x00\x00"
     "e\x1d(z\x01\x01"s +
         std::string(257, 'x') + "f"s,
     {"FS ( A 7", "text 1", "FS ( C 7", "text 1", "ESC ( A 9", "text 1", "FS ( z 8", "text 1",
      "ESC ( q 5", "text 1", "GS ( z 262", "text 1"},
     // It knows no FS ( function.
     false},
    {"graphics with 32-bit count",
     "\x1d"
     "8L\x01\x00\x00\x00X"s,
     {"GS 8 L 8"}},
    {"bit image 8 and 24 dots",
     "\x1b*\x00\x02\x00"
     "ab\x1b*\x21\x01\x00"
     "abc"s,
     {"ESC * 7", "ESC * 8"}},
    {"tab positions",
     "\x1b"
     "D\x08\x10\0"s,
     {"ESC D 5"}},
    {"user characters",
     "\x1b&\x03"
     "AB\x01"
     "abc\x01"
     "def"s,
     {"ESC & 13"}},
    {"downloaded image",
     "\x1d*\x01\x01"
     "12345678"s,
     {"GS * 12"}},
    {"NV image",
     "\x1cq\x01\x01\x00\x01\x00"
     "12345678"s,
     {"FS q 15"}},
    {"status requests", "\x10\x04\x01\x1dr\x01\x10\x05\x02"s, {"DLE EOT 3", "GS r 3", "DLE ENQ 3"}},
    // npos reads the function of DLE DC4 as a digit character and gives DLE EOT no extra byte.
    {"real-time commands",
     "\x10\x04\x07\x01\x10\x14\x01\x00\x05\x10\x14\x08\x01\x03\x14\x01\x06\x02\x08"s,
     {"DLE EOT 4", "DLE DC4 5", "DLE DC4 10"},
     false},
    {"unknown command and byte", "\x07\x1b~A"s, {"unknown 1", "unknown 2", "text 1"}},
    {"unknown after known",
     "\x1b"
     "E\x01\x1b~"s,
     {"ESC E 3", "unknown 2"}},
    // The stream ends inside a command.
    {"lone prefix at the end", "ab\x1b"s, {"text 2", "truncated 1"}, false},
    {"cut-off raster image", "\x1dv0\x00\x10\x00\x10\x00\x01\x02"s, {"truncated 10"}, false},
    // A barcode takes what its system allows; the rest is new data.
    {"UPC-A without NUL ends at 12 digits",
     "\x1dk\x00"
     "012345678905\x1dv0\x00\x01\x00\x01\x00\xff"s,
     {"GS k 15", "GS v 0 9"},
     false},
    {"UPC-A of 11 digits and NUL",
     "\x1dk\x00"
     "01234567890\0"s,
     {"GS k 15"},
     false},
    {"EAN-13 ends at 13 digits",
     "\x1dk\x02"
     "4006381333931x"s,
     {"GS k 16", "text 1"},
     false},
    {"EAN-8 ends at a byte outside its digits",
     "\x1dk\x03"
     "9638507\n"s,
     {"GS k 10", "LF 1"},
     false},
    {"CODE39 ends at a byte outside its set",
     "\x1dk\x04"
     "AB-12\x1b@"s,
     {"GS k 8", "ESC @ 2"},
     false},
    {"second form with a count out of range",
     "\x1dkA\x05"
     "12345"s,
     {"GS k 4", "text 5"},
     false},
    {"tab positions end at a fall",
     "\x1b"
     "D\x28\x30\x29x"s,
     {"ESC D 4", "text 2"},
     false},
    {"tab positions end after 32",
     "\x1b"
     "D\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14"
     "\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f\x20!"s,
     {"ESC D 34", "text 1"},
     false},
    {"printer ID and automatic status",
     "\x1dI\x43\x1d"
     "a\x0f"s,
     {"GS I 3", "GS a 3"}},
};

// ESC * 33: a band of `columns` solid 24-dot columns.
inline std::string Band(int columns) {
    // The braces make a string of two characters, the low and high byte of the column count;
    // parentheses would ask for a repeated character instead. The high byte is fixed at 0, so
    // columns must stay within 255. Each column takes three bytes of eight dots, all set: Band(24)
    // is 5 bytes of header and 72 of data.
    return "\x1b*\x21" + std::string{static_cast<char>(columns), 0} +
           std::string(3 * static_cast<std::size_t>(columns), '\xff');
}

// How the text view shows `cells` columns of a bit image in a line.
inline std::string Shade(int cells) {
    // A cell stands for 12 dots and a part of one counts as a full cell, so the caller rounds up:
    // Band(30) is matched by Shade(3). At single density a column is two dots wide, and 6 columns
    // make one cell.
    std::string shade;
    // The shade character is one column on paper but three bytes in UTF-8, so the size of the
    // result is not its width. Work out padding from the cells: the right-aligned row has 32 - 3 -
    // 3 = 26 blanks before its band and "abc".
    for (int i = 0; i < cells; ++i) shade += "\u2592";
    return shade;
}

// How the text view shows `count` characters of double width: each takes its column and a blank
// one, but the last.
inline std::string Widened(char c, int count) {
    // The last blank is left out because a line's text does not show it at the end, though the
    // paper width is still used up. Widened('w', 12) is 23 characters long but takes 24 columns,
    // which with the 8 digits before it fill a line of 32. This suits only a run that ends its
    // line; where text follows, the blank stays, as in "A B c".
    std::string text;
    // Parentheses give one copy of c, braces give the two characters blank and c. A count of 0
    // gives an empty string.
    for (int i = 0; i < count; ++i) text += i == 0 ? std::string(1, c) : std::string{' ', c};
    return text;
}

// Numbers in the expected text follow from the bytes. Centred text gets half the free columns, (32
// - 2) / 2 = 15. A cut label is centred with the odd dash on its right, 9 + 13 + 10 = 32. Font B
// is 9 dots wide, so 384 dots hold 42 characters. Drawer times count in 2 ms: 19 hex is 25, so 50
// ms. Style strings have one character a column: 1 is bold, 2 underline, 4 reverse, 8 a byte shown
// in hex, a dot plain.
inline const std::vector<RenderCase> RenderCases = {
    {"text and line feeds", "Hello\nWorld\n", 32, {"Hello", "World"}},
    {"text without line feed is printed at the end", "tail", 32, {"tail"}},
    {"initialize drops the line buffer", "abc\x1b@def\n", 32, {"def"}},
    {"empty line feeds", "\n\nx\n", 32, {"", "", "x"}},
    {"center and right alignment",
     "\x1b"
     "a\x01Hi\n\x1b"
     "a\x32Hi\n\x1b"
     "a0L\n",
     32,
     {std::string(15, ' ') + "Hi", std::string(30, ' ') + "Hi", "L"}},
    {"alignment set inside a line waits for the next",
     "ab\x1b"
     "a\x01"
     "c\nd\n",
     32,
     {"abc", std::string(15, ' ') + "d"}},
    {"bold, underline and reverse",
     "\x1b"
     "E\x01"
     "B\x1b"
     "E\x00\x1b-\x01U\x1b-\x00\x1d"
     "B\x01R\x1d"
     "B\x00n\n"s,
     32,
     {"BURn"},
     {"124."}},
    {"ESC ! bold double size",
     "\x1b!\x38"
     "AB\x1b!\x00"
     "c\n"s,
     32,
     {"A B c", ""},
     {"1111."}},
    {"ESC ! underline", "\x1b!\x80u\x1b!\x00\n"s, 32, {"u"}, {"2"}},
    {"GS ! double width and height",
     "\x1d!\x11Wide\n\x1d!\x00"
     "n\n"s,
     32,
     {"W i d e", "", "n"}},
    {"GS ! triple width",
     "\x1d!\x20"
     "ab\n"s,
     32,
     {"a  b"}},
    {"code table PC437 by default", "\x82t\n", 32, {"\xc3\xa9t"}},
    {"code table WPC1252",
     "\x1bt\x10"
     "Caf\xe9 cr\xe8me\n",
     32,
     {"Caf\xc3\xa9 cr\xc3\xa8me"}},
    {"code table PC858 euro sign", "\x1bt\x13\xd5 5\n", 32, {"\xe2\x82\xac 5"}},
    {"byte a code table does not define", "\x1bt\x10\x81\n", 32, {"<81>"}, {"8888"}},
    {"unknown code table",
     "\x1bt\x63\xe9"
     "a\n",
     32,
     {"<E9>a"},
     {"8888."}},
    {"ESC d feeds lines",
     "A\x1b"
     "d\x03"
     "B\n\x1b"
     "d\x02",
     32,
     {"A", "", "", "B", "", ""}},
    {"ESC J feeds in motion units",
     "A\x1bJ\x3c"
     "B\x1bJ\x1e",
     32,
     {"A", "", "B"}},
    // npos reads past the end of a stream that ends in a GS V m of one parameter.
    {"partial cut",
     "Bye\n\x1dV\x01",
     32,
     {"Bye", std::string(9, '-') + " partial cut " + std::string(10, '-')},
     {},
     false},
    {"full cut at 42 columns",
     "\x1dV\x30",
     42,
     {std::string(16, '=') + " full cut " + std::string(16, '=')},
     {},
     false},
    {"feed and cut at 48 columns",
     "X\x1dVB\x3c",
     48,
     {"X", "", std::string(17, '-') + " partial cut " + std::string(18, '-')}},
    {"default tab stops", "a\tb\n", 32, {"a       b"}},
    {"set tab stops",
     "\x1b"
     "D\x04\x0a\0a\tb\tc\n"s,
     32,
     {"a   b     c"}},
    {"tab stops ended by a fall keep their last",
     "\x1b"
     "D\x04\x0a\tb\tc\n"s,
     32,
     {"    b     c"},
     {},
     false},
    {"long text wraps at the paper width",
     std::string(40, 'x') + "\n",
     32,
     {std::string(32, 'x'), std::string(8, 'x')}},
    {"double-width text wraps where it fills the paper",
     "\x1b!\x20" + std::string(20, 'w') + "\n",
     32,
     {Widened('w', 16), Widened('w', 4)}},
    {"text after text of another size fills the rest of the line",
     "12345678\x1b!\x20" + std::string(14, 'w') + "\n",
     32,
     {"12345678" + Widened('w', 12), Widened('w', 2)}},
    {"a code table character inside a run takes the run's style",
     "\x1b"
     "E\x01"
     "ab\x82"
     "cd\n",
     32,
     {"ab\xc3\xa9"
      "cd"},
     {"11111"}},
    {"a byte without a character inside a run",
     "ab\x7f"
     "cd\n",
     32,
     {"ab<7F>cd"},
     {"..8888.."}},
    {"raster image box",
     "\x1dv0\x00\x02\x00\x03\x00"
     "abcdef"s,
     32,
     {"+" + std::string(30, '-') + "+", "| raster image 16 x 3 dots     |",
      "+" + std::string(30, '-') + "+"}},
    {"bit image box",
     "\x1b*\x21\x02\x00"
     "abcdef"s,
     32,
     {"+" + std::string(30, '-') + "+", "| bit image 2 x 24 dots        |",
      "+" + std::string(30, '-') + "+"}},
    {"barcode box",
     "\x1dh\x50\x1dk\x04"
     "12345\0"s,
     32,
     {"+" + std::string(30, '-') + "+", "| barcode CODE39, 80 dots high |",
      "| 12345                        |", "+" + std::string(30, '-') + "+"}},
    // The code set selector is not printed under the bars.
    {"CODE128 barcode",
     "\x1dkI\x05{BA-1"s,
     42,
     {"+" + std::string(40, '-') + "+", "| barcode CODE128, 162 dots high         |",
      "| A-1                                    |", "+" + std::string(40, '-') + "+"}},
    {"CODE128 code set C shows two digits a byte",
     "\x1dkI\x06{C\x0c\x22{{"s,
     42,
     {"+" + std::string(40, '-') + "+", "| barcode CODE128, 162 dots high         |",
      "| 1234{                                  |", "+" + std::string(40, '-') + "+"}},
    {"UPC-A without NUL leaves the raster image after it",
     "\x1dk\x00"
     "012345678905\x1dv0\x00\x01\x00\x01\x00\xff"s,
     32,
     {"+" + std::string(30, '-') + "+", "| barcode UPC-A, 162 dots high |",
      "| 012345678905                 |", "+" + std::string(30, '-') + "+",
      "+" + std::string(30, '-') + "+", "| raster image 8 x 1 dots      |",
      "+" + std::string(30, '-') + "+"},
     {},
     false},
    // A printer prints nothing for a wrong check digit; the note takes the box's place.
    {"EAN-13 with a wrong check digit is a note",
     "a\x1dkC\x0d"
     "5901234123450b\n"s,
     32,
     {"a", " [ EAN-13 not printed: check ]", "    [ digit 0 should be 7 ]", "b"}},
    {"EAN-8 with a wrong check digit in the first form",
     "\x1dk\x03"
     "96385070"s,
     48,
     {"[ EAN-8 not printed: check digit 0 should be 4 ]"}},
    {"UPC-A with a wrong check digit",
     "\x1dkA\x0c"
     "036000291453"s,
     48,
     {"[ UPC-A not printed: check digit 3 should be 2 ]"}},
    {"EAN-13 with its right check digit is a barcode",
     "\x1dkC\x0d"
     "5901234123457"s,
     32,
     {"+" + std::string(30, '-') + "+", "| barcode EAN-13, 162 dots     |",
      "| high                         |", "| 5901234123457                |",
      "+" + std::string(30, '-') + "+"}},
    {"bit image stripes at line spacing 0 are one image",
     "\x1b"
     "3\x00\x1b*\x21\x02\x00"
     "abcdef\n\x1b*\x21\x02\x00"
     "abcdef\n\x1b*\x21\x01\x00"
     "abc\n\x1b"
     "2after\n"s,
     32,
     {"+" + std::string(30, '-') + "+", "| bit image 2 x 72 dots        |",
      "+" + std::string(30, '-') + "+", "after"}},
    {"bit image stripes at the default spacing are apart, without blank lines",
     "\x1b*\x00\x01\x00\x01\n\x1b*\x00\x01\x00\x01\n"
     "x\n"s,
     32,
     {"+" + std::string(30, '-') + "+", "| bit image 1 x 8 dots         |",
      "+" + std::string(30, '-') + "+", "+" + std::string(30, '-') + "+",
      "| bit image 1 x 8 dots         |", "+" + std::string(30, '-') + "+", "x"}},
    // A stripe among characters prints where it stands in the line, a shaded cell for each 12
    // dots it takes.
    {"text, a 24-dot band and text print in one line",
     "ab" + Band(24) + "cd\n",
     32,
     {"ab" + Shade(2) + "cd"}},
    {"a band that starts the line takes the text after it",
     Band(30) + "cd\n",
     32,
     {Shade(3) + "cd"}},
    {"a style between the band and its text keeps them in one line",
     Band(24) + "\x1b"
                "E\x01"
                "cd\n",
     32,
     {Shade(2) + "cd"},
     {"..11"}},
    {"Kanji mode between the band and its text keeps them in one line",
     Band(24) + "\x1c&\x93\xfa\n"s,
     32,
     {Shade(2) + "\xe6\x97\xa5"}},
    {"a right-aligned line is aligned with its band",
     "\x1b"
     "a\x02" +
         Band(36) + "abc\n",
     32,
     {std::string(26, ' ') + Shade(3) + "abc"}},
    {"bands without a feed between them stand side by side",
     "a" + Band(12) + Band(12) + "\n" + Band(12) + Band(12) + "\n",
     32,
     {"a" + Shade(2), Shade(2)}},
    {"a single-density band takes two dots a column",
     "a\x1b*\x00\x06\x00"s + std::string(6, '\xff') + "b\n",
     32,
     {"a" + Shade(1) + "b"}},
    {"fed stripes stay an image, the stripe the text follows goes into its line",
     "\x1b"
     "3\x00"s +
         Band(24) + "\n" + Band(24) + "\n" + Band(12) + "x\n",
     32,
     {"+" + std::string(30, '-') + "+", "| bit image 24 x 48 dots       |",
      "+" + std::string(30, '-') + "+", Shade(1) + "x"}},
    {"a band too wide for the rest of the line starts the next",
     std::string(30, 'x') + Band(36) + "\n",
     32,
     {std::string(30, 'x'), Shade(3)}},
    // 48 columns of Font A are 64 of Font B on 80 mm paper.
    {"Font B fits four characters in the room of three",
     "\x1bM\x01" + std::string(70, 'b') + "\n\x1b!\x00"s + std::string(50, 'a') + "\n"s,
     48,
     {std::string(64, 'b'), std::string(6, 'b'), std::string(48, 'a'), std::string(2, 'a')}},
    {"Font B by ESC !",
     "\x1b!\x01" + std::string(43, 'b') + "\n"s,
     32,
     {std::string(42, 'b'), "b"}},
    {"Kanji mode in Shift-JIS",
     "\x1c&\x93\xfa\x96\x7b"
     "A\x1c.\xe9\n"s,
     32,
     {"\xe6\x97\xa5\xe6\x9c\xac"
      "A\xce\x98"}},
    {"Kanji mode in JIS after FS C 0",
     "\x1c"
     "C\x00\x1c&\x46\x7c\x4b\x5c\n"s,
     32,
     {"\xe6\x97\xa5\xe6\x9c\xac"}},
    {"Kanji mode in GB18030",
     "\x1c&\xd6\xd0\xce\xc4\x81\x30\x81\x30\n"s,
     32,
     {"\xe4\xb8\xad\xe6\x96\x87\xc2\x80"},
     {},
     true,
     KanjiEncoding::Gb18030},
    {"Kanji mode in Big5",
     "\x1c&\xa4\xa4\xa4\xe5\n"s,
     32,
     {"\xe4\xb8\xad\xe6\x96\x87"},
     {},
     true,
     KanjiEncoding::Big5},
    {"double-byte characters take two columns",
     "\x1c&\x93\xfa\x93\xfa\x93\xfa\n"s,
     4,
     {"\xe6\x97\xa5\xe6\x97\xa5", "\xe6\x97\xa5"}},
    {"QR code box",
     "\x1d(k\x03\x00\x31\x43\x06\x1d(k\x03\x00\x31\x45\x31"
     "\x1d(k\x0c\x00\x31\x50\x30https://x\x1d(k\x03\x00\x31\x51\x30"s,
     42,
     {"+" + std::string(40, '-') + "+", "| QR code, 6-dot modules, error          |",
      "| correction M                           |", "| https://x                              |",
      "+" + std::string(40, '-') + "+"}},
    {"unknown bytes in hex", "\x1b~A\x07\n"s, 32, {"<1B 7E>A<07>"}, {"8888888.8888"}},
    {"drawer pulse note",
     "\x1bp\x00\x19\xfa"s,
     42,
     {"[ cash drawer pulse on pin 2: on 50 ms, ]", "              [ off 500 ms ]"}},
    // The client left out t1 and t2: the printer took them from the bytes after.
    {"drawer pulse without its times",
     "\x1bp\x00\n\x1b@Hi\n"s,
     42,
     {"[ cash drawer pulse on pin 2: on 20 ms, ]", "              [ off 54 ms ]", "@Hi"}},
    // ESC $ and ESC \\ count in dots, 12 to a column of Font A.
    {"right-aligned prices at absolute positions",
     "Tea\x1b$\xc0\x00"
     "1.50\nCake\x1b$\xb4\x00"
     "12.00\n"s,
     20,
     {"Tea             1.50", "Cake           12.00"}},
    {"relative positions forward and back",
     "ab\x1b\\\x24\x00"
     "cd\x1b\\\xf4\xff"
     "X\n"s,
     20,
     {"ab   cX"}},
    {"a position past the line is ignored",
     "ab\x1b$\xf0\x00"
     "c\x1b\\\x00\x80"
     "d\n"s,
     20,
     {"abcd"}},
    {"unknown counted functions are noted, known ones pass quietly",
     "\x1c(A\x02\x00\x30\x01"
     "A0\n\x1c(z\x03\x00\x41\x42\x43"
     "\x1b(q\x00\x00\x1d(E\x03\x00\x01\x49\x4e"
     "B1\n"s,
     20,
     {"A0", "[ unknown command ]", " [ FS ( z passed ]", " [ over (8 bytes) ]",
      "[ unknown command ]", " [ ESC ( q passed ]", " [ over (5 bytes) ]", "B1"},
     {},
     false},
    {"status requests print nothing", "\x10\x04\x01\x1dr\x01ok\n"s, 32, {"ok"}},
    {"cut-off command at the end",
     "a\x1dv0\x00\x10"s,
     32,
     {"a<cut off: 1D 76 30 00 10>"},
     {},
     false},
};

}  // namespace mox::escpos::test
