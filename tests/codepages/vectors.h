#pragma once
// UTF-16 texts and the bytes that Windows' WideCharToMultiByte makes of them with flags 0 and no
// default character, and the reverse, bytes and what MultiByteToWideChar reads: tables held
// against the real conversion under Wine and against the POSIX backend on Linux. Each page has a
// text of characters particular to it and one it lacks, which becomes '?'. Rows with posixBytes
// name what the POSIX backend still does otherwise.

#include <cstdint>
#include <ostream>
#include <string_view>

namespace mox::test {

struct CodePageVector {
    std::uint32_t codePage;
    const char16_t* text;
    // What Windows writes, without the terminator; null for a page Windows does not have.
    const char* windowsBytes;
    // Only where the POSIX backend writes otherwise: its bytes.
    const char* posixBytes = nullptr;
};

// Names the row in test output instead of dumping its bytes.
inline void PrintTo(const CodePageVector& row, std::ostream* out) {
    *out << "code page " << row.codePage;
}

inline constexpr CodePageVector CodePageVectors[] = {
    // OEM pages.
    {437, u"\u00E9\u00C7\u2591\u03B1\u00BD\u4E2D", "\x82\x80\xB0\xE0\xAB?"},
    {737, u"\u0391\u03C9\u03AC\u2591\u4E2D", "\x80\xE0\xE1\xB0?"},
    {775, u"\u0104\u017E\u201E\u4E2D", "\xB5\xD8\xF7?"},
    {850, u"\u00E9\u00D8\u00DF\u00A4\u00FD\u4E2D", "\x82\x9D\xE1\xCF\xEC?"},
    {852, u"\u0105\u0142\u0151\u010C\u02C7\u4E2D", "\xA5\x88\x8B\xAC\xF3?"},
    {855, u"\u0452\u0416\u044F\u2580\u4E2D", "\x80\xEA\xDE\xDF?"},
    {857, u"\u011F\u0130\u015F\u0131\u4E2D", "\xA7\x98\x9F\x8D?"},
    {858, u"\u20AC\u00E9\u00D8\u4E2D", "\xD5\x82\x9D?"},
    {860, u"\u00E3\u00F5\u00C3\u00D5\u4E2D", "\x84\x94\x8E\x99?"},
    {861, u"\u00D0\u00F0\u00DE\u00FE\u4E2D", "\x8B\x8C\x8D\x95?"},
    {862, u"\u05D0\u05EA\u20A7\u4E2D", "\x80\x9A\x9E?"},
    {863, u"\u00C0\u00B6\u2017\u00C8\u4E2D", "\x8E\x86\x8D\x91?"},
    // Windows' 864 keeps the ASCII percent sign where glibc has the Arabic one.
    {864, u"\u0660\u0669%\uFEFB\u4E2D", "\xB0\xB9%\x9D?"},
    {865, u"\u00F8\u00D8\u00A4\u4E2D", "\x9B\x9D\xAF?"},
    {866, u"\u0410\u044F\u0401\u2116\u4E2D", "\x80\xEF\xF0\xFC?"},
    {869, u"\u0386\u03A9\u03C9\u0390\u4E2D", "\x86\xD5\xFA\xA1?"},
    // ANSI and DBCS pages.
    {874, u"\u0E01\u0E59\u20AC\u2026\u4E2D", "\xA1\xF9\x80\x85?"},
    {932, u"\u3042\u30A2\u6F22\uFF71\u0E01", "\x82\xA0\x83\x41\x8A\xBF\xB1?"},
    {936, u"\u4E2D\u6587\u20AC\uD55C", "\xD6\xD0\xCE\xC4\x80?"},
    {949, u"\uD55C\uAE00\u20AC\u0E01", "\xC7\xD1\xB1\xDB\xA2\xE6?"},
    // Windows writes the box drawings that 950 holds twice with their F9 codes.
    {950, u"\u4E2D\u6587\u20AC\u2550\u256A\u0E01", "\xA4\xA4\xA4\xE5\xA3\xE1\xF9\xF9\xF9\xEA?"},
    {1250, u"\u0105\u0142\u0151\u010C\u4E2D", "\xB9\xB3\xF5\xC8?"},
    {1251, u"\u0416\u044F\u0401\u045B\u4E2D", "\xC6\xFF\xA8\x9E?"},
    {1252, u"\u00E9\u20AC\u00DF\u201C\u201D\u0178\u4E2D", "\xE9\x80\xDF\x93\x94\x9F?"},
    {1253, u"\u03A9\u03AC\u0390\u4E2D", "\xD9\xDC\xC0?"},
    {1254, u"\u011F\u0130\u015F\u4E2D", "\xF0\xDD\xFE?"},
    {1255, u"\u05D0\u05EA\u20AA\u05B0\u4E2D", "\xE0\xFA\xA4\xC0?"},
    {1256, u"\u0639\u067E\u06AF\u4E2D", "\xDA\x81\x90?"},
    {1257, u"\u0105\u0113\u017E\u4E2D", "\xE0\xE7\xFE?"},
    {1258, u"\u0103\u0111\u20AB\u0300\u4E2D", "\xE3\xF0\xFE\xCC?"},
    {20127, u"A~\u4E2D", "A~?"},
    {20866, u"\u0416\u044F\u0451\u2550\u4E2D", "\xF6\xD1\xA3\xA0?"},
    // Windows' KOI8-U has the Belarusian short U where glibc's has box drawings.
    {21866, u"\u0457\u0454\u0491\u040E\u4E2D", "\xA7\xA4\xAD\xBE?"},
    // ISO 8859 pages, 28597 and 28598 in their older editions.
    {28591, u"\u00E9\u00FF\u0080\u4E2D", "\xE9\xFF\x80?"},
    {28592, u"\u0105\u0142\u0151\u4E2D", "\xB1\xB3\xF5?"},
    {28593, u"\u0125\u016D\u011F\u4E2D", "\xB6\xFD\xBB?"},
    {28594, u"\u0101\u0137\u0167\u4E2D", "\xE0\xF3\xBC?"},
    {28595, u"\u0416\u044F\u2116\u4E2D", "\xB6\xEF\xF0?"},
    {28596, u"\u0639\u060C\u4E2D", "\xD9\xAC?"},
    {28597, u"\u03A9\u03AC\u02BD\u20AC\u4E2D", "\xD9\xDC\xA1??"},
    {28598, u"\u05D0\u05EA\u203E\u00AF\u4E2D", "\xE0\xFA\xAF??"},
    {28599, u"\u011F\u0130\u015F\u4E2D", "\xF0\xDD\xFE?"},
    {28600, u"\u0138\u014B\u4E2D", nullptr, "\xFF\xBF?"},
    {28601, u"\u0E01\u0E59\u4E2D", nullptr, "\xA1\xF9?"},
    {28603, u"\u0105\u0113\u017E\u2019\u4E2D", "\xE0\xE7\xFE\xFF?"},
    {28604, u"\u1E02\u0175\u4E2D", nullptr, "\xA1\xF0?"},
    {28605, u"\u20AC\u0160\u0153\u4E2D", "\xA4\xA6\xBD?"},
    {28606, u"\u0218\u021B\u4E2D", nullptr, "\xAA\xFE?"},
    // Windows' Mac Roman has the ohm and increment signs and the Apple logo where glibc's has
    // the Greek letters and a private code; CP_MACCP is the Mac page of the locale, 10000 for
    // Western ones.
    {10000, u"\u00E9\u00C4\u2126\u2206\uF8FF\u20AC\u4E2D", "\x8E\x80\xBD\xC6\xF0\xDB?"},
    {10000, u"\u03A9\u0394\uE01E", "???"},
    {2, u"\u00E9\u2126\u20AC\u4E2D", "\x8E\xBD\xDB?"},
    // GB18030 holds every character; UTF-8 too, an unpaired surrogate becoming U+FFFD.
    {54936, u"\u4E2D\u00E9\u20AC\U0001F600", "\xD6\xD0\xA8\xA6\xA2\xE3\x94\x39\xFC\x36"},
    {65001, u"\xDC00\u00E9\u20AC\U0001F600\xD800",
     "\xEF\xBF\xBD\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD"},

    // UTF-7 as Windows writes it: its own set of direct characters, every base64 run closed with
    // '-', surrogates encoded as they come.
    {65000, u"Hi \u00E9+\u00E9\u00E9!x.", "Hi +AOk-+-+AOkA6QAh-x."},
    {65000, u"\U0001F600\xD800~\\", "+2D3eANgAAH4AXA-"},

    // A pair the page lacks gives a '?' for each unit, as does an unpaired surrogate.
    {1252, u"x\U0001F600y\xD800z\xDC00", "x??y?z?"},
    // Tag characters (U+E0000 to U+E007F, as in flag sequences) too, which glibc drops.
    {1252, u"A\U000E0041B\U000E007F", "A??B??"},
    {437, u"\U000E0001x", "??x"},
    {936, u"A\U000E0041B", "A??B"},
    {65001, u"A\U000E0041B",
     "A\xF3\xA0\x81\x81"
     "B"},
    // C1 controls at codes the page leaves free go through as themselves.
    {1252, u"\u0081\u008D\u009D", "\x81\x8D\x9D"},
    {874, u"\u0081\u009F", "\x81\x9F"},
    // What glibc maps and Windows does not: JIS variants (the wave dash), decompositions into a
    // letter and a mark, the tone marks read as accents, the additions of later ISO editions.
    {932, u"\u301C\u2212\u2016", "???"},
    {1255, u"\uFB2A\uFB4B", "??"},
    {1258, u"\u1EA0\u00C3\u0340", "???"},
    {21866, u"\u255D\u256C", "??"},
    {28597, u"\u037A\u20AF", "??"},
    {28598, u"\u200E\u200F", "??"},

    // Windows' best fit: a look-alike for a character the page lacks, of one byte or, in the
    // double-byte pages, of two.
    {1252, u"\u0142\u0100", "lA"},
    {437, u"\u2019\u201C\u2013", "'\"-"},
    {20127, u"\u00E9\u00FC", "eu"},
    {932, u"\u00E9\u00A2", "e\x81\x91"},
    {936, u"\u00A2", "\xA1\xE9"},
    {950, u"\u00A5", "\xA2\x44"},
    // Windows' codes for the private use area, which glibc leaves out: the user-defined
    // characters of the double-byte pages, and the bytes a page leaves undefined, which Windows
    // reads as private-use characters and writes back.
    {936, u"\uE000", "\xAA\xA1"},
    {857, u"\xF8BB\xF8BD", "\xD5\xF2"},
    {864, u"\xF8BE\xF8C0", "\xA6\xFF"},
    {874, u"\xF8C1\xF8C8", "\xDB\xFF"},
    {932, u"\xF8F0\xF8F3", "\xA0\xFF"},
    {936, u"\xE000\xE4C6\xE765", "\xAA\xA1\xA1\x40\xA7\xA0"},
    {949, u"\xE000\xE05E", "\xC9\xA1\xFE\xA1"},
    {950, u"\xEEB8\xE000\xE310", "\x81\x40\xFA\x40\xFE\xFE"},
    {1253, u"\xF8F9\xF8FB", "\xAA\xFF"},
    {1255, u"\xF88D\xF896", "\xD9\xFF"},
    {1257, u"\xF8FC\xF8FD", "\xA1\xA5"},
    {28593, u"\xF7F5\xF7FB", "\xA5\xF0"},
    {28596, u"\xF7C8\xF7F4", "\xA1\xFF"},
    {28597, u"\xF7C2\xF7C7", "\xA4\xFF"},
    {28598, u"\xF79C\xF7C1", "\xA1\xFF"},
};

// Bytes and the UTF-16 text Windows' MultiByteToWideChar reads from them with flags 0; exact when
// MB_ERR_INVALID_CHARS reads the same, else it fails with ERROR_NO_UNICODE_TRANSLATION. Every
// single-byte page has its bytes above 0x7F that are C1 controls, undefined or read otherwise
// than glibc reads them (0x80 and 0xFF where there are none); the double-byte pages have pairs
// with an invalid or missing trail byte, pairs their table lacks (Windows' default character,
// for the two bytes together), undefined single bytes and user-defined characters.
struct ReadingVector {
    std::uint32_t codePage;
    std::string_view bytes;
    std::u16string_view text;
    bool exact;
};

inline void PrintTo(const ReadingVector& row, std::ostream* out) {
    *out << "code page " << row.codePage;
}

inline constexpr ReadingVector ReadingVectors[] = {
    {437, {"\x80\xFF", 2}, {u"\x00C7\x00A0", 2}, true},
    {737, {"\x80\xFF", 2}, {u"\x0391\x00A0", 2}, true},
    {775, {"\x80\xFF", 2}, {u"\x0106\x00A0", 2}, true},
    {850, {"\x80\xFF", 2}, {u"\x00C7\x00A0", 2}, true},
    {852, {"\x80\xFF", 2}, {u"\x00C7\x00A0", 2}, true},
    {855, {"\x80\xFF", 2}, {u"\x0452\x00A0", 2}, true},
    {857, {"\xD5\xE7\xF2", 3}, {u"\xF8BB\xF8BC\xF8BD", 3}, false},
    {860, {"\x80\xFF", 2}, {u"\x00C7\x00A0", 2}, true},
    {861, {"\x80\xFF", 2}, {u"\x00C7\x00A0", 2}, true},
    {862, {"\x80\xFF", 2}, {u"\x05D0\x00A0", 2}, true},
    {863, {"\x80\xFF", 2}, {u"\x00C7\x00A0", 2}, true},
    {864, {"\x9B\x9C\x9F", 3}, {u"\x009B\x009C\x009F", 3}, true},
    {864, {"\xA6\xA7\xFF", 3}, {u"\xF8BE\xF8BF\xF8C0", 3}, false},
    {865, {"\x80\xFF", 2}, {u"\x00C7\x00A0", 2}, true},
    {866, {"\x80\xFF", 2}, {u"\x0410\x00A0", 2}, true},
    {869,
     {"\x80\x81\x82\x83\x84\x85\x87\x93\x94", 9},
     {u"\x0080\x0081\x0082\x0083\x0084\x0085\x0087\x0093\x0094", 9},
     true},
    {874,
     {"\x81\x82\x83\x84\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F\x90\x98\x99\x9A\x9B\x9C\x9D\x9E"
      "\x9F",
      23},
     {u"\x0081\x0082\x0083\x0084\x0086\x0087\x0088\x0089\x008A\x008B\x008C\x008D\x008E\x008F\x0090"
      u"\x0098\x0099\x009A\x009B\x009C\x009D\x009E\x009F",
      23},
     true},
    {874,
     {"\xDB\xDC\xDD\xDE\xFC\xFD\xFE\xFF", 8},
     {u"\xF8C1\xF8C2\xF8C3\xF8C4\xF8C5\xF8C6\xF8C7\xF8C8", 8},
     false},
    {1250, {"\x81\x83\x88\x90\x98", 5}, {u"\x0081\x0083\x0088\x0090\x0098", 5}, true},
    {1251, {"\x98", 1}, {u"\x0098", 1}, true},
    {1252, {"\x81\x8D\x8F\x90\x9D", 5}, {u"\x0081\x008D\x008F\x0090\x009D", 5}, true},
    {1253,
     {"\x81\x88\x8A\x8C\x8D\x8E\x8F\x90\x98\x9A\x9C\x9D\x9E\x9F", 14},
     {u"\x0081\x0088\x008A\x008C\x008D\x008E\x008F\x0090\x0098\x009A\x009C\x009D\x009E\x009F", 14},
     true},
    {1253, {"\xAA\xD2\xFF", 3}, {u"\xF8F9\xF8FA\xF8FB", 3}, false},
    {1254,
     {"\x81\x8D\x8E\x8F\x90\x9D\x9E", 7},
     {u"\x0081\x008D\x008E\x008F\x0090\x009D\x009E", 7},
     true},
    {1255,
     {"\x81\x8A\x8C\x8D\x8E\x8F\x90\x9A\x9C\x9D\x9E\x9F\xCA", 13},
     {u"\x0081\x008A\x008C\x008D\x008E\x008F\x0090\x009A\x009C\x009D\x009E\x009F\x05BA", 13},
     true},
    {1255,
     {"\xD9\xDA\xDB\xDC\xDD\xDE\xDF\xFB\xFC\xFF", 10},
     {u"\xF88D\xF88E\xF88F\xF890\xF891\xF892\xF893\xF894\xF895\xF896", 10},
     false},
    {1256, {"\x80\xFF", 2}, {u"\x20AC\x06D2", 2}, true},
    {1257,
     {"\x81\x83\x88\x8A\x8C\x90\x98\x9A\x9C\x9F", 10},
     {u"\x0081\x0083\x0088\x008A\x008C\x0090\x0098\x009A\x009C\x009F", 10},
     true},
    {1257, {"\xA1\xA5", 2}, {u"\xF8FC\xF8FD", 2}, false},
    {1258,
     {"\x81\x8A\x8D\x8E\x8F\x90\x9A\x9D\x9E", 9},
     {u"\x0081\x008A\x008D\x008E\x008F\x0090\x009A\x009D\x009E", 9},
     true},
    {10000, {"\xBD\xC6", 2}, {u"\x2126\x2206", 2}, true},
    {10000, {"\xF0", 1}, {u"\xF8FF", 1}, false},
    {20127, {"\x80\xC1\xFF", 3}, {u"\x0000\x0041\x007F", 3}, true},
    {20127, {"\xBF", 1}, {u"\x003F", 1}, false},
    {20866, {"\x80\xFF", 2}, {u"\x2500\x042A", 2}, true},
    {21866, {"\xAE\xBE", 2}, {u"\x045E\x040E", 2}, true},
    {28591,
     {"\x80\x81\x8D\x8F\x90\x9D\x9F", 7},
     {u"\x0080\x0081\x008D\x008F\x0090\x009D\x009F", 7},
     true},
    {28592,
     {"\x80\x81\x8D\x8F\x90\x9D\x9F", 7},
     {u"\x0080\x0081\x008D\x008F\x0090\x009D\x009F", 7},
     true},
    {28593,
     {"\x80\x81\x8D\x8F\x90\x9D\x9F", 7},
     {u"\x0080\x0081\x008D\x008F\x0090\x009D\x009F", 7},
     true},
    {28593,
     {"\xA5\xAE\xBE\xC3\xD0\xE3\xF0", 7},
     {u"\xF7F5\xF7F6\xF7F7\xF7F8\xF7F9\xF7FA\xF7FB", 7},
     false},
    {28594,
     {"\x80\x81\x8D\x8F\x90\x9D\x9F", 7},
     {u"\x0080\x0081\x008D\x008F\x0090\x009D\x009F", 7},
     true},
    {28595,
     {"\x80\x81\x8D\x8F\x90\x9D\x9F", 7},
     {u"\x0080\x0081\x008D\x008F\x0090\x009D\x009F", 7},
     true},
    {28596,
     {"\x80\x81\x8D\x8F\x90\x9D\x9F", 7},
     {u"\x0080\x0081\x008D\x008F\x0090\x009D\x009F", 7},
     true},
    {28596,
     {"\xA1\xA2\xA3\xA5\xA6\xA7\xA8\xA9\xAA\xAB\xAE\xAF\xB0\xB1\xB2\xB3\xB4\xB5\xB6\xB7\xB8\xB9\xBA"
      "\xBC\xBD\xBE\xC0\xDB\xDC\xDD\xDE\xDF\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF",
      45},
     {u"\xF7C8\xF7C9\xF7CA\xF7CB\xF7CC\xF7CD\xF7CE\xF7CF\xF7D0\xF7D1\xF7D2\xF7D3\xF7D4\xF7D5\xF7D6"
      u"\xF7D7\xF7D8\xF7D9\xF7DA\xF7DB\xF7DC\xF7DD\xF7DE\xF7DF\xF7E0\xF7E1\xF7E2\xF7E3\xF7E4\xF7E5"
      u"\xF7E6\xF7E7\xF7E8\xF7E9\xF7EA\xF7EB\xF7EC\xF7ED\xF7EE\xF7EF\xF7F0\xF7F1\xF7F2\xF7F3\xF7F4",
      45},
     false},
    {28597,
     {"\x80\x81\x8D\x8F\x90\x9D\x9F\xA1\xA2", 9},
     {u"\x0080\x0081\x008D\x008F\x0090\x009D\x009F\x02BD\x02BC", 9},
     true},
    {28597, {"\xA4\xA5\xAA\xAE\xD2\xFF", 6}, {u"\xF7C2\xF7C3\xF7C4\xF7C5\xF7C6\xF7C7", 6}, false},
    {28598,
     {"\x80\x81\x8D\x8F\x90\x9D\x9F\xAF", 8},
     {u"\x0080\x0081\x008D\x008F\x0090\x009D\x009F\x203E", 8},
     true},
    {28598,
     {"\xA1\xBF\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD0\xD1\xD2\xD3\xD4"
      "\xD5\xD6\xD7\xD8\xD9\xDA\xDB\xDC\xDD\xDE\xFB\xFC\xFD\xFE\xFF",
      38},
     {u"\xF79C\xF79D\xF79E\xF79F\xF7A0\xF7A1\xF7A2\xF7A3\xF7A4\xF7A5\xF7A6\xF7A7\xF7A8\xF7A9\xF7AA"
      u"\xF7AB\xF7AC\xF7AD\xF7AE\xF7AF\xF7B0\xF7B1\xF7B2\xF7B3\xF7B4\xF7B5\xF7B6\xF7B7\xF7B8\xF7B9"
      u"\xF7BA\xF7BB\xF7BC\xF7BD\xF7BE\xF7BF\xF7C0\xF7C1",
      38},
     false},
    {28599,
     {"\x80\x81\x8D\x8F\x90\x9D\x9F", 7},
     {u"\x0080\x0081\x008D\x008F\x0090\x009D\x009F", 7},
     true},
    {28603,
     {"\x80\x81\x8D\x8F\x90\x9D\x9F", 7},
     {u"\x0080\x0081\x008D\x008F\x0090\x009D\x009F", 7},
     true},
    {28605,
     {"\x80\x81\x8D\x8F\x90\x9D\x9F", 7},
     {u"\x0080\x0081\x008D\x008F\x0090\x009D\x009F", 7},
     true},
    {864, {"\x35\x25", 2}, {u"\x0035\x0025", 2}, true},
    {932, {"\x96\x3B", 2}, {u"\x30FB", 1}, false},
    {932, {"\x81\x20", 2}, {u"\x30FB", 1}, false},
    {932, {"\x81\x7F", 2}, {u"\x30FB", 1}, false},
    {932, {"\x85\x40", 2}, {u"\x30FB", 1}, false},
    {932, {"\x82", 1}, {u"\x30FB", 1}, false},
    {932, {"\x81\x00\x41", 3}, {u"\x30FB\x0000\x0041", 3}, false},
    {932, {"\xA0\xFD\xFE\xFF", 4}, {u"\xF8F0\xF8F1\xF8F2\xF8F3", 4}, false},
    {932, {"\x80", 1}, {u"\x0080", 1}, true},
    {932, {"\xF0\x40", 2}, {u"\xE000", 1}, true},
    {932, {"\x82\xA0\x41", 3}, {u"\x3042\x0041", 2}, true},
    {936, {"\x81\x20", 2}, {u"\x003F", 1}, false},
    {936, {"\xA1\x40", 2}, {u"\xE4C6", 1}, true},
    {936, {"\xAA\xA1\xFE\xFE", 4}, {u"\xE000\xE4C5", 2}, true},
    {936, {"\xFF", 1}, {u"\xF8F5", 1}, false},
    {936, {"\x81", 1}, {u"\x003F", 1}, false},
    {936, {"\xA1\x00\x41", 3}, {u"\x003F\x0000\x0041", 3}, false},
    {936, {"\x80", 1}, {u"\x20AC", 1}, true},
    {936, {"\xD6\xD0", 2}, {u"\x4E2D", 1}, true},
    {949, {"\xA2\xE8\x41", 3}, {u"\x003F\x0041", 2}, false},
    {949, {"\x81\x20", 2}, {u"\x003F", 1}, false},
    {949, {"\xC9\xA1\xFE\xA1", 4}, {u"\xE000\xE05E", 2}, true},
    {949, {"\xFF", 1}, {u"\xF8F7", 1}, false},
    {949, {"\x80", 1}, {u"\x0080", 1}, true},
    {949, {"\x81", 1}, {u"\x003F", 1}, false},
    {949, {"\xB0\xA1", 2}, {u"\xAC00", 1}, true},
    {950, {"\x81\x40\xFA\x40", 4}, {u"\xEEB8\xE000", 2}, true},
    {950, {"\xA1\x20", 2}, {u"\x003F", 1}, false},
    {950, {"\xFF", 1}, {u"\xF8F8", 1}, false},
    {950, {"\x80", 1}, {u"\x0080", 1}, true},
    {950, {"\x81", 1}, {u"\x003F", 1}, false},
    {950, {"\xF9\xF9", 2}, {u"\x2550", 1}, true},
    {950, {"\xA4\x40", 2}, {u"\x4E00", 1}, true},
};

}  // namespace mox::test
