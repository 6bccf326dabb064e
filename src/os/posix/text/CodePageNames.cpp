#include "os/posix/text/CodePageNames.h"

#include <langinfo.h>
#include <locale.h>
#include <strings.h>

#include <string_view>

#include "os/Platform.h"

namespace mox::platform::posix {

namespace {

struct NamedCodePage {
    std::uint32_t codePage;
    CodePage page;
};

// Characters glibc maps otherwise than Windows: the JIS variants in 932 that Windows lacks (the
// wave dash among them), the box drawings that 950 holds twice (Windows writes the F9 codes),
// 864's ASCII percent sign, 1255's holam haser for vav, the older editions of ISO 8859-7 and
// 8859-8, and KOI8-U as Windows extends it with the Belarusian short U.
constexpr Remapping Cp864Remappings[] = {{u'%', u'%', "%"}};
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
constexpr Remapping Cp21866Remappings[] = {
    {0x040E, 0x040E, "\xBE"},
    {0x045E, 0x045E, "\xAE"},
    {0x255D, 0x255D, nullptr},
    {0x256C, 0x256C, nullptr},
};
constexpr Remapping Cp28597Remappings[] = {
    {0x02BC, 0x02BC, "\xA2"}, {0x02BD, 0x02BD, "\xA1"},  {0x037A, 0x037A, nullptr},
    {0x2018, 0x2019, "'"},    {0x20AC, 0x20AC, nullptr}, {0x20AF, 0x20AF, nullptr},
};
constexpr Remapping Cp28598Remappings[] = {
    {0x00AF, 0x00AF, nullptr},
    {0x200E, 0x200F, nullptr},
    {0x203E, 0x203E, "\xAF"},
};

// Windows reads 0xBD and 0xC6 as the ohm and increment signs and 0xF0 as the Apple logo in the
// private use area, where glibc has the Greek letters and a private code of its own.
constexpr Remapping Cp10000Remappings[] = {
    {0x0394, 0x0394, nullptr}, {0x03A9, 0x03A9, nullptr}, {0x2126, 0x2126, "\xBD"},
    {0x2206, 0x2206, "\xC6"},  {0xE01E, 0xE01E, nullptr}, {0xF8FF, 0xF8FF, "\xF0"},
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
      .remappings = Cp864Remappings,
      .asciiAsIs = false}},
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
    {10000, {.charset = "MACINTOSH", .singleByte = true, .remappings = Cp10000Remappings}},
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

struct MacCodePageOfLanguage {
    // The start of a locale name: a language, or a language and its region or script.
    std::string_view locale;
    std::uint32_t codePage;
};

// Windows' default Mac code page where it is not 10000 (Western), the more particular names
// first. glibc writes Serbian in Latin letters as sr_RS@latin.
constexpr MacCodePageOfLanguage MacCodePages[] = {
    {"ja", 10001}, {"zh_TW", 10002}, {"zh_HK", 10002}, {"zh_MO", 10002}, {"zh", 10008},
    {"ko", 10003}, {"ar", 10004},    {"fa", 10004},    {"ur", 10004},    {"he", 10005},
    {"el", 10006}, {"uk", 10017},    {"ru", 10007},    {"bg", 10007},    {"be", 10007},
    {"mk", 10007}, {"ky", 10007},    {"mn", 10007},    {"tt", 10007},    {"th", 10021},
    {"is", 10079}, {"tr", 10081},    {"az", 10081},    {"hr", 10082},    {"bs", 10082},
    {"cs", 10029}, {"pl", 10029},    {"hu", 10029},    {"sk", 10029},    {"sl", 10029},
    {"ro", 10029}, {"et", 10029},    {"lv", 10029},    {"lt", 10029},    {"sq", 10029},
    {"uz", 10029},
};
constexpr std::uint32_t WesternMacCodePage = 10000;
constexpr std::uint32_t SerbianLatinMacCodePage = 10029;
constexpr std::uint32_t SerbianCyrillicMacCodePage = 10007;

locale_t ThreadLocale() noexcept {
    return uselocale(static_cast<locale_t>(nullptr));
}

// nl_langinfo_l is not defined for the global locale object.
const char* ThreadLocaleItem(nl_item item) noexcept {
    const locale_t current = ThreadLocale();
    return current == LC_GLOBAL_LOCALE ? nl_langinfo(item) : nl_langinfo_l(item, current);
}

const char* ThreadLocaleCharset() noexcept {
    return ThreadLocaleItem(CODESET);
}

bool StartsWithName(std::string_view locale, std::string_view name) noexcept {
    if (!locale.starts_with(name)) return false;
    // "zh" stands for "zh_CN" but not for a language "zha".
    return locale.size() == name.size() ||
           std::string_view("_.@").find(locale[name.size()]) != std::string_view::npos;
}

std::uint32_t MacCodePageOfThreadLocale() noexcept {
    const std::string_view locale = ThreadLocaleItem(NL_LOCALE_NAME(LC_CTYPE));
    if (StartsWithName(locale, "sr")) {
        return locale.find("@latin") != std::string_view::npos ? SerbianLatinMacCodePage
                                                               : SerbianCyrillicMacCodePage;
    }
    for (const MacCodePageOfLanguage& language : MacCodePages) {
        if (StartsWithName(locale, language.locale)) return language.codePage;
    }
    return WesternMacCodePage;
}

}  // namespace

std::optional<CodePage> FindCodePage(std::uint32_t codePage) noexcept {
    if (codePage == CpAcp || codePage == CpOemCp || codePage == CpThreadAcp) {
        const char* charset = ThreadLocaleCharset();
        return CodePage{
            .charset = charset,
            .asciiAsIs = IsUtf8Charset(charset) || strcasecmp(charset, "ANSI_X3.4-1968") == 0};
    }
    if (codePage == CpMacCp) codePage = MacCodePageOfThreadLocale();
    for (const NamedCodePage& named : CodePages) {
        if (named.codePage == codePage) return named.page;
    }
    return std::nullopt;
}

std::optional<std::string_view> WindowsMappingOf(const CodePage& page, char16_t unit) noexcept {
    for (const Remapping& remapping : page.remappings) {
        if (unit >= remapping.first && unit <= remapping.last) {
            return remapping.bytes != nullptr ? std::string_view(remapping.bytes)
                                              : std::string_view();
        }
    }
    if (unit >= 0x80 && unit <= 0x9F) {
        const std::size_t at = page.passedControls.find(static_cast<char>(unit));
        if (at != std::string_view::npos) return page.passedControls.substr(at, 1);
    }
    return std::nullopt;
}

bool IsUtf8Charset(const char* charset) noexcept {
    return strcasecmp(charset, "UTF-8") == 0 || strcasecmp(charset, "UTF8") == 0;
}

}  // namespace mox::platform::posix
