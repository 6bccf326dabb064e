#pragma once
// The operating-system calls the library relies on. Each one mirrors the Win32 call of the same
// name: same arguments in the same order, same results and the same failure values, so that the
// Win32 backend is a plain forwarder and every other backend imitates Windows. The USB interface
// listing is the exception: one call in the library's own terms, which each backend answers from
// what its system keeps.
//
// Exactly one backend is linked into a binary: POSIX for the Linux library, Win32 for the DLL,
// the recording fake for unit tests.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mox::platform {

// HANDLE on Windows, a file descriptor on Linux.
using OsHandle = std::intptr_t;
inline constexpr OsHandle InvalidHandleValue = -1;
// NULL: no handle, as CreateFile's template file; never the handle of an open device on either
// platform (the POSIX layer keeps its descriptors above the standard streams).
inline constexpr OsHandle NullHandle = 0;

using Bool = std::int32_t;
using Dword = std::uint32_t;

inline constexpr Dword GenericRead = 0x80000000u;
inline constexpr Dword GenericWrite = 0x40000000u;
inline constexpr Dword OpenExisting = 3;

inline constexpr Dword PurgeTxClear = 0x0004;
inline constexpr Dword PurgeRxClear = 0x0008;

inline constexpr std::uint32_t CpAcp = 0;
inline constexpr std::uint32_t CpOemCp = 1;
inline constexpr std::uint32_t CpThreadAcp = 3;
inline constexpr std::uint32_t CpUtf8 = 65001;

// What a conversion does with input that has no exact counterpart in the other encoding.
enum class Unconvertible {
    // Fails with ERROR_NO_UNICODE_TRANSLATION, as under MB_ERR_INVALID_CHARS and
    // WC_ERR_INVALID_CHARS: a name must not turn into a look-alike.
    Fail,
    // Puts the page's replacement in its place, as Windows does by default: U+FFFD for bytes that
    // are no character, the page's default character (or Windows' best fit) for a character the
    // page lacks.
    Replace,
};

// Win32 error numbers, as GetLastError reports them.
inline constexpr Dword ErrorSuccess = 0;
inline constexpr Dword ErrorInvalidFunction = 1;
inline constexpr Dword ErrorFileNotFound = 2;
inline constexpr Dword ErrorPathNotFound = 3;
inline constexpr Dword ErrorTooManyOpenFiles = 4;
inline constexpr Dword ErrorAccessDenied = 5;
inline constexpr Dword ErrorInvalidHandle = 6;
inline constexpr Dword ErrorNotEnoughMemory = 8;
inline constexpr Dword ErrorWriteProtect = 19;
inline constexpr Dword ErrorGenFailure = 31;
inline constexpr Dword ErrorSharingViolation = 32;
inline constexpr Dword ErrorFileExists = 80;
inline constexpr Dword ErrorInvalidParameter = 87;
inline constexpr Dword ErrorBrokenPipe = 109;
inline constexpr Dword ErrorDiskFull = 112;
inline constexpr Dword ErrorInsufficientBuffer = 122;
inline constexpr Dword ErrorFilenameTooLong = 206;
inline constexpr Dword ErrorInvalidFlags = 1004;
inline constexpr Dword ErrorNoUnicodeTranslation = 1113;
inline constexpr Dword ErrorDeviceNotConnected = 1167;
inline constexpr Dword ErrorTimeout = 1460;

// COMMTIMEOUTS, in milliseconds.
struct CommTimeouts {
    Dword readIntervalTimeout;
    Dword readTotalTimeoutMultiplier;
    Dword readTotalTimeoutConstant;
    Dword writeTotalTimeoutMultiplier;
    Dword writeTotalTimeoutConstant;
};

inline constexpr std::uint8_t NoParity = 0;
inline constexpr std::uint8_t OddParity = 1;
inline constexpr std::uint8_t EvenParity = 2;
inline constexpr std::uint8_t MarkParity = 3;
inline constexpr std::uint8_t SpaceParity = 4;

inline constexpr std::uint8_t OneStopBit = 0;
inline constexpr std::uint8_t One5StopBits = 1;
inline constexpr std::uint8_t TwoStopBits = 2;

inline constexpr std::uint32_t DtrControlDisable = 0;
inline constexpr std::uint32_t DtrControlEnable = 1;
inline constexpr std::uint32_t DtrControlHandshake = 2;

// DCB, field for field in the Win32 order.
struct Dcb {
    Dword dcbLength;
    Dword baudRate;
    Dword fBinary : 1;
    Dword fParity : 1;
    Dword fOutxCtsFlow : 1;
    Dword fOutxDsrFlow : 1;
    Dword fDtrControl : 2;
    Dword fDsrSensitivity : 1;
    Dword fTXContinueOnXoff : 1;
    Dword fOutX : 1;
    Dword fInX : 1;
    Dword fErrorChar : 1;
    Dword fNull : 1;
    Dword fRtsControl : 2;
    Dword fAbortOnError : 1;
    Dword fDummy2 : 17;
    std::uint16_t wReserved;
    std::uint16_t xonLim;
    std::uint16_t xoffLim;
    std::uint8_t byteSize;
    std::uint8_t parity;
    std::uint8_t stopBits;
    char xonChar;
    char xoffChar;
    char errorChar;
    char eofChar;
    char evtChar;
    std::uint16_t wReserved1;
};

OsHandle CreateFileW(const char16_t* fileName, Dword desiredAccess, Dword shareMode,
                     void* securityAttributes, Dword creationDisposition, Dword flagsAndAttributes,
                     OsHandle templateFile);
OsHandle CreateFileA(const char* fileName, Dword desiredAccess, Dword shareMode,
                     void* securityAttributes, Dword creationDisposition, Dword flagsAndAttributes,
                     OsHandle templateFile);
Bool ReadFile(OsHandle file, void* buffer, Dword bytesToRead, Dword* bytesRead, void* overlapped);
Bool WriteFile(OsHandle file, const void* buffer, Dword bytesToWrite, Dword* bytesWritten,
               void* overlapped);
Bool PurgeComm(OsHandle file, Dword flags);
// Returns once the device has sent everything written to it.
Bool FlushFileBuffers(OsHandle file);
Bool GetCommTimeouts(OsHandle file, CommTimeouts* timeouts);
Bool SetCommTimeouts(OsHandle file, CommTimeouts* timeouts);
Bool GetCommState(OsHandle file, Dcb* dcb);
Bool SetCommState(OsHandle file, Dcb* dcb);
Bool CloseHandle(OsHandle object);
Dword GetLastError();
// Milliseconds since the system started, wrapping after 49.7 days: only differences count.
Dword GetTickCount();

// ---- Text in code pages ----

// Unlike the calls around them these two are the library's own, not Win32's: the whole input
// in, the whole output out. codePage is a Windows code page number: CP_ACP, CP_OEMCP,
// CP_THREAD_ACP, CP_UTF8, UTF-7 (65000) or any page the backend knows. An empty input gives an
// empty output whatever the page. Nothing on failure, with GetLastError saying why:
// ERROR_INVALID_PARAMETER for a page the platform lacks, ERROR_INVALID_FLAGS for Fail in UTF-7,
// ERROR_NO_UNICODE_TRANSLATION for input that does not convert exactly under Fail, and
// ERROR_NOT_ENOUGH_MEMORY when there is no memory for the output or an int cannot count it.
std::optional<std::string> NarrowToCodePage(std::uint32_t codePage, std::u16string_view text,
                                            Unconvertible unconvertible);
std::optional<std::u16string> WidenFromCodePage(std::uint32_t codePage, std::string_view bytes,
                                                Unconvertible unconvertible);

// Takes the pieces of a conversion as they are made; each piece's bytes live only until Take
// returns.
class NarrowedPieces {
  public:
    // The bytes of the next whole characters; false stops the conversion.
    virtual bool Take(std::string_view bytes) = 0;

  protected:
    ~NarrowedPieces() = default;
};

class TextPieces;

// NarrowToCodePage's bytes, checks and errors for a text converted only to be written: the text
// in pieces of whole characters (os/TextPieces.h), each converted into the same small room and
// handed over before the next is read, so that a long text stays in memory that is already at
// hand. UTF-7, whose bytes carry a state from one character to the next, goes in one piece. The
// page and the flags are checked before the first piece: when the platform refuses them, nothing
// is handed over. True once every piece was handed over or Take stopped the conversion; false
// with the last error set when a piece failed to convert, after the pieces before it were handed
// over.
bool NarrowToCodePageInPieces(std::uint32_t codePage, TextPieces& text, Unconvertible unconvertible,
                              NarrowedPieces& pieces);

// ---- WinSock 1.1 sockets ----

// SOCKET: an unsigned number on Windows, a file descriptor on Linux.
using Socket = std::uintptr_t;
inline constexpr Socket InvalidSocket = ~Socket{0};
inline constexpr int SocketError = -1;

// MAKEWORD(1, 1): the major version in the low byte, the minor in the high byte.
inline constexpr std::uint16_t WinSockVersion11 = 0x0101;
inline constexpr int AfInet = 2;
inline constexpr int SockStream = 1;
inline constexpr std::int32_t FionBio = static_cast<std::int32_t>(0x8004667Eu);
// IPPROTO_TCP and TCP_NODELAY, the one socket option the library sets.
inline constexpr int IpProtoTcp = 6;
inline constexpr int TcpNoDelay = 1;

// WinSock error numbers, as WSAGetLastError reports them.
inline constexpr int WsaEIntr = 10004;
inline constexpr int WsaEAcces = 10013;
inline constexpr int WsaEFault = 10014;
inline constexpr int WsaEInval = 10022;
inline constexpr int WsaEMFile = 10024;
inline constexpr int WsaEWouldBlock = 10035;
inline constexpr int WsaEAlready = 10037;
inline constexpr int WsaENotSock = 10038;
inline constexpr int WsaEMsgSize = 10040;
inline constexpr int WsaENoProtoOpt = 10042;
inline constexpr int WsaEProtoNoSupport = 10043;
inline constexpr int WsaESockTNoSupport = 10044;
inline constexpr int WsaEOpNotSupp = 10045;
inline constexpr int WsaEAfNoSupport = 10047;
inline constexpr int WsaEAddrInUse = 10048;
inline constexpr int WsaEAddrNotAvail = 10049;
inline constexpr int WsaENetDown = 10050;
inline constexpr int WsaENetUnreach = 10051;
inline constexpr int WsaEConnAborted = 10053;
inline constexpr int WsaEConnReset = 10054;
inline constexpr int WsaENoBufs = 10055;
inline constexpr int WsaEIsConn = 10056;
inline constexpr int WsaENotConn = 10057;
inline constexpr int WsaETimedOut = 10060;
inline constexpr int WsaEConnRefused = 10061;
inline constexpr int WsaEHostUnreach = 10065;
inline constexpr int WsaVerNotSupported = 10092;
inline constexpr int WsaNotInitialised = 10093;

// The part of WSADATA the library reads.
struct WsaData {
    std::uint16_t wVersion;
    std::uint16_t wHighVersion;
};

// sockaddr_in, 16 bytes; port and address in network byte order.
struct SockAddrIn {
    std::int16_t sinFamily;
    std::uint16_t sinPort;
    std::uint8_t sinAddr[4];
    std::uint8_t sinZero[8];
};

// WSAStartup returns the error number itself; the other calls leave it for WSAGetLastError.
int WSAStartup(std::uint16_t versionRequested, WsaData* data);
int WSACleanup();
int WSAGetLastError();
Socket socket(int addressFamily, int type, int protocol);
int ioctlsocket(Socket s, std::int32_t command, std::uint32_t* argument);
// An int-sized option; the POSIX backend knows only TCP_NODELAY.
int setsockopt(Socket s, int level, int optionName, const void* value, int length);
std::uint16_t htons(std::uint16_t hostShort);
int connect(Socket s, const SockAddrIn* name, int nameLength);
int send(Socket s, const void* buffer, int length, int flags);
int recv(Socket s, void* buffer, int length, int flags);
int closesocket(Socket s);

// What a wait on one socket waits for. Connected is Writable with WinSock's one difference: a
// connect that failed, which WinSock reports in no set asked for or (Wine) as readable, is never
// taken for a connection.
enum class SocketCondition { Writable, Connected, Readable };
enum class SocketWaitResult { Ready, TimedOut, Failed };

// In the library's own terms rather than WinSock's: waits up to timeoutMs
// for s to meet the condition. Failed leaves the reason for WSAGetLastError.
SocketWaitResult WaitForSocket(Socket s, SocketCondition condition, std::uint32_t timeoutMs);

// ---- USB interfaces ----

// The printer-class interfaces of USB devices, or the USB devices themselves.
enum class UsbInterfaceClass { Printer, Device };

struct UsbInterface {
    // What CreateFileW opens; empty when the platform could not give the path.
    std::u16string path;
    // Nothing where the platform does not know the ID.
    std::optional<std::uint16_t> vendorId;
    std::optional<std::uint16_t> productId;
    bool active = false;
    // The class's default interface.
    bool isDefault = false;
    bool removed = false;
};

// The present interfaces of the class in the platform's order, at most maxCount of them, the
// platform looking no further; nothing, with the last error set, when there is no list to be had.
// Throws std::bad_alloc.
std::optional<std::vector<UsbInterface>> ListUsbInterfaces(UsbInterfaceClass interfaceClass,
                                                           std::size_t maxCount);

}  // namespace mox::platform
