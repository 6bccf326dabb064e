// The platform functions of os/Platform.h, answered by the recording fake.

#include <algorithm>
#include <cstring>
#include <string>

#include "tests/fake/FakePlatform.h"
#include "tests/fake/Utf8.h"

namespace mox::platform {

using fake::Fake;
using fake::Outcome;

namespace {

// The usual return of a failed call: FALSE, INVALID_HANDLE_VALUE or 0 with the error noted.
template <typename Result>
Result Failure(Dword error, Result result) {
    Fake().SetLastError(error);
    return result;
}

std::u16string_view WideText(const char16_t* text, int count) {
    if (count >= 0) return {text, static_cast<std::size_t>(count)};
    return text;
}

std::string_view NarrowText(const char* text, int count) {
    if (count >= 0) return {text, static_cast<std::size_t>(count)};
    return text;
}

OsHandle OpenDevice(const char* function, std::string name, Dword desiredAccess, Dword shareMode,
                    void* securityAttributes, Dword creationDisposition, Dword flagsAndAttributes,
                    OsHandle templateFile) {
    const std::string description = std::string(function) + " \"" + name + "\"";
    const bool nameless = name.empty();
    Fake().Record(function, fake::CreateFileArgs{std::move(name), desiredAccess, shareMode,
                                                 securityAttributes, creationDisposition,
                                                 flagsAndAttributes, templateFile});
    const Outcome outcome = Fake().TakeOutcome(function);
    if (!outcome.succeeds) return Failure(outcome.error, InvalidHandleValue);
    // Windows refuses an empty path before it looks for a device.
    if (nameless) return Failure(ErrorPathNotFound, InvalidHandleValue);
    return Fake().HandOut(description);
}

// The port's settings before the library changes them: far from what it will set, so a value
// that survives is seen.
Dcb CurrentLineSettings() {
    Dcb current{};
    current.dcbLength = sizeof(Dcb);
    current.baudRate = 9600;
    current.fBinary = 1;
    current.fDtrControl = DtrControlEnable;
    current.fRtsControl = 1;
    current.xonLim = 2048;
    current.xoffLim = 512;
    current.byteSize = 8;
    current.xonChar = 0x11;
    current.xoffChar = 0x13;
    return current;
}

constexpr CommTimeouts CurrentTimeouts{0xFFFFFFFFu, 0, 0, 0, 5000};

// GetCommTimeouts and GetCommState: the port's current record, or the scripted fill.
template <typename Record>
Bool ReadRecord(const char* function, OsHandle file, Record* record, const Record& current) {
    Fake().Record(function, fake::RecordArgs{file, fake::BytesOf(*record)});
    if (!Fake().Use(function, file)) return Failure(ErrorInvalidHandle, 0);
    const Outcome outcome = Fake().TakeOutcome(function);
    if (!outcome.succeeds) return Failure(outcome.error, 0);
    if (outcome.fill) {
        std::memset(record, *outcome.fill, sizeof *record);
    } else {
        *record = current;
    }
    return 1;
}

template <typename Record>
Bool WriteRecord(const char* function, OsHandle file, const Record* record) {
    Fake().Record(function, fake::RecordArgs{file, fake::BytesOf(*record)});
    if (!Fake().Use(function, file)) return Failure(ErrorInvalidHandle, 0);
    const Outcome outcome = Fake().TakeOutcome(function);
    return outcome.succeeds ? 1 : Failure(outcome.error, 0);
}

// Both converters: the size query, the conversion, and Windows' argument checks.
template <typename Unit, typename Converted>
int FinishConversion(const char* function, const Converted& converted, Unit* output,
                     int outputCount) {
    const Outcome outcome = Fake().TakeOutcome(function);
    if (!outcome.succeeds) return Failure(outcome.error, 0);
    const int needed = static_cast<int>(converted.size());
    if (outputCount == 0) return needed;
    if (outputCount < needed) return Failure(ErrorInsufficientBuffer, 0);
    std::copy(converted.begin(), converted.end(), output);
    return needed;
}

}  // namespace

OsHandle CreateFileW(const char16_t* fileName, Dword desiredAccess, Dword shareMode,
                     void* securityAttributes, Dword creationDisposition, Dword flagsAndAttributes,
                     OsHandle templateFile) {
    return OpenDevice("CreateFileW", fake::Utf16ToUtf8(fileName ? fileName : u""), desiredAccess,
                      shareMode, securityAttributes, creationDisposition, flagsAndAttributes,
                      templateFile);
}

OsHandle CreateFileA(const char* fileName, Dword desiredAccess, Dword shareMode,
                     void* securityAttributes, Dword creationDisposition, Dword flagsAndAttributes,
                     OsHandle templateFile) {
    return OpenDevice("CreateFileA", fileName ? fileName : "", desiredAccess, shareMode,
                      securityAttributes, creationDisposition, flagsAndAttributes, templateFile);
}

Bool ReadFile(OsHandle file, void* buffer, Dword bytesToRead, Dword* bytesRead, void* overlapped) {
    Fake().Record("ReadFile", fake::TransferArgs{file, buffer, bytesToRead, overlapped});
    if (bytesRead != nullptr) *bytesRead = 0;
    if (!Fake().Use("ReadFile", file)) return Failure(ErrorInvalidHandle, 0);
    const Outcome outcome = Fake().TakeOutcome("ReadFile");
    if (!outcome.succeeds) return Failure(outcome.error, 0);
    if (buffer == nullptr && bytesToRead != 0) return Failure(ErrorInvalidParameter, 0);
    const std::string arrived = Fake().TakeReadBytes(file, bytesToRead);
    if (!arrived.empty()) std::memcpy(buffer, arrived.data(), arrived.size());
    if (bytesRead != nullptr) *bytesRead = static_cast<Dword>(arrived.size());
    return 1;
}

Bool WriteFile(OsHandle file, const void* buffer, Dword bytesToWrite, Dword* bytesWritten,
               void* overlapped) {
    Fake().Record("WriteFile", fake::TransferArgs{file, buffer, bytesToWrite, overlapped});
    if (bytesWritten != nullptr) *bytesWritten = 0;
    if (!Fake().Use("WriteFile", file)) return Failure(ErrorInvalidHandle, 0);
    const Outcome outcome = Fake().TakeOutcome("WriteFile");
    if (!outcome.succeeds) return Failure(outcome.error, 0);
    if (buffer == nullptr && bytesToWrite != 0) return Failure(ErrorInvalidParameter, 0);
    const Dword written = std::min(outcome.transferred.value_or(bytesToWrite), bytesToWrite);
    Fake().NoteWritten(file, buffer, written);
    if (bytesWritten != nullptr) *bytesWritten = outcome.transferred.value_or(bytesToWrite);
    return 1;
}

Bool PurgeComm(OsHandle file, Dword flags) {
    Fake().Record("PurgeComm", fake::PurgeArgs{file, flags});
    if (!Fake().Use("PurgeComm", file)) return Failure(ErrorInvalidHandle, 0);
    const Outcome outcome = Fake().TakeOutcome("PurgeComm");
    return outcome.succeeds ? 1 : Failure(outcome.error, 0);
}

Bool FlushFileBuffers(OsHandle file) {
    Fake().Record("FlushFileBuffers", fake::FlushArgs{file});
    if (!Fake().Use("FlushFileBuffers", file)) return Failure(ErrorInvalidHandle, 0);
    const Outcome outcome = Fake().TakeOutcome("FlushFileBuffers");
    return outcome.succeeds ? 1 : Failure(outcome.error, 0);
}

Bool GetCommTimeouts(OsHandle file, CommTimeouts* timeouts) {
    return ReadRecord("GetCommTimeouts", file, timeouts, CurrentTimeouts);
}

Bool SetCommTimeouts(OsHandle file, CommTimeouts* timeouts) {
    return WriteRecord("SetCommTimeouts", file, timeouts);
}

Bool GetCommState(OsHandle file, Dcb* dcb) {
    return ReadRecord("GetCommState", file, dcb, CurrentLineSettings());
}

Bool SetCommState(OsHandle file, Dcb* dcb) {
    return WriteRecord("SetCommState", file, dcb);
}

Bool CloseHandle(OsHandle object) {
    Fake().Record("CloseHandle", fake::CloseArgs{object});
    if (!Fake().Close(object)) return Failure(ErrorInvalidHandle, 0);
    const Outcome outcome = Fake().TakeOutcome("CloseHandle");
    return outcome.succeeds ? 1 : Failure(outcome.error, 0);
}

Dword GetLastError() {
    Fake().Record("GetLastError", fake::NoArgs{});
    return Fake().LastError();
}

int MultiByteToWideChar(std::uint32_t codePage, Dword flags, const char* multiByte,
                        int multiByteCount, char16_t* wide, int wideCount) {
    const bool badArguments = multiByte == nullptr || multiByteCount == 0 || wideCount < 0 ||
                              (wide == nullptr && wideCount != 0);
    const std::string_view input =
        badArguments ? std::string_view{} : NarrowText(multiByte, multiByteCount);
    Fake().Record("MultiByteToWideChar",
                  fake::ConversionArgs{codePage, flags, std::string(input), multiByteCount, wide,
                                       wideCount, nullptr, nullptr});
    if (badArguments) return Failure(ErrorInvalidParameter, 0);
    std::u16string converted = fake::Utf8ToUtf16(input);
    // Malformed input comes back changed from the round trip.
    if ((flags & MbErrInvalidChars) != 0 && fake::Utf16ToUtf8(converted) != input) {
        return Failure(ErrorNoUnicodeTranslation, 0);
    }
    if (multiByteCount < 0) converted += u'\0';
    return FinishConversion("MultiByteToWideChar", converted, wide, wideCount);
}

int WideCharToMultiByte(std::uint32_t codePage, Dword flags, const char16_t* wide, int wideCount,
                        char* multiByte, int multiByteCount, const char* defaultChar,
                        Bool* usedDefaultChar) {
    const bool badArguments = wide == nullptr || wideCount == 0 || multiByteCount < 0 ||
                              (multiByte == nullptr && multiByteCount != 0);
    const std::u16string_view input =
        badArguments ? std::u16string_view{} : WideText(wide, wideCount);
    Fake().Record("WideCharToMultiByte",
                  fake::ConversionArgs{codePage, flags, fake::Utf16ToUtf8(input), wideCount,
                                       multiByte, multiByteCount, defaultChar, usedDefaultChar});
    if (badArguments) return Failure(ErrorInvalidParameter, 0);
    std::string converted = fake::Utf16ToUtf8(input);
    if (wideCount < 0) converted += '\0';
    if (usedDefaultChar != nullptr) *usedDefaultChar = 0;
    return FinishConversion("WideCharToMultiByte", converted, multiByte, multiByteCount);
}

}  // namespace mox::platform
