/* MoxPrinterDll: ESC/POS receipt printers over serial, parallel, TCP/IP and USB ports.
 *
 * Every call is a plain function with 32-bit arguments and a signed 32-bit result. An open
 * call that keeps its port returns a port handle: the port's 1-based position in the table of
 * its kind, 0 meaning the most recently opened port. Only the low 16 bits of a handle argument
 * count. Closing a serial, network or USB port moves the later ports of that kind down one
 * place. A table holds at most 65535 ports; an open that would make the 65536th fails with that
 * call's open-failure code and leaves nothing open.
 *
 * The library keeps no lock: call it from one thread at a time. */
#ifndef MOX_PRINTER_DLL_H
#define MOX_PRINTER_DLL_H

#include <stdint.h>

#if defined(_WIN32)
#define MOX_API __stdcall
/* A Win32 HANDLE. */
typedef void* MoxOsHandle;
#define MOX_INVALID_OS_HANDLE ((MoxOsHandle)(intptr_t)-1)
#else
#define MOX_API
/* A file descriptor. */
typedef intptr_t MoxOsHandle;
#define MOX_INVALID_OS_HANDLE ((MoxOsHandle)-1)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Serial (COM) ports ----
 * Names are narrow text in the thread's ANSI code page: COM1 to COM256, \\.\COMn, or on Linux
 * any device path. Reads wait at most 20 ms + 2 ms per byte asked for; writes have no time-out,
 * and every write first drops unsent output and unread input. */

/* OpenComW results besides a handle (1 or more). */
#define MOX_COM_OPEN_FAILED (-1)        /* the port does not exist, is in use or is refused */
#define MOX_COM_NO_TIMEOUT_MEMORY (-2)  /* no memory for the time-out block (not returned) */
#define MOX_COM_NO_SETTINGS_MEMORY (-3) /* no memory for the line settings (not returned) */
#define MOX_COM_BAD_BYTE_SIZE (-12)     /* byteSize is outside 4 to 8 */
#define MOX_COM_BAD_PARITY (-13)        /* parity is above 4 */
#define MOX_COM_BAD_DTR_CONTROL (-14)   /* dtrControl is above 2 */
#define MOX_COM_BAD_STOP_BITS (-15)     /* stopBits is above 2 */
/* comportwrite: one piece could not be written (the port is closed again). */
#define MOX_COM_WRITE_FAILED (-10)

/* parity 0-4: none, odd, even, mark, space; byteSize 4-8; dtrControl 0-2: off, on, handshake;
 * stopBits 0-2: 1, 1.5, 2. Only the low 8 bits of each count. */
int32_t MOX_API OpenComW(const char* portName, uint32_t baudRate, uint32_t parity,
                         uint32_t byteSize, uint32_t dtrControl, uint32_t stopBits);
/* 8 data bits, no parity, one stop bit, DTR on. The caller owns and closes the handle;
 * MOX_INVALID_OS_HANDLE when the port cannot be opened. */
MoxOsHandle MOX_API OpenComA(const char* portName, uint32_t baudRate);
/* Bytes read (low 16 bits of count asked for); 0 for a bad handle, a failure or nothing read. */
int32_t MOX_API ReadCom(uint32_t handle, void* buffer, uint32_t count);
/* Bytes written (all 32 bits of count); 0 for a bad handle or a failure. */
int32_t MOX_API WriteCom(uint32_t handle, const void* buffer, uint32_t count);
/* Non-zero when closed; 0 for a bad handle or a failed close. The port leaves the table. */
int32_t MOX_API CloseCom(uint32_t handle);
/* Opens, writes length bytes in pieces of at most 65535, closes. 0, -10, or OpenComW's code. */
int32_t MOX_API comportwrite(const char* portName, uint32_t baudRate, uint32_t parity,
                             uint32_t byteSize, uint32_t dtrControl, uint32_t stopBits,
                             uint32_t length, const void* data);

/* ---- Parallel (LPT) ports ----
 * Names such as LPT1 go to the platform as they are (on Linux also /dev/lp0, /dev/usb/lp0).
 * A read of n bytes waits at most 20 n + 20 ms, a write at most n + 2000 ms. Closing a parallel
 * port empties its entry but keeps its place: parallel handles never move. */

#define MOX_LPT_OPEN_FAILED (-1)  /* OpenLptW, Lptportwrite: the device could not be opened */
#define MOX_LPT_WRITE_FAILED (-2) /* Lptportwrite: a write failed or wrote nothing */

/* A handle (1 or more) or MOX_LPT_OPEN_FAILED. */
int32_t MOX_API OpenLptW(const char* name);
/* The caller owns and closes the handle; MOX_INVALID_OS_HANDLE when it cannot be opened. */
MoxOsHandle MOX_API OpenLptA(const char* name);
/* Bytes read (low 16 bits of size asked for); 0 for a bad handle, a closed port, a failure. */
int32_t MOX_API ReadLpt(uint32_t handle, void* buffer, uint32_t size);
/* Bytes written (low 16 bits of length); 0 for a bad handle, a closed port, a failure. */
int32_t MOX_API WriteLpt(uint32_t handle, const void* data, uint32_t length);
/* 1 when closed; 0 for a bad handle, an already closed port or a failed close. */
int32_t MOX_API CloseLpt(uint32_t handle);
/* Opens, writes length bytes in pieces of at most 65535, closes: 0, -1 or -2. Works even when
 * the parallel table is full. */
int32_t MOX_API Lptportwrite(const char* name, uint32_t length, const void* data);

#ifdef __cplusplus
}
#endif

#endif /* MOX_PRINTER_DLL_H */
