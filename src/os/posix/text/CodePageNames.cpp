#include "os/posix/text/CodePageNames.h"

#include <langinfo.h>
#include <locale.h>
#include <strings.h>

#include <algorithm>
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

// Read off Windows' own conversion: the bytes and pairs that iconv reads as nothing while Windows
// reads them as private-use characters. In the double-byte pages most are the user-defined
// characters; a page's undefined single bytes are among them.
constexpr PrivateRange Cp857PrivateUse[] = {
    {0xD5, 0xD5, 0xF8BB},
    {0xE7, 0xE7, 0xF8BC},
    {0xF2, 0xF2, 0xF8BD},
};
constexpr PrivateRange Cp864PrivateUse[] = {
    {0xA6, 0xA7, 0xF8BE},
    {0xFF, 0xFF, 0xF8C0},
};
constexpr PrivateRange Cp874PrivateUse[] = {
    {0xDB, 0xDE, 0xF8C1},
    {0xFC, 0xFF, 0xF8C5},
};
constexpr PrivateRange Cp932PrivateUse[] = {
    {0x00A0, 0x00A0, 0xF8F0},
    {0x00FD, 0x00FF, 0xF8F1},
};
constexpr PrivateRange Cp936PrivateUse[] = {
    {0x00FF, 0x00FF, 0xF8F5}, {0xA140, 0xA17E, 0xE4C6}, {0xA180, 0xA1A0, 0xE505},
    {0xA240, 0xA27E, 0xE526}, {0xA280, 0xA2A0, 0xE565}, {0xA2AB, 0xA2B0, 0xE766},
    {0xA2E3, 0xA2E4, 0xE76C}, {0xA2EF, 0xA2F0, 0xE76E}, {0xA2FD, 0xA2FE, 0xE770},
    {0xA340, 0xA37E, 0xE586}, {0xA380, 0xA3A0, 0xE5C5}, {0xA440, 0xA47E, 0xE5E6},
    {0xA480, 0xA4A0, 0xE625}, {0xA4F4, 0xA4FE, 0xE772}, {0xA540, 0xA57E, 0xE646},
    {0xA580, 0xA5A0, 0xE685}, {0xA5F7, 0xA5FE, 0xE77D}, {0xA640, 0xA67E, 0xE6A6},
    {0xA680, 0xA6A0, 0xE6E5}, {0xA6B9, 0xA6C0, 0xE785}, {0xA6D9, 0xA6DF, 0xE78D},
    {0xA6EC, 0xA6ED, 0xE794}, {0xA6F3, 0xA6F3, 0xE796}, {0xA6F6, 0xA6FE, 0xE797},
    {0xA740, 0xA77E, 0xE706}, {0xA780, 0xA7A0, 0xE745}, {0xA7C2, 0xA7D0, 0xE7A0},
    {0xA7F2, 0xA7FE, 0xE7AF}, {0xA896, 0xA8A0, 0xE7BC}, {0xA8BC, 0xA8BC, 0xE7C7},
    {0xA8BF, 0xA8BF, 0xE7C8}, {0xA8C1, 0xA8C4, 0xE7C9}, {0xA8EA, 0xA8FE, 0xE7CD},
    {0xA958, 0xA958, 0xE7E2}, {0xA95B, 0xA95B, 0xE7E3}, {0xA95D, 0xA95F, 0xE7E4},
    {0xA989, 0xA995, 0xE7E7}, {0xA997, 0xA9A3, 0xE7F4}, {0xA9F0, 0xA9FE, 0xE801},
    {0xAAA1, 0xAAFE, 0xE000}, {0xABA1, 0xABFE, 0xE05E}, {0xACA1, 0xACFE, 0xE0BC},
    {0xADA1, 0xADFE, 0xE11A}, {0xAEA1, 0xAEFE, 0xE178}, {0xAFA1, 0xAFFE, 0xE1D6},
    {0xD7FA, 0xD7FE, 0xE810}, {0xF8A1, 0xF8FE, 0xE234}, {0xF9A1, 0xF9FE, 0xE292},
    {0xFAA1, 0xFAFE, 0xE2F0}, {0xFBA1, 0xFBFE, 0xE34E}, {0xFCA1, 0xFCFE, 0xE3AC},
    {0xFDA1, 0xFDFE, 0xE40A}, {0xFE50, 0xFE7E, 0xE815}, {0xFE80, 0xFEA0, 0xE844},
    {0xFEA1, 0xFEFE, 0xE468},
};
constexpr PrivateRange Cp949PrivateUse[] = {
    {0x00FF, 0x00FF, 0xF8F7},
    {0xC9A1, 0xC9FE, 0xE000},
    {0xFEA1, 0xFEFE, 0xE05E},
};
constexpr PrivateRange Cp950PrivateUse[] = {
    {0x00FF, 0x00FF, 0xF8F8}, {0x8140, 0x817E, 0xEEB8}, {0x81A1, 0x81FE, 0xEEF7},
    {0x8240, 0x827E, 0xEF55}, {0x82A1, 0x82FE, 0xEF94}, {0x8340, 0x837E, 0xEFF2},
    {0x83A1, 0x83FE, 0xF031}, {0x8440, 0x847E, 0xF08F}, {0x84A1, 0x84FE, 0xF0CE},
    {0x8540, 0x857E, 0xF12C}, {0x85A1, 0x85FE, 0xF16B}, {0x8640, 0x867E, 0xF1C9},
    {0x86A1, 0x86FE, 0xF208}, {0x8740, 0x877E, 0xF266}, {0x87A1, 0x87FE, 0xF2A5},
    {0x8840, 0x887E, 0xF303}, {0x88A1, 0x88FE, 0xF342}, {0x8940, 0x897E, 0xF3A0},
    {0x89A1, 0x89FE, 0xF3DF}, {0x8A40, 0x8A7E, 0xF43D}, {0x8AA1, 0x8AFE, 0xF47C},
    {0x8B40, 0x8B7E, 0xF4DA}, {0x8BA1, 0x8BFE, 0xF519}, {0x8C40, 0x8C7E, 0xF577},
    {0x8CA1, 0x8CFE, 0xF5B6}, {0x8D40, 0x8D7E, 0xF614}, {0x8DA1, 0x8DFE, 0xF653},
    {0x8E40, 0x8E7E, 0xE311}, {0x8EA1, 0x8EFE, 0xE350}, {0x8F40, 0x8F7E, 0xE3AE},
    {0x8FA1, 0x8FFE, 0xE3ED}, {0x9040, 0x907E, 0xE44B}, {0x90A1, 0x90FE, 0xE48A},
    {0x9140, 0x917E, 0xE4E8}, {0x91A1, 0x91FE, 0xE527}, {0x9240, 0x927E, 0xE585},
    {0x92A1, 0x92FE, 0xE5C4}, {0x9340, 0x937E, 0xE622}, {0x93A1, 0x93FE, 0xE661},
    {0x9440, 0x947E, 0xE6BF}, {0x94A1, 0x94FE, 0xE6FE}, {0x9540, 0x957E, 0xE75C},
    {0x95A1, 0x95FE, 0xE79B}, {0x9640, 0x967E, 0xE7F9}, {0x96A1, 0x96FE, 0xE838},
    {0x9740, 0x977E, 0xE896}, {0x97A1, 0x97FE, 0xE8D5}, {0x9840, 0x987E, 0xE933},
    {0x98A1, 0x98FE, 0xE972}, {0x9940, 0x997E, 0xE9D0}, {0x99A1, 0x99FE, 0xEA0F},
    {0x9A40, 0x9A7E, 0xEA6D}, {0x9AA1, 0x9AFE, 0xEAAC}, {0x9B40, 0x9B7E, 0xEB0A},
    {0x9BA1, 0x9BFE, 0xEB49}, {0x9C40, 0x9C7E, 0xEBA7}, {0x9CA1, 0x9CFE, 0xEBE6},
    {0x9D40, 0x9D7E, 0xEC44}, {0x9DA1, 0x9DFE, 0xEC83}, {0x9E40, 0x9E7E, 0xECE1},
    {0x9EA1, 0x9EFE, 0xED20}, {0x9F40, 0x9F7E, 0xED7E}, {0x9FA1, 0x9FFE, 0xEDBD},
    {0xA040, 0xA07E, 0xEE1B}, {0xA0A1, 0xA0FE, 0xEE5A}, {0xFA40, 0xFA7E, 0xE000},
    {0xFAA1, 0xFAFE, 0xE03F}, {0xFB40, 0xFB7E, 0xE09D}, {0xFBA1, 0xFBFE, 0xE0DC},
    {0xFC40, 0xFC7E, 0xE13A}, {0xFCA1, 0xFCFE, 0xE179}, {0xFD40, 0xFD7E, 0xE1D7},
    {0xFDA1, 0xFDFE, 0xE216}, {0xFE40, 0xFE7E, 0xE274}, {0xFEA1, 0xFEFE, 0xE2B3},
};
constexpr PrivateRange Cp1253PrivateUse[] = {
    {0xAA, 0xAA, 0xF8F9},
    {0xD2, 0xD2, 0xF8FA},
    {0xFF, 0xFF, 0xF8FB},
};
constexpr PrivateRange Cp1255PrivateUse[] = {
    {0xD9, 0xDF, 0xF88D},
    {0xFB, 0xFC, 0xF894},
    {0xFF, 0xFF, 0xF896},
};
constexpr PrivateRange Cp1257PrivateUse[] = {
    {0xA1, 0xA1, 0xF8FC},
    {0xA5, 0xA5, 0xF8FD},
};
constexpr PrivateRange Cp28593PrivateUse[] = {
    {0xA5, 0xA5, 0xF7F5}, {0xAE, 0xAE, 0xF7F6}, {0xBE, 0xBE, 0xF7F7}, {0xC3, 0xC3, 0xF7F8},
    {0xD0, 0xD0, 0xF7F9}, {0xE3, 0xE3, 0xF7FA}, {0xF0, 0xF0, 0xF7FB},
};
constexpr PrivateRange Cp28596PrivateUse[] = {
    {0xA1, 0xA3, 0xF7C8}, {0xA5, 0xAB, 0xF7CB}, {0xAE, 0xBA, 0xF7D2}, {0xBC, 0xBE, 0xF7DF},
    {0xC0, 0xC0, 0xF7E2}, {0xDB, 0xDF, 0xF7E3}, {0xF3, 0xFF, 0xF7E8},
};
constexpr PrivateRange Cp28597PrivateUse[] = {
    {0xA4, 0xA5, 0xF7C2}, {0xAA, 0xAA, 0xF7C4}, {0xAE, 0xAE, 0xF7C5},
    {0xD2, 0xD2, 0xF7C6}, {0xFF, 0xFF, 0xF7C7},
};
constexpr PrivateRange Cp28598PrivateUse[] = {
    {0xA1, 0xA1, 0xF79C},
    {0xBF, 0xDE, 0xF79D},
    {0xFB, 0xFF, 0xF7BD},
};

constexpr DoubleBytes Cp932Pairs{"\x81\x9F\xE0\xFC", u'\u30FB'};
constexpr DoubleBytes CjkPairs{"\x81\xFE", u'?'};

// Pages iconv cannot convert fail at iconv_open, so the table may name more than a given
// system has.
constexpr NamedCodePage CodePages[] = {
    {437, {.charset = "CP437", .singleByte = true}},
    {737, {.charset = "CP737", .singleByte = true}},
    {775, {.charset = "CP775", .singleByte = true}},
    {850, {.charset = "CP850", .singleByte = true}},
    {852, {.charset = "CP852", .singleByte = true}},
    {855, {.charset = "CP855", .singleByte = true}},
    {857, {.charset = "CP857", .singleByte = true, .privateUse = Cp857PrivateUse}},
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
      .asciiAsIs = false,
      .privateUse = Cp864PrivateUse}},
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
                        "\x9A\x9B\x9C\x9D\x9E\x9F",
      .privateUse = Cp874PrivateUse}},
    {932,
     {.charset = "CP932",
      .passedControls = "\x80",
      .remappings = Cp932Remappings,
      .privateUse = Cp932PrivateUse,
      .doubleBytes = Cp932Pairs}},
    {936, {.charset = "CP936", .privateUse = Cp936PrivateUse, .doubleBytes = CjkPairs}},
    {949,
     {.charset = "CP949",
      .passedControls = "\x80",
      .privateUse = Cp949PrivateUse,
      .doubleBytes = CjkPairs}},
    {950,
     {.charset = "CP950",
      .remappings = Cp950Remappings,
      .privateUse = Cp950PrivateUse,
      .doubleBytes = CjkPairs}},
    {1250, {.charset = "CP1250", .singleByte = true, .passedControls = "\x81\x83\x88\x90\x98"}},
    {1251, {.charset = "CP1251", .singleByte = true, .passedControls = "\x98"}},
    {1252, {.charset = "CP1252", .singleByte = true, .passedControls = "\x81\x8D\x8F\x90\x9D"}},
    {1253,
     {.charset = "CP1253",
      .singleByte = true,
      .passedControls = "\x81\x88\x8A\x8C\x8D\x8E\x8F\x90\x98\x9A\x9C\x9D\x9E\x9F",
      .privateUse = Cp1253PrivateUse}},
    {1254,
     {.charset = "CP1254", .singleByte = true, .passedControls = "\x81\x8D\x8E\x8F\x90\x9D\x9E"}},
    {1255,
     {.charset = "CP1255",
      .singleByte = true,
      .passedControls = "\x81\x8A\x8C\x8D\x8E\x8F\x90\x9A\x9C\x9D\x9E\x9F",
      .remappings = Cp1255Remappings,
      .privateUse = Cp1255PrivateUse}},
    {1256, {.charset = "CP1256", .singleByte = true}},
    {1257,
     {.charset = "CP1257",
      .singleByte = true,
      .passedControls = "\x81\x83\x88\x8A\x8C\x90\x98\x9A\x9C\x9F",
      .privateUse = Cp1257PrivateUse}},
    {1258,
     {.charset = "CP1258",
      .singleByte = true,
      .passedControls = "\x81\x8A\x8D\x8E\x8F\x90\x9A\x9D\x9E",
      .remappings = Cp1258Remappings}},
    {10000, {.charset = "MACINTOSH", .singleByte = true, .remappings = Cp10000Remappings}},
    {20127, {.charset = "ANSI_X3.4-1968", .singleByte = true, .sevenBit = true}},
    {20866, {.charset = "KOI8-R", .singleByte = true}},
    {21866, {.charset = "KOI8-U", .singleByte = true, .remappings = Cp21866Remappings}},
    {28591, {.charset = "ISO-8859-1", .singleByte = true}},
    {28592, {.charset = "ISO-8859-2", .singleByte = true}},
    {28593, {.charset = "ISO-8859-3", .singleByte = true, .privateUse = Cp28593PrivateUse}},
    {28594, {.charset = "ISO-8859-4", .singleByte = true}},
    {28595, {.charset = "ISO-8859-5", .singleByte = true}},
    {28596, {.charset = "ISO-8859-6", .singleByte = true, .privateUse = Cp28596PrivateUse}},
    {28597,
     {.charset = "ISO-8859-7",
      .singleByte = true,
      .remappings = Cp28597Remappings,
      .privateUse = Cp28597PrivateUse}},
    {28598,
     {.charset = "ISO-8859-8",
      .singleByte = true,
      .remappings = Cp28598Remappings,
      .privateUse = Cp28598PrivateUse}},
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
        if (named.codePage != codePage) continue;
        CodePage page = named.page;
        page.bestFits = BestFitsOf(codePage);
        return page;
    }
    return std::nullopt;
}

std::optional<WindowsBytes> BestFitOf(const CodePage& page, char16_t unit) noexcept {
    const auto fit =
        std::lower_bound(page.bestFits.begin(), page.bestFits.end(), unit,
                         [](const BestFit& entry, char16_t wanted) { return entry.unit < wanted; });
    if (fit == page.bestFits.end() || fit->unit != unit) return std::nullopt;
    const char bytes[] = {static_cast<char>(fit->first), static_cast<char>(fit->second)};
    return WindowsBytes(std::string_view(bytes, fit->second != 0 ? 2 : 1));
}

WindowsBytes::WindowsBytes(std::string_view bytes) noexcept
    : size_(std::min(bytes.size(), sizeof bytes_)) {
    std::copy_n(bytes.begin(), size_, bytes_);
}

namespace {

bool IsPrivateUse(char16_t unit) noexcept {
    return unit >= 0xE000 && unit <= 0xF8FF;
}

bool IsLeadByte(const CodePage& page, unsigned char byte) noexcept {
    const std::string_view ranges = page.doubleBytes.leadRanges;
    for (std::size_t i = 0; i + 1 < ranges.size(); i += 2) {
        if (byte >= static_cast<unsigned char>(ranges[i]) &&
            byte <= static_cast<unsigned char>(ranges[i + 1])) {
            return true;
        }
    }
    return false;
}

// The one unit a remapping gives for one byte, which Windows also reads back as that unit.
std::optional<char16_t> RemappedUnitOf(const CodePage& page, unsigned char byte) noexcept {
    for (const Remapping& remapping : page.remappings) {
        if (remapping.first == remapping.last && remapping.bytes != nullptr &&
            std::string_view(remapping.bytes) ==
                std::string_view(reinterpret_cast<const char*>(&byte), 1)) {
            return remapping.first;
        }
    }
    return std::nullopt;
}

std::optional<char16_t> PrivateUnitOf(const CodePage& page, std::uint16_t code) noexcept {
    for (const PrivateRange& range : page.privateUse) {
        if (code >= range.first && code <= range.last) {
            return static_cast<char16_t>(range.unit + (code - range.first));
        }
    }
    return std::nullopt;
}

std::optional<WindowsBytes> PrivateCodeOf(const CodePage& page, char16_t unit) noexcept {
    for (const PrivateRange& range : page.privateUse) {
        if (unit >= range.unit && unit - range.unit <= range.last - range.first) {
            const auto code = static_cast<std::uint16_t>(range.first + (unit - range.unit));
            const char pair[] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
            return code > 0xFF ? WindowsBytes(std::string_view(pair, 2))
                               : WindowsBytes(std::string_view(pair + 1, 1));
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<WindowsBytes> WindowsMappingOf(const CodePage& page, char16_t unit) noexcept {
    for (const Remapping& remapping : page.remappings) {
        if (unit >= remapping.first && unit <= remapping.last) {
            return remapping.bytes != nullptr ? WindowsBytes(remapping.bytes)
                                              : WindowsBytes(std::string_view());
        }
    }
    if (unit >= 0x80 && unit <= 0x9F) {
        const std::size_t at = page.passedControls.find(static_cast<char>(unit));
        if (at != std::string_view::npos) return WindowsBytes(page.passedControls.substr(at, 1));
    }
    if (IsPrivateUse(unit)) return PrivateCodeOf(page, unit);
    return std::nullopt;
}

std::size_t CharacterLength(const CodePage& page, std::string_view bytes) noexcept {
    const bool pair = bytes.size() >= 2 && bytes[1] != 0 &&
                      IsLeadByte(page, static_cast<unsigned char>(bytes[0]));
    return pair ? 2 : 1;
}

std::optional<WindowsReading> WindowsReadingOf(const CodePage& page,
                                               std::string_view bytes) noexcept {
    const auto byte = static_cast<unsigned char>(bytes[0]);
    if (IsLeadByte(page, byte)) {
        if (CharacterLength(page, bytes) == 1) return RefusedReading(page, 1);
        const auto pair =
            static_cast<std::uint16_t>(byte << 8 | static_cast<unsigned char>(bytes[1]));
        if (const std::optional<char16_t> unit = PrivateUnitOf(page, pair)) {
            return WindowsReading{*unit, 2, true};
        }
        return std::nullopt;
    }
    if (const std::optional<char16_t> unit = RemappedUnitOf(page, byte)) {
        // Windows' own table reads these, but MB_ERR_INVALID_CHARS refuses a private-use one.
        return WindowsReading{*unit, 1, !IsPrivateUse(*unit)};
    }
    if (byte < 0x80) return std::nullopt;
    if (page.passedControls.find(static_cast<char>(byte)) != std::string_view::npos) {
        return WindowsReading{byte, 1, true};
    }
    if (const std::optional<char16_t> unit = PrivateUnitOf(page, byte)) {
        return WindowsReading{*unit, 1, false};
    }
    if (page.sevenBit) {
        // A byte read as '?' stands for a character the page lacks, unless it is '?' itself.
        const auto unit = static_cast<char16_t>(byte & 0x7F);
        return WindowsReading{unit, 1, unit != u'?'};
    }
    return std::nullopt;
}

WindowsReading RefusedReading(const CodePage& page, std::size_t length) noexcept {
    const bool doubleByte = !page.doubleBytes.leadRanges.empty();
    return {doubleByte ? page.doubleBytes.defaultUnit : u'\uFFFD', length, false};
}

bool IsUtf8Charset(const char* charset) noexcept {
    return strcasecmp(charset, "UTF-8") == 0 || strcasecmp(charset, "UTF8") == 0;
}

}  // namespace mox::platform::posix
