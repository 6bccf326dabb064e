#pragma once
// UTF-16 texts and the bytes that Windows' WideCharToMultiByte makes of them with flags 0 and no
// default character: one table, held against the real conversion under Wine and against the
// POSIX backend on Linux. Each page has a text of characters particular to it and one it lacks,
// which becomes '?'. Rows with posixBytes name what the POSIX backend still does otherwise.

#include <cstdint>
#include <ostream>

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

    // Windows' best fit: a look-alike for a character the page lacks, which the POSIX backend
    // does not have (it writes '?').
    {1252, u"\u0142\u0100", "lA", "??"},
    {437, u"\u2019\u201C\u2013", "'\"-", "???"},
    {20127, u"\u00E9\u00FC", "eu", "??"},
    {932, u"\u00E9", "e", "?"},
    // Windows' codes for the private use area, which glibc leaves out.
    {936, u"\uE000", "\xAA\xA1", "?"},
};

}  // namespace mox::test
