// The platform functions of os/Platform.h, answered by the recording fake.

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "os/TextPieces.h"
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

// Both CreateFile variants end here. The call is recorded before anything can fail, so refused
// opens show up in the record too, and a scripted failure wins over the check for an empty name.
OsHandle OpenDevice(const char* function, std::string name, Dword desiredAccess, Dword shareMode,
                    void* securityAttributes, Dword creationDisposition, Dword flagsAndAttributes,
                    OsHandle templateFile) {
    // The description and the nameless flag are taken first because the name is moved into the
    // record below. For CreateFileW and COM3 the description reads CreateFileW "COM3".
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

// GetCommTimeouts answers with this whenever no fill is scripted, even after a successful
// SetCommTimeouts, because WriteRecord only records what it was given.
constexpr CommTimeouts CurrentTimeouts{0xFFFFFFFFu, 0, 0, 0, 5000};

// GetCommTimeouts and GetCommState: the port's current record, or the scripted fill.
template <typename Record>
Bool ReadRecord(const char* function, OsHandle file, Record* record, const Record& current) {
    // The bytes are captured before the record is overwritten, so a test sees what the caller
    // passed in, such as a size field it had to preset. The record is dereferenced here without a
    // check and must not be null.
    Fake().Record(function, fake::RecordArgs{file, fake::BytesOf(*record)});
    // The handle is checked before the script is asked, so a call on a bad handle fails with
    // ErrorInvalidHandle and does not ask for an outcome. The read, write, purge and flush calls
    // keep the same order.
    if (!Fake().Use(function, file)) return Failure(ErrorInvalidHandle, 0);
    const Outcome outcome = Fake().TakeOutcome(function);
    if (!outcome.succeeds) return Failure(outcome.error, 0);
    if (outcome.fill) {
        // Sets each byte of the record to the one scripted value, size fields included: a fill of
        // 0xFF makes a 32-bit field 0xFFFFFFFF.
        std::memset(record, *outcome.fill, sizeof *record);
    } else {
        *record = current;
    }
    return 1;
}

// SetCommTimeouts and SetCommState: the record's bytes are kept for the test to compare, but
// nothing is applied to what the matching Get call returns. The record must not be null.
template <typename Record>
Bool WriteRecord(const char* function, OsHandle file, const Record* record) {
    Fake().Record(function, fake::RecordArgs{file, fake::BytesOf(*record)});
    if (!Fake().Use(function, file)) return Failure(ErrorInvalidHandle, 0);
    const Outcome outcome = Fake().TakeOutcome(function);
    return outcome.succeeds ? 1 : Failure(outcome.error, 0);
}

// Both converters: a scripted failure or text comes first. The fake's every code page is UTF-8,
// and input converts exactly when it comes back unchanged from the round trip. pieceBytes, when
// given, takes the scripted size of the pieces the conversion is handed over in.
template <typename Text, typename FromScript>
std::optional<Text> FinishConversion(const char* function, fake::ConversionArgs args,
                                     Text converted, bool exact, FromScript fromScript,
                                     std::optional<std::size_t>* pieceBytes = nullptr) {
    // Copied out because args is moved into the record on the next line.
    const Unconvertible unconvertible = args.unconvertible;
    Fake().Record(function, std::move(args));
    const Outcome outcome = Fake().TakeOutcome(function);
    // Set before the outcome is judged, so the caller's value is written on failure as well.
    if (pieceBytes != nullptr) *pieceBytes = outcome.pieceBytes;
    // An empty optional means the conversion failed; a conversion that yields no text returns an
    // empty string instead.
    if (!outcome.succeeds) return Failure(outcome.error, std::optional<Text>{});
    // Scripted text skips the exactness check, so it is returned even when the input would not
    // convert and the caller asked for Fail.
    if (outcome.converted) return fromScript(*outcome.converted);
    // With any other setting, inexact input still succeeds and yields whatever the fake's
    // converter made of it.
    if (unconvertible == Unconvertible::Fail && !exact) {
        return Failure(ErrorNoUnicodeTranslation, std::optional<Text>{});
    }
    return converted;
}

}  // namespace

// The name is recorded as UTF-8, so tests compare it as a plain string. A null name is treated as
// an empty one and ends in ErrorPathNotFound, unless the script fails the call first.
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

// Checks run in a fixed order: handle, scripted outcome, buffer, then the bytes waiting for this
// handle. Having no bytes is not an error: the call succeeds with a count of 0, as a read that
// timed out does.
Bool ReadFile(OsHandle file, void* buffer, Dword bytesToRead, Dword* bytesRead, void* overlapped) {
    Fake().Record("ReadFile", fake::TransferArgs{file, buffer, bytesToRead, overlapped});
    // Cleared before any check, so each failure path leaves a count of 0 and not the caller's old
    // value.
    if (bytesRead != nullptr) *bytesRead = 0;
    if (!Fake().Use("ReadFile", file)) return Failure(ErrorInvalidHandle, 0);
    const Outcome outcome = Fake().TakeOutcome("ReadFile");
    if (!outcome.succeeds) return Failure(outcome.error, 0);
    if (buffer == nullptr && bytesToRead != 0) return Failure(ErrorInvalidParameter, 0);
    bool lineEnded = false;
    const std::string arrived = Fake().TakeReadBytes(file, bytesToRead, lineEnded);
    // Anything in arrived is dropped here and the count stays 0.
    if (lineEnded) return Failure(ErrorDeviceNotConnected, 0);
    // The guard keeps memcpy away from a null buffer, which is allowed when bytesToRead is 0. The
    // copy has no bound of its own and relies on TakeReadBytes returning no more than bytesToRead.
    if (!arrived.empty()) std::memcpy(buffer, arrived.data(), arrived.size());
    if (bytesRead != nullptr) *bytesRead = static_cast<Dword>(arrived.size());
    return 1;
}

// As in ReadFile, the count is cleared first and a bad handle is refused before the script is
// asked. The bytes that count as delivered go to NoteWritten under the handle, for a partly failed
// write too.
Bool WriteFile(OsHandle file, const void* buffer, Dword bytesToWrite, Dword* bytesWritten,
               void* overlapped) {
    Fake().Record("WriteFile", fake::TransferArgs{file, buffer, bytesToWrite, overlapped});
    if (bytesWritten != nullptr) *bytesWritten = 0;
    if (!Fake().Use("WriteFile", file)) return Failure(ErrorInvalidHandle, 0);
    const Outcome outcome = Fake().TakeOutcome("WriteFile");
    if (!outcome.succeeds) {
        // A write that fails part-way has still delivered its first bytes, as a full disk does.
        const Dword written = std::min(outcome.transferred.value_or(0), bytesToWrite);
        // With 3 bytes scripted for a failing write of 10, the first 3 are noted, the count says 3
        // and the call still returns 0 with the error. Without a scripted count, nothing is
        // delivered.
        if (buffer != nullptr) Fake().NoteWritten(file, buffer, written);
        if (bytesWritten != nullptr) *bytesWritten = written;
        return Failure(outcome.error, 0);
    }
    if (buffer == nullptr && bytesToWrite != 0) return Failure(ErrorInvalidParameter, 0);
    // Limited to bytesToWrite so that NoteWritten never reads past the caller's buffer.
    const Dword written = std::min(outcome.transferred.value_or(bytesToWrite), bytesToWrite);
    Fake().NoteWritten(file, buffer, written);
    // Reports the scripted count without the limit, so a test can make the call claim more than it
    // was given: 12 scripted for a 10-byte write notes 10 bytes and reports 12.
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
    // The fake's Close runs before the scripted outcome is taken, so a scripted failure is
    // reported for a handle that Close has already accepted.
    if (!Fake().Close(object)) return Failure(ErrorInvalidHandle, 0);
    const Outcome outcome = Fake().TakeOutcome("CloseHandle");
    return outcome.succeeds ? 1 : Failure(outcome.error, 0);
}

// Not recorded: how often the library looks at the clock is its own business.
Dword GetTickCount() {
    return Fake().Now();
}

// Recorded, unlike GetTickCount, so it takes its own place in the list of calls a test compares.
// The functions in this backend note an error only when they fail; a success leaves the earlier
// one standing.
Dword GetLastError() {
    Fake().Record("GetLastError", fake::NoArgs{});
    return Fake().LastError();
}

namespace {

// Recorded and scripted as NarrowToCodePage, the bytes handed over whole unless the script asks
// for pieces.
std::optional<std::string> ScriptedNarrowing(std::uint32_t codePage, std::u16string_view text,
                                             Unconvertible unconvertible,
                                             std::optional<std::size_t>* pieceBytes) {
    // The UTF-8 form serves twice: as the input text in the record and as the result. Converting
    // it back and comparing with the original text decides whether the input was exact.
    std::string converted = fake::Utf16ToUtf8(text);
    const bool exact = fake::Utf8ToUtf16(converted) == text;
    return FinishConversion(
        "NarrowToCodePage", {codePage, converted, unconvertible}, converted, exact,
        [](const std::string& scripted) { return scripted; }, pieceBytes);
}

}  // namespace

std::optional<std::string> NarrowToCodePage(std::uint32_t codePage, std::u16string_view text,
                                            Unconvertible unconvertible) {
    return ScriptedNarrowing(codePage, text, unconvertible, nullptr);
}

// False only when the conversion fails, and then no piece has been handed over. A receiver that
// stops early by returning false from Take still gives true.
bool NarrowToCodePageInPieces(std::uint32_t codePage, TextPieces& pieceText,
                              Unconvertible unconvertible, NarrowedPieces& pieces) {
    const std::u16string_view text = pieceText.Rest();
    // Empty text returns before the conversion, so no call is recorded and no scripted outcome is
    // taken.
    if (text.empty()) return true;
    std::optional<std::size_t> pieceBytes;
    const std::optional<std::string> narrow =
        ScriptedNarrowing(codePage, text, unconvertible, &pieceBytes);
    if (!narrow) return false;
    const std::string_view bytes = *narrow;
    // At least 1, because a size of 0 would keep the loop below at the same place for ever. A
    // scripted size of 4 splits 10 bytes into 4, 4 and 2; without one, all bytes go in a single
    // piece. The cut is by bytes and may fall inside a UTF-8 character.
    const std::size_t size = std::max<std::size_t>(1, pieceBytes.value_or(bytes.size()));
    for (std::size_t at = 0; at < bytes.size(); at += size) {
        if (!pieces.Take(bytes.substr(at, size))) break;
    }
    return true;
}

// The mirror of the narrowing: the bytes are recorded as they came, and text scripted as UTF-8 is
// turned into UTF-16 by the function passed last.
std::optional<std::u16string> WidenFromCodePage(std::uint32_t codePage, std::string_view bytes,
                                                Unconvertible unconvertible) {
    std::u16string converted = fake::Utf8ToUtf16(bytes);
    const bool exact = fake::Utf16ToUtf8(converted) == bytes;
    return FinishConversion("WidenFromCodePage", {codePage, std::string(bytes), unconvertible},
                            std::move(converted), exact, fake::Utf8ToUtf16);
}

}  // namespace mox::platform
