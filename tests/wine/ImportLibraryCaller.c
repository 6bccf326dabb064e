/* A C program built against MoxPrinterDll.h and linked with the import library, as a C
 * application is: the calls must bind to the DLL's undecorated __stdcall exports. Its exit
 * status is the number of failed checks. */
#include <stdio.h>

#include "MoxPrinterDll.h"

static int failures = 0;

static void Expect(int holds, const char* what) {
    if (!holds) {
        fprintf(stderr, "import library caller: %s failed\n", what);
        ++failures;
    }
}

int main(void) {
    const char data[] = "\x1b@";
    int32_t handle;

    Expect(OpenComW("COM9", 9600, 0, 8, 1, 0) == MOX_COM_OPEN_FAILED, "OpenComW(COM9) == -1");
    handle = OpenComW("COM5", 9600, 0, 8, 1, 0);
    Expect(handle == 1, "OpenComW(COM5) == 1");
    Expect(WriteCom((uint32_t)handle, data, 2) == 2, "WriteCom == 2");
    Expect(CloseCom((uint32_t)handle) != 0, "CloseCom != 0");
    Expect(CloseCom((uint32_t)handle) == 0, "CloseCom of a closed port == 0");
    Expect(comportwrite("COM5", 9600, 0, 8, 1, 0, 2, data) == 0, "comportwrite == 0");
    if (failures == 0) printf("import library caller: all calls bound and behaved\n");
    return failures;
}
