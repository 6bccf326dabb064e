// The platform interface on Windows: each call goes straight to the Win32 function of the same
// name. Only the types are translated: the project's records are copied field by field, since
// their layout is the project's and not guaranteed to match the SDK's.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <type_traits>

#include "os/Platform.h"

namespace mox::platform {

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 text passes to Win32 unconverted");
static_assert(std::is_same_v<Bool, BOOL>, "BOOL results and flags pass unconverted");
static_assert(sizeof(OsHandle) == sizeof(HANDLE));

HANDLE ToNative(OsHandle handle) {
    return reinterpret_cast<HANDLE>(handle);
}
OsHandle FromNative(HANDLE handle) {
    return reinterpret_cast<OsHandle>(handle);
}

const wchar_t* ToNative(const char16_t* text) {
    return reinterpret_cast<const wchar_t*>(text);
}

COMMTIMEOUTS ToNative(const CommTimeouts& timeouts) {
    COMMTIMEOUTS native{};
    native.ReadIntervalTimeout = timeouts.readIntervalTimeout;
    native.ReadTotalTimeoutMultiplier = timeouts.readTotalTimeoutMultiplier;
    native.ReadTotalTimeoutConstant = timeouts.readTotalTimeoutConstant;
    native.WriteTotalTimeoutMultiplier = timeouts.writeTotalTimeoutMultiplier;
    native.WriteTotalTimeoutConstant = timeouts.writeTotalTimeoutConstant;
    return native;
}

CommTimeouts FromNative(const COMMTIMEOUTS& native) {
    CommTimeouts timeouts{};
    timeouts.readIntervalTimeout = native.ReadIntervalTimeout;
    timeouts.readTotalTimeoutMultiplier = native.ReadTotalTimeoutMultiplier;
    timeouts.readTotalTimeoutConstant = native.ReadTotalTimeoutConstant;
    timeouts.writeTotalTimeoutMultiplier = native.WriteTotalTimeoutMultiplier;
    timeouts.writeTotalTimeoutConstant = native.WriteTotalTimeoutConstant;
    return timeouts;
}

DCB ToNative(const Dcb& dcb) {
    DCB native{};
    native.DCBlength = dcb.dcbLength;
    native.BaudRate = dcb.baudRate;
    native.fBinary = dcb.fBinary;
    native.fParity = dcb.fParity;
    native.fOutxCtsFlow = dcb.fOutxCtsFlow;
    native.fOutxDsrFlow = dcb.fOutxDsrFlow;
    native.fDtrControl = dcb.fDtrControl;
    native.fDsrSensitivity = dcb.fDsrSensitivity;
    native.fTXContinueOnXoff = dcb.fTXContinueOnXoff;
    native.fOutX = dcb.fOutX;
    native.fInX = dcb.fInX;
    native.fErrorChar = dcb.fErrorChar;
    native.fNull = dcb.fNull;
    native.fRtsControl = dcb.fRtsControl;
    native.fAbortOnError = dcb.fAbortOnError;
    native.fDummy2 = dcb.fDummy2;
    native.wReserved = dcb.wReserved;
    native.XonLim = dcb.xonLim;
    native.XoffLim = dcb.xoffLim;
    native.ByteSize = dcb.byteSize;
    native.Parity = dcb.parity;
    native.StopBits = dcb.stopBits;
    native.XonChar = dcb.xonChar;
    native.XoffChar = dcb.xoffChar;
    native.ErrorChar = dcb.errorChar;
    native.EofChar = dcb.eofChar;
    native.EvtChar = dcb.evtChar;
    native.wReserved1 = dcb.wReserved1;
    return native;
}

Dcb FromNative(const DCB& native) {
    Dcb dcb{};
    dcb.dcbLength = native.DCBlength;
    dcb.baudRate = native.BaudRate;
    dcb.fBinary = native.fBinary;
    dcb.fParity = native.fParity;
    dcb.fOutxCtsFlow = native.fOutxCtsFlow;
    dcb.fOutxDsrFlow = native.fOutxDsrFlow;
    dcb.fDtrControl = native.fDtrControl;
    dcb.fDsrSensitivity = native.fDsrSensitivity;
    dcb.fTXContinueOnXoff = native.fTXContinueOnXoff;
    dcb.fOutX = native.fOutX;
    dcb.fInX = native.fInX;
    dcb.fErrorChar = native.fErrorChar;
    dcb.fNull = native.fNull;
    dcb.fRtsControl = native.fRtsControl;
    dcb.fAbortOnError = native.fAbortOnError;
    dcb.fDummy2 = native.fDummy2;
    dcb.wReserved = native.wReserved;
    dcb.xonLim = native.XonLim;
    dcb.xoffLim = native.XoffLim;
    dcb.byteSize = native.ByteSize;
    dcb.parity = native.Parity;
    dcb.stopBits = native.StopBits;
    dcb.xonChar = native.XonChar;
    dcb.xoffChar = native.XoffChar;
    dcb.errorChar = native.ErrorChar;
    dcb.eofChar = native.EofChar;
    dcb.evtChar = native.EvtChar;
    dcb.wReserved1 = native.wReserved1;
    return dcb;
}

// Win32 reads and fills its own record; the caller's record is copied in first, so that what
// Win32 leaves alone comes back as the caller had it.
template <typename Record, typename Call>
Bool InOutRecord(Record* record, Call&& call) {
    if (record == nullptr) return call(nullptr);
    auto native = ToNative(*record);
    const Bool result = call(&native);
    *record = FromNative(native);
    return result;
}

template <typename Record, typename Call>
Bool InRecord(Record* record, Call&& call) {
    if (record == nullptr) return call(nullptr);
    auto native = ToNative(*record);
    return call(&native);
}

// DWORD is unsigned long and Dword unsigned int: both 32 bits, distinct types.
template <typename Call>
Bool WithCount(Dword* count, Call&& call) {
    if (count == nullptr) return call(nullptr);
    DWORD native = *count;
    const Bool result = call(&native);
    *count = native;
    return result;
}

}  // namespace

OsHandle CreateFileW(const char16_t* fileName, Dword desiredAccess, Dword shareMode,
                     void* securityAttributes, Dword creationDisposition, Dword flagsAndAttributes,
                     OsHandle templateFile) {
    return FromNative(::CreateFileW(ToNative(fileName), desiredAccess, shareMode,
                                    static_cast<LPSECURITY_ATTRIBUTES>(securityAttributes),
                                    creationDisposition, flagsAndAttributes,
                                    ToNative(templateFile)));
}

OsHandle CreateFileA(const char* fileName, Dword desiredAccess, Dword shareMode,
                     void* securityAttributes, Dword creationDisposition, Dword flagsAndAttributes,
                     OsHandle templateFile) {
    return FromNative(::CreateFileA(
        fileName, desiredAccess, shareMode, static_cast<LPSECURITY_ATTRIBUTES>(securityAttributes),
        creationDisposition, flagsAndAttributes, ToNative(templateFile)));
}

Bool ReadFile(OsHandle file, void* buffer, Dword bytesToRead, Dword* bytesRead, void* overlapped) {
    return WithCount(bytesRead, [&](DWORD* count) {
        return ::ReadFile(ToNative(file), buffer, bytesToRead, count,
                          static_cast<LPOVERLAPPED>(overlapped));
    });
}

Bool WriteFile(OsHandle file, const void* buffer, Dword bytesToWrite, Dword* bytesWritten,
               void* overlapped) {
    return WithCount(bytesWritten, [&](DWORD* count) {
        return ::WriteFile(ToNative(file), buffer, bytesToWrite, count,
                           static_cast<LPOVERLAPPED>(overlapped));
    });
}

Bool PurgeComm(OsHandle file, Dword flags) {
    return ::PurgeComm(ToNative(file), flags);
}

Bool FlushFileBuffers(OsHandle file) {
    return ::FlushFileBuffers(ToNative(file));
}

Bool GetCommTimeouts(OsHandle file, CommTimeouts* timeouts) {
    return InOutRecord(
        timeouts, [&](COMMTIMEOUTS* native) { return ::GetCommTimeouts(ToNative(file), native); });
}

Bool SetCommTimeouts(OsHandle file, CommTimeouts* timeouts) {
    return InRecord(
        timeouts, [&](COMMTIMEOUTS* native) { return ::SetCommTimeouts(ToNative(file), native); });
}

Bool GetCommState(OsHandle file, Dcb* dcb) {
    return InOutRecord(dcb, [&](DCB* native) { return ::GetCommState(ToNative(file), native); });
}

Bool SetCommState(OsHandle file, Dcb* dcb) {
    return InRecord(dcb, [&](DCB* native) { return ::SetCommState(ToNative(file), native); });
}

Bool CloseHandle(OsHandle object) {
    return ::CloseHandle(ToNative(object));
}

Dword GetLastError() {
    return ::GetLastError();
}

}  // namespace mox::platform
