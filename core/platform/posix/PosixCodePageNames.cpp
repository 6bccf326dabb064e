/*
 * Turns a Windows code page number into the iconv character set used for it, with the places where
 * the mapping must differ from iconv's. Fixed pages come from a constant table; the three
 * locale-dependent numbers are answered from the calling thread's locale at each call. A
 * conversion looks its page up first; when writing bytes it then asks for a Windows mapping for
 * each character of one UTF-16 unit, and turns to iconv only if there is none.
 */
#include "core/platform/posix/PosixCodePageNames.h"

#include <langinfo.h>
#include <locale.h>
#include <strings.h>

#include "core/Platform.h"

namespace mox::platform::posix {

namespace {

struct NamedCodePage {
    std::uint32_t codePage;
    // The strings and arrays a page names are constants here, so a copy handed out stays valid. On
    // a single-byte page a remapping must itself be one byte: ConvertCharacter appends it without
    // checking its length.
    CodePage page;
};

// Characters glibc maps otherwise than Windows: the JIS variants in 932 that Windows lacks (the
// wave dash among them), the box drawings that 950 holds twice (Windows writes the F9 codes),
// 864's ASCII percent sign, 1255's holam haser for vav, the older editions of ISO 8859-7 and
// 8859-8, and KOI8-U as Windows extends it with the Belarusian short U.
constexpr Remapping Cp864Remappings[] = {{u'%', u'%', "%"}};
// Null bytes mark a character as missing from the page, so WideCharToMultiByte writes the default
// character: U+301C becomes '?' unless the caller names another.
constexpr Remapping Cp932Remappings[] = {
    {0x2014, 0x2014, nullptr}, {0x2016, 0x2016, nullptr}, {0x203E, 0x203E, nullptr},
    {0x2212, 0x2212, nullptr}, {0x301C, 0x301C, nullptr},
};
constexpr Remapping Cp950Remappings[] = {
    {0x2550, 0x2550, "\xF9\xF9"},
    {0x255E, 0x255E, "\xF9\xE9"},
    {0x2561, 0x2561, "\xF9\xEB"},
    {0x256A, 0x256A, "\xF9\xEA"},
};
constexpr Remapping Cp1255Remappings[] = {{0x05BA, 0x05BA, "\xCA"}};
// The tone marks that glibc reads as their canonical equivalents U+0300 and U+0301.
constexpr Remapping Cp1258Remappings[] = {{0x0340, 0x0341, nullptr}};
// The two letters take bytes AE and BE, which KOI8-U gives to the box drawings U+255D and U+256C.
// Those must be refused, or two characters would share a byte.
constexpr Remapping Cp21866Remappings[] = {
    {0x040E, 0x040E, "\xBE"},
    {0x045E, 0x045E, "\xAE"},
    {0x255D, 0x255D, nullptr},
    {0x256C, 0x256C, nullptr},
};
// A1 and A2 belong to U+02BD and U+02BC here, so the quotation marks U+2018 and U+2019 fall back
// to an ASCII apostrophe.
constexpr Remapping Cp28597Remappings[] = {
    {0x02BC, 0x02BC, "\xA2"}, {0x02BD, 0x02BD, "\xA1"},  {0x037A, 0x037A, nullptr},
    {0x2018, 0x2019, "'"},    {0x20AC, 0x20AC, nullptr}, {0x20AF, 0x20AF, nullptr},
};
// AF is the overline U+203E here, so the macron U+00AF is refused rather than written as the same
// byte.
constexpr Remapping Cp28598Remappings[] = {
    {0x00AF, 0x00AF, nullptr},
    {0x200E, 0x200F, nullptr},
    {0x203E, 0x203E, "\xAF"},
};

// Pages iconv cannot convert fail at iconv_open, so the table may name more than a given
// system has.
constexpr NamedCodePage CodePages[] = {
    {437, {.charset = "CP437", .singleByte = true}},
    {737, {.charset = "CP737", .singleByte = true}},
    {775, {.charset = "CP775", .singleByte = true}},
    {850, {.charset = "CP850", .singleByte = true}},
    {852, {.charset = "CP852", .singleByte = true}},
    {855, {.charset = "CP855", .singleByte = true}},
    {857, {.charset = "CP857", .singleByte = true}},
    {858, {.charset = "CP858", .singleByte = true}},
    {860, {.charset = "CP860", .singleByte = true}},
    {861, {.charset = "CP861", .singleByte = true}},
    {862, {.charset = "CP862", .singleByte = true}},
    {863, {.charset = "CP863", .singleByte = true}},
    {864,
     {.charset = "CP864",
      .singleByte = true,
      .passedControls = "\x9B\x9C\x9F",
      .remappings = Cp864Remappings}},
    {865, {.charset = "CP865", .singleByte = true}},
    {866, {.charset = "CP866", .singleByte = true}},
    {869,
     {.charset = "CP869",
      .singleByte = true,
      .passedControls = "\x80\x81\x82\x83\x84\x85\x87\x93\x94"}},
    {874,
     {.charset = "WINDOWS-874",
      .singleByte = true,
      .passedControls = "\x81\x82\x83\x84\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F\x90\x98\x99"
                        "\x9A\x9B\x9C\x9D\x9E\x9F"}},
    {932, {.charset = "CP932", .passedControls = "\x80", .remappings = Cp932Remappings}},
    {936, {.charset = "CP936"}},
    {949, {.charset = "CP949", .passedControls = "\x80"}},
    {950, {.charset = "CP950", .remappings = Cp950Remappings}},
    {1250, {.charset = "CP1250", .singleByte = true, .passedControls = "\x81\x83\x88\x90\x98"}},
    {1251, {.charset = "CP1251", .singleByte = true, .passedControls = "\x98"}},
    {1252, {.charset = "CP1252", .singleByte = true, .passedControls = "\x81\x8D\x8F\x90\x9D"}},
    {1253,
     {.charset = "CP1253",
      .singleByte = true,
      .passedControls = "\x81\x88\x8A\x8C\x8D\x8E\x8F\x90\x98\x9A\x9C\x9D\x9E\x9F"}},
    {1254,
     {.charset = "CP1254", .singleByte = true, .passedControls = "\x81\x8D\x8E\x8F\x90\x9D\x9E"}},
    {1255,
     {.charset = "CP1255",
      .singleByte = true,
      .passedControls = "\x81\x8A\x8C\x8D\x8E\x8F\x90\x9A\x9C\x9D\x9E\x9F",
      .remappings = Cp1255Remappings}},
    {1256, {.charset = "CP1256", .singleByte = true}},
    {1257,
     {.charset = "CP1257",
      .singleByte = true,
      .passedControls = "\x81\x83\x88\x8A\x8C\x90\x98\x9A\x9C\x9F"}},
    {1258,
     {.charset = "CP1258",
      .singleByte = true,
      .passedControls = "\x81\x8A\x8D\x8E\x8F\x90\x9A\x9D\x9E",
      .remappings = Cp1258Remappings}},
    {20127, {.charset = "ANSI_X3.4-1968", .singleByte = true}},
    {20866, {.charset = "KOI8-R", .singleByte = true}},
    {21866, {.charset = "KOI8-U", .singleByte = true, .remappings = Cp21866Remappings}},
    {28591, {.charset = "ISO-8859-1", .singleByte = true}},
    {28592, {.charset = "ISO-8859-2", .singleByte = true}},
    {28593, {.charset = "ISO-8859-3", .singleByte = true}},
    {28594, {.charset = "ISO-8859-4", .singleByte = true}},
    {28595, {.charset = "ISO-8859-5", .singleByte = true}},
    {28596, {.charset = "ISO-8859-6", .singleByte = true}},
    {28597, {.charset = "ISO-8859-7", .singleByte = true, .remappings = Cp28597Remappings}},
    {28598, {.charset = "ISO-8859-8", .singleByte = true, .remappings = Cp28598Remappings}},
    {28599, {.charset = "ISO-8859-9", .singleByte = true}},
    {28600, {.charset = "ISO-8859-10", .singleByte = true}},
    {28601, {.charset = "ISO-8859-11", .singleByte = true}},
    {28603, {.charset = "ISO-8859-13", .singleByte = true}},
    {28604, {.charset = "ISO-8859-14", .singleByte = true}},
    {28605, {.charset = "ISO-8859-15", .singleByte = true}},
    {28606, {.charset = "ISO-8859-16", .singleByte = true}},
    {54936, {.charset = "GB18030"}},
    {CpUtf8, {.charset = "UTF-8"}},
};

const char* ThreadLocaleCharset() noexcept {
    // A null argument only queries: the thread's locale stays as it was.
    const locale_t current = uselocale(static_cast<locale_t>(nullptr));
    // nl_langinfo_l is not defined for the global locale object.
    return current == LC_GLOBAL_LOCALE ? nl_langinfo(CODESET) : nl_langinfo_l(CODESET, current);
}

}  // namespace

std::optional<CodePage> FindCodePage(std::uint32_t codePage) noexcept {
    if (codePage == CpAcp || codePage == CpOemCp || codePage == CpThreadAcp) {
        // Only the charset is filled in, so the table's remappings and passed controls do not
        // apply, even if the locale's charset is also listed there.
        return CodePage{.charset = ThreadLocaleCharset()};
    }
    for (const NamedCodePage& named : CodePages) {
        if (named.codePage == codePage) return named.page;
    }
    // Both conversions report this as ErrorInvalidParameter; 65000 (UTF-7), for one, ends here.
    return std::nullopt;
}

// The answer has three forms: bytes to write as they are, an empty view for a character Windows
// lacks in this page, and nullopt to leave the choice to iconv. Callers must keep the last two
// apart.
std::optional<std::string_view> WindowsMappingOf(const CodePage& page, char16_t unit) noexcept {
    for (const Remapping& remapping : page.remappings) {
        // Both ends are included, and the first range that holds the unit wins: on 28597, U+2019
        // lies in 2018 to 2019 and gives an apostrophe.
        if (unit >= remapping.first && unit <= remapping.last) {
            return remapping.bytes != nullptr ? std::string_view(remapping.bytes)
                                              : std::string_view();
        }
    }
    // Control characters that the page passes through as the byte of the same value: on 1252,
    // U+0081 gives 81, while U+0080 is not listed and goes to iconv. The range test must precede
    // the cast, which keeps only the low 8 bits: U+4E81 would otherwise be found as 81.
    if (unit >= 0x80 && unit <= 0x9F) {
        const std::size_t at = page.passedControls.find(static_cast<char>(unit));
        if (at != std::string_view::npos) return page.passedControls.substr(at, 1);
    }
    return std::nullopt;
}

// Goes by name, not number, so that a UTF-8 locale behind CP_ACP is treated like 65001. Both
// spellings count, in either case; charset must not be null.
bool IsUtf8Charset(const char* charset) noexcept {
    return strcasecmp(charset, "UTF-8") == 0 || strcasecmp(charset, "UTF8") == 0;
}

}  // namespace mox::platform::posix
