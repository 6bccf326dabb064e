#include "core/platform/posix/PosixCodePageNames.h"

#include <langinfo.h>
#include <locale.h>
#include <strings.h>

#include "core/Platform.h"

namespace mox::platform::posix {

namespace {

struct CodePageName {
    std::uint32_t codePage;
    const char* charset;
};

// Pages iconv cannot convert fail at iconv_open, so the table may name more than a given
// system has.
constexpr CodePageName CodePageNames[] = {
    {437, "CP437"},
    {737, "CP737"},
    {775, "CP775"},
    {850, "CP850"},
    {852, "CP852"},
    {855, "CP855"},
    {857, "CP857"},
    {858, "CP858"},
    {860, "CP860"},
    {861, "CP861"},
    {862, "CP862"},
    {863, "CP863"},
    {864, "CP864"},
    {865, "CP865"},
    {866, "CP866"},
    {869, "CP869"},
    {874, "WINDOWS-874"},
    {932, "CP932"},
    {936, "CP936"},
    {949, "CP949"},
    {950, "CP950"},
    {1250, "CP1250"},
    {1251, "CP1251"},
    {1252, "CP1252"},
    {1253, "CP1253"},
    {1254, "CP1254"},
    {1255, "CP1255"},
    {1256, "CP1256"},
    {1257, "CP1257"},
    {1258, "CP1258"},
    {20127, "ANSI_X3.4-1968"},
    {20866, "KOI8-R"},
    {21866, "KOI8-U"},
    {28591, "ISO-8859-1"},
    {28592, "ISO-8859-2"},
    {28593, "ISO-8859-3"},
    {28594, "ISO-8859-4"},
    {28595, "ISO-8859-5"},
    {28596, "ISO-8859-6"},
    {28597, "ISO-8859-7"},
    {28598, "ISO-8859-8"},
    {28599, "ISO-8859-9"},
    {28600, "ISO-8859-10"},
    {28601, "ISO-8859-11"},
    {28603, "ISO-8859-13"},
    {28604, "ISO-8859-14"},
    {28605, "ISO-8859-15"},
    {28606, "ISO-8859-16"},
    {54936, "GB18030"},
    {CpUtf8, "UTF-8"},
};

const char* ThreadLocaleCharset() noexcept {
    const locale_t current = uselocale(static_cast<locale_t>(nullptr));
    // nl_langinfo_l is not defined for the global locale object.
    return current == LC_GLOBAL_LOCALE ? nl_langinfo(CODESET) : nl_langinfo_l(CODESET, current);
}

}  // namespace

const char* CharsetOfCodePage(std::uint32_t codePage) noexcept {
    if (codePage == CpAcp || codePage == CpOemCp || codePage == CpThreadAcp) {
        return ThreadLocaleCharset();
    }
    for (const CodePageName& name : CodePageNames) {
        if (name.codePage == codePage) return name.charset;
    }
    return nullptr;
}

bool IsUtf8Charset(const char* charset) noexcept {
    return strcasecmp(charset, "UTF-8") == 0 || strcasecmp(charset, "UTF8") == 0;
}

}  // namespace mox::platform::posix
