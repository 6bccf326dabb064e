#pragma once
// The operating-system calls the library relies on. Each one mirrors the Win32 call of the same
// name: same arguments in the same order, same results and the same failure values, so that the
// Win32 backend is a plain forwarder and every other backend imitates Windows.
//
// Exactly one backend is linked into a binary: POSIX for the Linux library, Win32 for the DLL,
// the recording fake for unit tests.

#include <cstdint>

namespace mox::platform {

// HANDLE on Windows, a file descriptor on Linux.
using OsHandle = std::intptr_t;
inline constexpr OsHandle InvalidHandleValue = -1;
// What an emptied table entry holds; never a handle of an open device.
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
Bool GetCommTimeouts(OsHandle file, CommTimeouts* timeouts);
Bool SetCommTimeouts(OsHandle file, CommTimeouts* timeouts);
Bool GetCommState(OsHandle file, Dcb* dcb);
Bool SetCommState(OsHandle file, Dcb* dcb);
Bool CloseHandle(OsHandle object);
Dword GetLastError();

int MultiByteToWideChar(std::uint32_t codePage, Dword flags, const char* multiByte,
                        int multiByteCount, char16_t* wide, int wideCount);
int WideCharToMultiByte(std::uint32_t codePage, Dword flags, const char16_t* wide, int wideCount,
                        char* multiByte, int multiByteCount, const char* defaultChar,
                        Bool* usedDefaultChar);

}  // namespace mox::platform
