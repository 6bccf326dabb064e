/* A program of a library user: prints one line and a cut to a network printer on 127.0.0.1.
 * Usage: receipt PORT TEXT. Its exit status is 0 when every call succeeded. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <MoxPrinterDll.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: receipt PORT TEXT\n");
        return 2;
    }
    const uint32_t port = (uint32_t)strtoul(argv[1], NULL, 10);
    if (InitNetSev() != 1) {
        fprintf(stderr, "receipt: InitNetSev failed\n");
        return 1;
    }
    int status = 1;
    const int32_t handle = ConnectNetPortEx(127, 0, 0, 1, port, 3000);
    if (handle < 1) {
        fprintf(stderr, "receipt: ConnectNetPortEx returned %d\n", handle);
    } else {
        const int32_t sent = SendStringA(MOX_KIND_NET, (uint32_t)handle, argv[2]);
        const int32_t cut = SendCmd_CutPaper(MOX_KIND_NET, (uint32_t)handle, 1);
        if (sent != (int32_t)strlen(argv[2]) || cut != 3) {
            fprintf(stderr, "receipt: SendStringA returned %d, SendCmd_CutPaper %d\n", sent, cut);
        } else {
            status = 0;
        }
        CloseNetPor((uint32_t)handle);
    }
    CloseNetServ();
    return status;
}
