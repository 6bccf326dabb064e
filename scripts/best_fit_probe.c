/* Prints, for each code page named on the command line, every UTF-16 unit that the page lacks
 * but WideCharToMultiByte still writes as a look-alike: a line "PAGE UNIT BYTES" in hex. A unit
 * the page lacks is one that WC_NO_BEST_FIT_CHARS turns into the default character; a page the
 * system does not have gives the line "PAGE absent". Built by scripts/best_fit.py with the
 * MinGW compiler and run under Wine. */

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int Narrow(UINT page, DWORD flags, WCHAR unit, char* out, BOOL* usedDefault) {
    return WideCharToMultiByte(page, flags, &unit, 1, out, 8, NULL, usedDefault);
}

int main(int argc, char** argv) {
    for (int arg = 1; arg < argc; ++arg) {
        const UINT page = (UINT)strtoul(argv[arg], NULL, 10);
        if (!IsValidCodePage(page)) {
            printf("%u absent\n", page);
            continue;
        }
        for (unsigned unit = 1; unit <= 0xFFFF; ++unit) {
            if (unit >= 0xD800 && unit <= 0xDFFF) continue;
            char exact[8];
            char fitted[8];
            BOOL usedDefault = FALSE;
            const int exactSize = Narrow(page, WC_NO_BEST_FIT_CHARS, (WCHAR)unit, exact,
                                         &usedDefault);
            if (exactSize <= 0 || !usedDefault) continue;
            const int fittedSize = Narrow(page, 0, (WCHAR)unit, fitted, NULL);
            if (fittedSize <= 0) continue;
            if (fittedSize == exactSize && memcmp(fitted, exact, (size_t)exactSize) == 0) continue;
            printf("%u %04X ", page, unit);
            for (int i = 0; i < fittedSize; ++i) printf("%02X", (unsigned char)fitted[i]);
            printf("\n");
        }
    }
    return 0;
}
