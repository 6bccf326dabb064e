/* A Windows program with no C runtime at all: its own entry point, kernel32 and MoxPrinterDll
 * through an import library. It prints one line and a cut to the network printer on 127.0.0.1
 * at the port given as its last argument, and exits with 0 when every call succeeded. */
#include "MoxPrinterDll.h"

#define STD_OUTPUT_HANDLE ((unsigned long)-11)
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* data, unsigned long size,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) char* __stdcall GetCommandLineA(void);
__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);

static const char Line[] = "Hello through an import library\n";

static void Say(const char* text) {
    unsigned long length = 0, written = 0;
    while (text[length] != '\0') ++length;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, length, &written, 0);
}

/* The number at the end of the command line. */
static uint32_t PortArgument(void) {
    const char* end = GetCommandLineA();
    while (*end != '\0') ++end;
    while (end[-1] == ' ') --end;
    const char* start = end;
    while (start[-1] >= '0' && start[-1] <= '9') --start;
    uint32_t port = 0;
    for (; start < end; ++start) port = port * 10 + (uint32_t)(*start - '0');
    return port;
}

static unsigned int Print(uint32_t port) {
    if (InitNetSev() != 1) return Say("InitNetSev failed\n"), 1;
    unsigned int status = 0;
    const int32_t handle = ConnectNetPortEx(127, 0, 0, 1, port, 3000);
    if (handle < 1) {
        Say("ConnectNetPortEx failed\n");
        status = 2;
    } else {
        if (SendStringA(MOX_KIND_NET, (uint32_t)handle, Line) != (int32_t)(sizeof Line - 1) ||
            SendCmd_CutPaper(MOX_KIND_NET, (uint32_t)handle, 1) != 3) {
            Say("sending failed\n");
            status = 3;
        }
        if (CloseNetPor((uint32_t)handle) != 1) status = 4;
    }
    if (CloseNetServ() != 1) status = 5;
    if (status == 0) Say("printed through MoxPrinterDll\n");
    return status;
}

void __cdecl Start(void) {
    ExitProcess(Print(PortArgument()));
}
