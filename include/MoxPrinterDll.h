/* MoxPrinterDll: ESC/POS receipt printers over serial, parallel, TCP/IP and USB ports.
 *
 * Every call is a plain function with 32-bit arguments and a signed 32-bit result. An open
 * call that keeps its port returns a port handle: the port's 1-based position in the table of
 * its kind, 0 meaning the most recently opened port. Only the low 16 bits of a handle argument
 * count. Closing a serial, network or USB port moves the later ports of that kind down one
 * place. A table holds at most 65535 ports; an open that would make the 65536th fails with that
 * call's open-failure code and leaves nothing open, except that a parallel open then takes the
 * first closed entry and returns its position (handle 0 still names the last entry).
 *
 * Every call may be made from any thread. Each table is locked only while a call looks up,
 * adds or removes an entry, never while it waits on a device or the network, so a read that
 * waits on one port does not hold up an open, write or close of another on a second thread.
 * Handles stay positions: a close moves the later handles of its kind for every thread. Two
 * threads using the same port at once get what the operating system gives for two such calls.
 * A close while another thread uses the port removes it at once for every later call, and the
 * port's OS handle or socket closes when the calls already under way on it end; such a close
 * returns success, and the result of the OS close that comes later is not reported. No call
 * ever writes to a handle that was closed or reused, and a one-shot write (comportwrite,
 * Netportwrite, usbportwrite) whose entry another thread's close took still ends on its own
 * port. */
#ifndef MOX_PRINTER_DLL_H
#define MOX_PRINTER_DLL_H

#include <stdint.h>

#if defined(_WIN32)
#define MOX_API __stdcall
/* A Win32 HANDLE. */
typedef void* MoxOsHandle;
#define MOX_INVALID_OS_HANDLE ((MoxOsHandle)(intptr_t)-1)
/* A UTF-16 code unit (in C, wchar_t comes from stddef.h). */
#include <stddef.h>
typedef wchar_t MoxWideChar;
#else
#define MOX_API
/* A file descriptor. */
typedef intptr_t MoxOsHandle;
#define MOX_INVALID_OS_HANDLE ((MoxOsHandle)-1)
/* A UTF-16 code unit (wchar_t is 32 bits on Linux). */
#ifndef __cplusplus
#include <uchar.h>
#endif
typedef char16_t MoxWideChar;
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Serial (COM) ports ----
 * Names are narrow text in the thread's ANSI code page: COM1 to COM256, \\.\COMn, or on Linux
 * any device path. Reads wait at most 20 ms + 2 ms per byte asked for; writes have no time-out.
 * Every write first drops unread input, so that a stale status reply is not taken for the answer
 * to what follows; output already handed over is never dropped. */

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
/* Bytes written (all 32 bits of count), also when the write failed part-way: those bytes reached
 * the port, so send only the rest again. 0 for a bad handle or nothing written. */
int32_t MOX_API WriteCom(uint32_t handle, const void* buffer, uint32_t count);
/* Non-zero when closed; 0 for a bad handle or a failed close. The port leaves the table. */
int32_t MOX_API CloseCom(uint32_t handle);
/* Opens, writes length bytes in pieces of at most 65535, waits until the port has sent them,
 * closes. 0, -10, or OpenComW's code. */
int32_t MOX_API comportwrite(const char* portName, uint32_t baudRate, uint32_t parity,
                             uint32_t byteSize, uint32_t dtrControl, uint32_t stopBits,
                             uint32_t length, const void* data);

/* ---- Parallel (LPT) ports ----
 * Names such as LPT1 go to the platform as they are (on Linux also /dev/lp0, /dev/usb/lp0).
 * A read of n bytes waits at most 20 n + 20 ms, a write at most n + 2000 ms; every write first
 * drops unread input, never output already handed over. Closing a parallel port empties its
 * entry but keeps its place: parallel handles never move. */

#define MOX_LPT_OPEN_FAILED (-1)  /* OpenLptW, Lptportwrite: the device could not be opened */
#define MOX_LPT_WRITE_FAILED (-2) /* Lptportwrite: a write failed or wrote nothing */

/* A handle (1 or more) or MOX_LPT_OPEN_FAILED. */
int32_t MOX_API OpenLptW(const char* name);
/* The caller owns and closes the handle; MOX_INVALID_OS_HANDLE when it cannot be opened. */
MoxOsHandle MOX_API OpenLptA(const char* name);
/* Bytes read (low 16 bits of size asked for); 0 for a bad handle, a closed port, a failure. */
int32_t MOX_API ReadLpt(uint32_t handle, void* buffer, uint32_t size);
/* Bytes written (low 16 bits of length), also when the write failed part-way: those bytes reached
 * the port, so send only the rest again. 0 for a bad handle, a closed port or nothing written. */
int32_t MOX_API WriteLpt(uint32_t handle, const void* data, uint32_t length);
/* 1 when closed; 0 for a bad handle, an already closed port or a failed close. */
int32_t MOX_API CloseLpt(uint32_t handle);
/* Opens, writes length bytes in pieces of at most 65535, closes: 0, -1 or -2. Works even when
 * the parallel table is full. */
int32_t MOX_API Lptportwrite(const char* name, uint32_t length, const void* data);

/* ---- Network (TCP) printers ----
 * ip is an IPv4 address with the first octet in the most significant byte (192.168.1.100 is
 * 0xC0A80164); only the low 16 bits of port count. Sockets never block: a connect waits at most
 * timeoutMs, sends and receives return at once. ConnectNetPort needs the sockets layer started
 * by InitNetSev; each successful InitNetSev takes one CloseNetServ. */

/* ConnectNetPort, ConnectNetPortEx results besides a handle (1 or more). */
#define MOX_NET_NO_SOCKET (-1)       /* no socket: the layer is not started, or the table is full */
#define MOX_NET_NOT_NONBLOCKING (-2) /* the socket refused non-blocking mode */
#define MOX_NET_TIMED_OUT (-3)       /* no connection within timeoutMs (a refusal included) */
#define MOX_NET_SELECT_FAILED (-4)   /* the wait for the connection failed */
/* WriteToNetPort, ReadFromNetPort, CloseNetPor: the handle names no connection. */
#define MOX_NET_INVALID_HANDLE (-2)
/* WriteToNetPort: the socket took nothing, or the send failed. */
#define MOX_NET_WRITE_FAILED (-1)
/* ReadFromNetPort: nothing has arrived yet, or the receive failed. */
#define MOX_NET_NO_DATA (-1)
/* Netportwrite results besides 0. */
#define MOX_NET_NOT_STARTED (-1)   /* the sockets layer did not start at version 1.1 */
#define MOX_NET_NOT_CONNECTED (-2) /* no connection was made */
#define MOX_NET_SEND_FAILED (-3)   /* a send failed, or the printer took nothing for timeoutMs */

/* 1 when the sockets layer started at version 1.1, else 0. */
int32_t MOX_API InitNetSev(void);
/* 1 when the sockets layer was stopped, 0 when it was not started. Connections stay open. */
int32_t MOX_API CloseNetServ(void);
/* A handle (1 or more) or one of the four connect codes. */
int32_t MOX_API ConnectNetPort(uint32_t ip, uint32_t port, uint32_t timeoutMs);
/* The address octet1.octet2.octet3.octet4; only the low 8 bits of each octet count. */
int32_t MOX_API ConnectNetPortEx(uint32_t octet1, uint32_t octet2, uint32_t octet3, uint32_t octet4,
                                 uint32_t port, uint32_t timeoutMs);
/* Bytes the socket took of the low 16 bits of length, maybe fewer; -1 when it took none or
 * failed; -2 for a bad handle. */
int32_t MOX_API WriteToNetPort(uint32_t handle, const void* data, uint32_t length);
/* Bytes received (low 16 bits of size asked for); 0 once the printer has closed the
 * connection; -1 when nothing has arrived yet or it failed; -2 for a bad handle. */
int32_t MOX_API ReadFromNetPort(uint32_t handle, void* buffer, uint32_t size);
/* 1 when closed, 0 for a failed close, -2 for a bad handle. The connection leaves the table. */
int32_t MOX_API CloseNetPor(uint32_t handle);
/* Starts the sockets layer, connects, sends length bytes in pieces of at most 65535, closes and
 * stops the layer: 0, -1, -2 or -3. timeoutMs bounds a wait in which the printer takes nothing:
 * a slow printer that keeps taking bytes gets the whole job. Leaves the network table as it was. */
int32_t MOX_API Netportwrite(uint32_t ip, uint32_t port, uint32_t timeoutMs, uint32_t length,
                             const void* data);

/* ---- USB printers ----
 * OpenUsb takes the first present printer-class interface whose vendor ID is 067B, 0416, 1CBE,
 * 0483, 0471 or 1FC9; OpenUsbEx the first present USB device with the given vendor and product
 * ID. Each looks at the first 20 interfaces of its class only, and opens the device for itself
 * alone. Writes wait as long as the device takes; on Linux a read of n bytes waits at most
 * 20 n + 20 ms. */

/* OpenUsb, OpenUsbEx results besides a handle (1 or more). */
#define MOX_USB_NOT_FOUND (-1)         /* no interface looked at matched, or none is present */
#define MOX_USB_NO_DEVICE_PATH (-2)    /* the platform did not give the path of an interface */
#define MOX_USB_NO_INTERFACE_LIST (-3) /* the platform did not give the interfaces present */
#define MOX_USB_OPEN_FAILED (-4)       /* a matching device was found but could not be opened */
/* WriteUsb: the handle names no open device. */
#define MOX_USB_INVALID_HANDLE (-1)
/* usbportwrite results besides 0. */
#define MOX_USB_BAD_VENDOR_ID (-1)  /* vidText is worth 0 or less */
#define MOX_USB_BAD_PRODUCT_ID (-2) /* pidText is worth 0 or less */
/* All written, to the device found by the low 16 bits of an ID above FFFF. */
#define MOX_USB_ID_CUT_TO_16_BITS (-3)
#define MOX_USB_WRITE_OPEN_FAILED (-4) /* OpenUsbEx found or opened no device */
#define MOX_USB_WRITE_FAILED (-10)     /* a piece could not be written (the device is closed) */

int32_t MOX_API OpenUsb(void);
/* Only the low 16 bits of vid and pid count. */
int32_t MOX_API OpenUsbEx(uint32_t vid, uint32_t pid);
/* Bytes written (low 16 bits of count); the platform's error number (a positive value) when the
 * write failed; MOX_USB_INVALID_HANDLE for a bad handle. */
int32_t MOX_API WriteUsb(uint32_t handle, const void* buffer, uint32_t count);
/* Bytes read (low 16 bits of count asked for); 0 for a bad handle, a failure or nothing read. */
int32_t MOX_API ReadUsb(uint32_t handle, void* buffer, uint32_t count);
/* Non-zero when closed; 0 for a bad handle or a failed close. The device leaves the table. */
int32_t MOX_API CloseUsb(uint32_t handle);
/* Finds the device by vendor and product ID, each the hex digits that end its text ("1FC9",
 * "0x1fc9" and "vid_1fc9" alike; only the first 100 characters are read), writes length bytes
 * in pieces of at most 65535 and closes it: 0, -1, -2, -3, -4 or -10. Leaves the USB table as it
 * was. */
int32_t MOX_API usbportwrite(const char* vidText, const char* pidText, uint32_t length,
                             const void* data);

/* ---- Printer data ----
 * kind chooses the port's writer: 1 USB (WriteUsb), 2 serial (WriteCom), 3 network
 * (WriteToNetPort), 4 parallel (WriteLpt); handle is that kind's port handle. The writer's result
 * comes back unchanged, so its codes share values with the ones below. USB, network and parallel
 * writers take only the low 16 bits of a length: keep data for them at 65535 bytes or less. */

#define MOX_KIND_USB 1 /* WriteUsb */
#define MOX_KIND_COM 2 /* WriteCom */
#define MOX_KIND_NET 3 /* WriteToNetPort */
#define MOX_KIND_LPT 4 /* WriteLpt */

#define MOX_KIND_UNKNOWN (-3)   /* every call: kind is not 1 to 4; nothing is sent */
#define MOX_HEX_NO_BUFFER (-1)  /* hex calls: no memory for the bytes */
#define MOX_HEX_NO_BYTES (-2)   /* hex calls: the text is empty, only separators, or not hex */
#define MOX_TEXT_NO_BUFFER (-4) /* SendStringW: no memory for the converted text */
#define MOX_FEED_NO_BUFFER (-4) /* SendCmd_LineFeed: no memory for the line feeds */

/* The bytes of text before its NUL. */
int32_t MOX_API SendStringA(int32_t kind, uint32_t handle, const char* text);
/* text converted to codePage (CP_ACP 0, CP_THREAD_ACP 3, CP_UTF8 65001, 437, 1252, ...) and
 * sent without its NUL; a code page the platform rejects sends nothing (length 0). */
int32_t MOX_API SendStringW(int32_t kind, uint32_t handle, const MoxWideChar* text,
                            uint32_t codePage);
/* Hex text such as "1B 40" or "1b40\r\n1D5601": runs of hex digits between blanks, CRs and LFs,
 * read in pairs; an odd last digit stands alone ("1b4" is 1B 04). */
int32_t MOX_API SendHexByStringA(int32_t kind, uint32_t handle, const char* text);
/* The same, for UTF-16 hex text (converted to the thread's ANSI code page first). */
int32_t MOX_API SendHexByStringW(int32_t kind, uint32_t handle, const MoxWideChar* text);
/* GS V m: a full cut for mode 0, a partial cut for any other mode; 3 when sent whole. */
int32_t MOX_API SendCmd_CutPaper(int32_t kind, uint32_t handle, int32_t mode);
/* count line feeds: 1 to 100 as asked, 99 for more than 100, 1 for 0 or less. */
int32_t MOX_API SendCmd_LineFeed(int32_t kind, uint32_t handle, int32_t count);

/* ---- What the printer says of itself: status and confirmation ----
 * These calls ask the printer on the port of kind (1 to 4, as above) and handle, and read its
 * answers back on the same port: serial, network and USB ports read back; a parallel port does
 * where its device gives bytes back (on Linux a USB printer-class device or a pseudo-terminal
 * opened as LPT), and otherwise the calls give MOX_REPLY_NO_ANSWER. timeoutMs bounds the whole
 * call. Answers are told apart by their bit patterns: status bytes, automatic status blocks,
 * process ID answers and the text blocks of identity requests that arrive meanwhile are each
 * recognised and skipped where they are not what the call waits for, never taken for it. Send
 * them only between whole commands: a printer takes a request that lands inside another
 * command's parameters as those parameters. Unlike the writers above, these calls never drop
 * unread input before they write. */

/* Conditions, as bits of MoxPrinterStatus.conditions. */
#define MOX_CONDITION_ONLINE 0x001
#define MOX_CONDITION_DRAWER_SIGNAL 0x002 /* the drawer connector's pin 3 is high */
#define MOX_CONDITION_COVER_OPEN 0x004
#define MOX_CONDITION_PAPER_FED_BY_BUTTON 0x008
#define MOX_CONDITION_ERROR 0x010 /* an error stops printing */
#define MOX_CONDITION_PAPER_NEAR_END 0x020
#define MOX_CONDITION_PAPER_OUT 0x040
#define MOX_CONDITION_CUTTER_ERROR 0x080 /* recovered from with DLE ENQ 1 or 2 */
#define MOX_CONDITION_UNRECOVERABLE_ERROR 0x100
#define MOX_CONDITION_RECOVERABLE_ERROR 0x200 /* clears by itself, as a head cooling down */

typedef struct MoxPrinterStatus {
    uint32_t conditions; /* MOX_CONDITION_ bits */
    /* QueryPrinterStatus: the answers to DLE EOT 1, 2, 3 and 4; ReadAutomaticStatus: the four
     * bytes of the block; ConfirmPrinted: the last status the printer gave, zeros for none. */
    uint8_t raw[4];
} MoxPrinterStatus;

/* Results of all three calls, besides MOX_KIND_UNKNOWN. */
#define MOX_REPLY_READ 0            /* the status is filled */
#define MOX_REPLY_NO_STATUS (-20)   /* status is null; nothing is sent */
#define MOX_REPLY_BAD_HANDLE (-21)  /* no open port of that kind has the handle; nothing is sent */
#define MOX_REPLY_BAD_TIMEOUT (-22) /* timeoutMs is 0; nothing is sent */
#define MOX_REPLY_NO_ANSWER (-23)   /* what the call waits for did not come within timeoutMs */
#define MOX_REPLY_PORT_FAILED (-24) /* a write or read failed, or the printer closed the line */

/* Results of ConfirmPrinted. */
#define MOX_CONFIRM_PRINTED 1         /* everything sent before the call has been printed */
#define MOX_CONFIRM_NOT_PRINTED 2     /* the printer reports why it does not print (status) */
#define MOX_CONFIRM_UNKNOWN 3         /* the printer answered nothing within timeoutMs */
#define MOX_CONFIRM_CONNECTION_LOST 4 /* the port failed or closed before the answer: unknown */
#define MOX_CONFIRM_NO_PROCESS_ID 5   /* status answers, no fault, but no process ID in time */

/* DLE EOT 1 to 4, each answer awaited in turn; MOX_REPLY_READ with the conditions and raw
 * bytes filled. */
int32_t MOX_API QueryPrinterStatus(int32_t kind, uint32_t handle, uint32_t timeoutMs,
                                   MoxPrinterStatus* status);
/* GS ( H 48 with a new process ID, then waits for the answer with that ID; asks DLE EOT now
 * and then meanwhile, and returns MOX_CONFIRM_NOT_PRINTED at once when the printer reports the
 * paper out, the cover open or an error (or, at the time-out, that it is offline). Call it once
 * a whole job has been sent. status gets the last status read. */
int32_t MOX_API ConfirmPrinted(int32_t kind, uint32_t handle, uint32_t timeoutMs,
                               MoxPrinterStatus* status);
/* Waits for the next automatic status block, which the printer sends once GS a n has asked
 * for it: MOX_REPLY_READ with the conditions it tells and its four bytes. */
int32_t MOX_API ReadAutomaticStatus(int32_t kind, uint32_t handle, uint32_t timeoutMs,
                                    MoxPrinterStatus* status);

#ifdef __cplusplus
}
#endif

#endif /* MOX_PRINTER_DLL_H */
