// The DLL's entry point. The port tables are static objects, built before the first call and
// freed at unload by their destructors, which close nothing an entry still holds; so every
// notification is simply acknowledged.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
