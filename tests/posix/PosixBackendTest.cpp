// The POSIX backend called directly: names, errors, opens, time-outs, line settings and code
// pages, on this machine's pseudo-terminals, files and FIFOs.

#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "os/Platform.h"
#include "os/posix/Errors.h"
#include "os/posix/files/DeviceNames.h"
#include "os/posix/text/CodePageNames.h"
#include "tests/codepages/exactness.h"
#include "tests/posix/Interrupted.h"

namespace mox::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
// As the read interval this value does not mean a long pause: with zero totals a read takes what
// is queued and returns at once.
constexpr Dword MaxDword = 0xFFFFFFFFu;

// The cast cuts off fractions, so a wait of 49.9 ms counts as 49. The lower bounds in the tests
// therefore lie a few milliseconds under the nominal time.
std::chrono::milliseconds Since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

// A temporary directory that lives as long as the object; the destructor removes it with all files
// the test put there.
struct Folder {
    Folder() {
        std::string pattern = "/tmp/mox-backend-XXXXXX";
        // mkdtemp writes the final name over the X's in the buffer it is given, hence a writable
        // string and not a literal. The result points into that buffer, so it is copied into path
        // before pattern goes away.
        path = mkdtemp(pattern.data());
    }
    ~Folder() { std::filesystem::remove_all(path); }
    // Creates or truncates the file, writes the contents and closes it before returning, so the
    // caller can open the returned path with no other descriptor on it.
    std::string File(const char* name, const std::string& contents = {}) const {
        const std::string file = path + "/" + name;
        FILE* f = fopen(file.c_str(), "wb");
        fwrite(contents.data(), 1, contents.size(), f);
        fclose(f);
        return file;
    }
    std::string path;
};

// A pseudo-terminal pair: tests open the slave by its path as the port and play the device at the
// other end through the master. The fixture keeps its own slave descriptor open, because on Linux
// reads of the master fail once the last slave descriptor is closed.
struct Pty {
    Pty() {
        char name[128];
        openpty(&master, &slave, name, nullptr, nullptr);
        path = name;
        termios raw{};
        tcgetattr(slave, &raw);
        // Without raw mode the terminal would hold input back until a newline, echo it and
        // translate some bytes. The tests send a few bytes with no newline and expect exactly
        // those.
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
    }
    ~Pty() {
        close(master);
        close(slave);
    }
    // Returns once count bytes are queued at the slave, or when the query fails. There is no time
    // limit, so count must not exceed what was written to the master.
    void WaitForInput(int count) const {
        int queued = 0;
        while (ioctl(slave, FIONREAD, &queued) == 0 && queued < count)
            std::this_thread::sleep_for(1ms);
    }
    int master, slave;
    std::string path;
};

// Opens an existing path for reading and writing through CreateFileA, so the handle is a blocking
// one. The default share mode of 0 makes the open exclusive.
OsHandle Open(const std::string& path, Dword share = 0) {
    return CreateFileA(path.c_str(), GenericRead | GenericWrite, share, nullptr, OpenExisting, 0,
                       0);
}

// ---- names and errors

TEST(DeviceNames, PortNamesMapToDevicesOthersStayPaths) {
    // The device number is one less than the port number, so COM256 becomes ttyS255. COM0, COM257,
    // a leading zero or a trailing letter make it an ordinary path. The device prefix is removed
    // once: where it stands twice, the second one stays and the rest is no longer taken for a
    // port.
    const std::pair<const char*, const char*> cases[] = {
        {"COM1", "/dev/ttyS0"},
        {"com256", "/dev/ttyS255"},
        {"\\\\.\\COM12", "/dev/ttyS11"},
        {"CoM9", "/dev/ttyS8"},
        {"LPT2", "/dev/lp1"},
        {"\\\\.\\lpt1", "/dev/lp0"},
        {"COM257", "COM257"},
        {"COM0", "COM0"},
        {"COM01", "COM01"},
        {"COM1x", "COM1x"},
        {"COM", "COM"},
        {"/dev/pts/3", "/dev/pts/3"},
        {"\\\\.\\\\\\.\\COM1", "\\\\.\\COM1"},
        {"\\\\.\\/dev/usb/lp0", "/dev/usb/lp0"},
        {"", ""},
    };
    for (const auto& [name, path] : cases) EXPECT_EQ(posix::DevicePathForName(name), path) << name;
}

TEST(Errors, ErrnoMapsToTheWindowsNumber) {
    // The mapping is not one to one: EBUSY and EAGAIN both become the sharing violation, 32.
    // ENOTTY becomes 1, the invalid function that the line-setting calls report on a plain file
    // further down.
    const std::pair<int, Dword> cases[] = {
        {ENOENT, 2},    {ENOTDIR, 3},  {EMFILE, 4},       {EACCES, 5},   {EBADF, 6},
        {ENOMEM, 8},    {EROFS, 19},   {EIO, 31},         {EBUSY, 32},   {EAGAIN, 32},
        {EEXIST, 80},   {EINVAL, 87},  {EPIPE, 109},      {ENOSPC, 112}, {ENAMETOOLONG, 206},
        {EILSEQ, 1113}, {ENXIO, 1167}, {ETIMEDOUT, 1460}, {ENOTTY, 1},
    };
    for (const auto& [error, win32] : cases)
        EXPECT_EQ(posix::Win32ErrorFromErrno(error), win32) << error;
}

// ---- opening and closing

TEST(Open, FailuresGiveTheWindowsError) {
    Folder folder;
    const std::string file = folder.File("f");
    struct Case {
        std::string name;
        Dword disposition;
        Dword error;
    };
    // The first two rows both fail with ENOENT on POSIX, yet Windows tells a missing file from a
    // missing directory, so the backend has to look at the parent. Opening a directory for writing
    // is a denied access, and a path that goes on below a plain file is a path not found.
    const Case cases[] = {
        {folder.path + "/missing", OpenExisting, ErrorFileNotFound},
        {folder.path + "/none/missing", OpenExisting, ErrorPathNotFound},
        {"", OpenExisting, ErrorPathNotFound},
        {folder.path, OpenExisting, ErrorAccessDenied},
        {file, 2 /* CREATE_ALWAYS */, ErrorInvalidParameter},
        {file + "/below", OpenExisting, ErrorPathNotFound},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CreateFileA(c.name.c_str(), GenericRead | GenericWrite, 0, nullptr, c.disposition,
                              0, 0),
                  InvalidHandleValue)
            << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    // A null name gives the same error as the empty one above.
    EXPECT_EQ(CreateFileW(nullptr, 0, 0, nullptr, OpenExisting, 0, 0), InvalidHandleValue);
    EXPECT_EQ(GetLastError(), ErrorPathNotFound);
    // A failed open must leave nothing behind: OpenExisting may not create the file it did not
    // find.
    EXPECT_FALSE(std::filesystem::exists(folder.path + "/missing"));
}

TEST(Open, ShareModeZeroIsExclusiveOthersShare) {
    Folder folder;
    const std::string file = folder.File("f");
    const OsHandle first = Open(file);
    ASSERT_NE(first, InvalidHandleValue);
    // The second open comes from the same process and must still be refused. A lock owned by the
    // process, such as a classic fcntl record lock, would let it through.
    EXPECT_EQ(Open(file), InvalidHandleValue);
    EXPECT_EQ(GetLastError(), ErrorSharingViolation);
    EXPECT_TRUE(CloseHandle(first));
    // Share mode 3 allows others to read and write, so both opens succeed side by side. They also
    // show that closing the first handle gave up its exclusive hold.
    const OsHandle shared1 = Open(file, 3), shared2 = Open(file, 3);
    EXPECT_NE(shared1, InvalidHandleValue);
    EXPECT_NE(shared2, InvalidHandleValue);
    CloseHandle(shared1);
    CloseHandle(shared2);
}

TEST(Open, WideNamesAreUtf8AndNarrowHandlesBlock) {
    Folder folder;
    // The literal is split because f is a hexadecimal digit and would otherwise be read as part of
    // the escape before it.
    folder.File(
        "pr\xC3\xBC"
        "f");
    // Widening byte by byte is right only for ASCII, which the folder's path is. The ü is written
    // as one UTF-16 unit here and has to reach the file named with its two UTF-8 bytes.
    const std::u16string wide =
        std::u16string(folder.path.begin(), folder.path.end()) + u"/pr\u00FCf";
    const OsHandle w =
        CreateFileW(wide.c_str(), GenericRead | GenericWrite, 0, nullptr, OpenExisting, 0, 0);
    ASSERT_NE(w, InvalidHandleValue);
    // The handle's value is the descriptor number, so fcntl can ask it directly. Handles from
    // CreateFileW are non-blocking and are not passed on to programs started with exec; the one
    // from CreateFileA below must block.
    EXPECT_NE(fcntl(static_cast<int>(w), F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(fcntl(static_cast<int>(w), F_GETFD) & FD_CLOEXEC, 0);
    CloseHandle(w);
    const OsHandle a = Open(folder.path +
                            "/pr\xC3\xBC"
                            "f");
    ASSERT_NE(a, InvalidHandleValue);
    EXPECT_EQ(fcntl(static_cast<int>(a), F_GETFL) & O_NONBLOCK, 0);
    CloseHandle(a);
}

TEST(Open, HandleIsNeverAStandardStream) {
    Folder folder;
    const std::string file = folder.File("f");
    const int savedIn = dup(0);
    // With descriptor 0 closed, 0 is the lowest free number and the one a plain open would return.
    // The backend has to move its handle to 3 or above. Standard input is put back before the
    // check, so the rest of the run has it whatever the outcome.
    close(0);
    const OsHandle handle = Open(file);
    dup2(savedIn, 0);
    close(savedIn);
    EXPECT_GE(handle, 3);
    CloseHandle(handle);
}

TEST(Close, BadHandlesFailWithInvalidHandle) {
    Folder folder;
    const OsHandle handle = Open(folder.File("f"));
    EXPECT_TRUE(CloseHandle(handle));
    // The first value was valid until just now, so this is also a double close. 0 and 1 are
    // usually open descriptors, but they are standard streams and never handles of the backend, so
    // they are refused and left open.
    for (const OsHandle bad : {handle, OsHandle{0}, OsHandle{-1}, OsHandle{1}}) {
        EXPECT_FALSE(CloseHandle(bad)) << bad;
        EXPECT_EQ(GetLastError(), ErrorInvalidHandle);
    }
}

// ---- time-outs, reads and writes

TEST(Timeouts, KeptPerHandleFromZero) {
    Folder folder;
    const OsHandle handle = Open(folder.File("f"));
    // The fields start with other values than 0, so the zero sum below can come only from the call
    // having filled them in.
    CommTimeouts timeouts{1, 2, 3, 4, 5};
    EXPECT_TRUE(GetCommTimeouts(handle, &timeouts));
    EXPECT_EQ(timeouts.readTotalTimeoutConstant + timeouts.writeTotalTimeoutConstant, 0u);
    CommTimeouts set{0, 20, 20, 1, 2000}, got{};
    EXPECT_TRUE(SetCommTimeouts(handle, &set));
    EXPECT_TRUE(GetCommTimeouts(handle, &got));
    EXPECT_EQ(std::memcmp(&set, &got, sizeof set), 0);
    CloseHandle(handle);
    // The time-outs go with the handle: after the close they can no longer be asked for.
    EXPECT_FALSE(GetCommTimeouts(handle, &got));
    EXPECT_EQ(GetLastError(), ErrorInvalidHandle);
}

struct ReadRun {
    Dword result;
    Dword bytes;
    std::chrono::milliseconds elapsed;
};

// Runs one ReadFile on a newly opened port and times it. The early bytes are already queued when
// the clock starts; the late ones come from a second thread while the read waits. The time-outs
// are given as interval, multiplier and constant for reading, then multiplier and constant for
// writing. count must not exceed the 256 bytes of the buffer.
ReadRun ReadWith(const Pty& pty, CommTimeouts timeouts, Dword count, const std::string& early,
                 const std::string& late = {}, std::chrono::milliseconds lateAfter = 0ms) {
    const OsHandle port = Open(pty.path);
    SetCommTimeouts(port, &timeouts);
    if (!early.empty()) {
        write(pty.master, early.data(), early.size());
        pty.WaitForInput(static_cast<int>(early.size()));
    }
    std::thread sender([&] {
        if (late.empty()) return;
        std::this_thread::sleep_for(lateAfter);
        write(pty.master, late.data(), late.size());
    });
    char buffer[256];
    // A value no test expects, so that a count of 0 shows the call wrote it.
    Dword bytes = 99;
    // The sender's pause may begin slightly before the clock does, so a read that waits for late
    // bytes can measure a little less than lateAfter.
    const auto start = Clock::now();
    const Bool result = ReadFile(port, buffer, count, &bytes, nullptr);
    const auto elapsed = Since(start);
    sender.join();
    CloseHandle(port);
    return {static_cast<Dword>(result), bytes, elapsed};
}

TEST(Read, MaxIntervalWithoutTotalsReturnsAtOnce) {
    Pty pty;
    const ReadRun none = ReadWith(pty, {MaxDword, 0, 0, 0, 0}, 10, "");
    EXPECT_EQ(none.result, 1u);
    EXPECT_EQ(none.bytes, 0u);
    EXPECT_LT(none.elapsed, 20ms);
    const ReadRun some = ReadWith(pty, {MaxDword, 0, 0, 0, 0}, 10, "abc");
    EXPECT_EQ(some.bytes, 3u);
    EXPECT_LT(some.elapsed, 20ms);
}

TEST(Read, MaxIntervalAndMultiplierWaitForTheFirstBytes) {
    Pty pty;
    // Interval and multiplier at the maximum make the constant a limit for the first bytes only.
    // The read ends with the two that arrive after 50 ms; it waits neither for the other eight nor
    // for the 2000 ms.
    const ReadRun run = ReadWith(pty, {MaxDword, MaxDword, 2000, 0, 0}, 10, "", "xy", 50ms);
    EXPECT_EQ(run.bytes, 2u);
    EXPECT_GE(run.elapsed, 45ms);
    EXPECT_LT(run.elapsed, 1000ms);
    const ReadRun timedOut = ReadWith(pty, {MaxDword, MaxDword, 60, 0, 0}, 10, "");
    EXPECT_EQ(timedOut.bytes, 0u);
    EXPECT_GE(timedOut.elapsed, 58ms);
}

TEST(Read, IntervalEndsAReadAfterAPause) {
    Pty pty;
    // No total limit is set, so the pause alone ends this read: two bytes are there, and 30 ms
    // pass without a third.
    const ReadRun run = ReadWith(pty, {30, 0, 0, 0, 0}, 10, "ab");
    EXPECT_EQ(run.bytes, 2u);
    EXPECT_GE(run.elapsed, 28ms);
    EXPECT_LT(run.elapsed, 1000ms);
}

TEST(Read, ZeroTimeoutsWaitForTheWholeCount) {
    Pty pty;
    // With all time-outs at zero only the full count ends the read: two bytes at once and two
    // after 100 ms make the four. A count above what is sent would wait forever.
    const ReadRun run = ReadWith(pty, {0, 0, 0, 0, 0}, 4, "ab", "cd", 100ms);
    EXPECT_EQ(run.bytes, 4u);
    EXPECT_GE(run.elapsed, 95ms);
}

TEST(Read, TotalTimeoutIsMultiplierTimesCountPlusConstant) {
    Pty pty;
    // 5 ms times the 10 bytes asked for plus 30 ms is 80 ms. Counting the one byte that arrived
    // would give 35 ms and fail the lower bound. Running out of time is still a success, with a
    // short count.
    const ReadRun run = ReadWith(pty, {0, 5, 30, 0, 0}, 10, "a");
    EXPECT_EQ(run.result, 1u);
    EXPECT_EQ(run.bytes, 1u);
    EXPECT_GE(run.elapsed, 78ms);
    EXPECT_LT(run.elapsed, 1000ms);
}

TEST(Read, EndOfFileEndsTheRead) {
    Folder folder;
    const OsHandle file = Open(folder.File("f", "abc"));
    char buffer[100];
    Dword bytes = 0;
    // The zero time-outs of a new handle would make a line wait for all 100 bytes; the end of the
    // file ends the read after three.
    EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &bytes, nullptr));
    EXPECT_EQ(bytes, 3u);
    CloseHandle(file);
}

TEST(Read, BlockingHandleKeepsItsTimeoutsAndItsMode) {
    Pty pty;
    const OsHandle port = Open(pty.path);  // CreateFileA: blocking
    CommTimeouts timeouts{0, 0, 50, 0, 0};
    SetCommTimeouts(port, &timeouts);
    char buffer[4];
    Dword bytes = 9;
    const auto start = Clock::now();
    EXPECT_TRUE(ReadFile(port, buffer, sizeof buffer, &bytes, nullptr));
    EXPECT_EQ(bytes, 0u);
    EXPECT_GE(Since(start), 48ms);
    // A plain read on a blocking descriptor would not have come back after 50 ms. However the
    // backend keeps the limit, the descriptor must be in blocking mode again afterwards.
    EXPECT_EQ(fcntl(static_cast<int>(port), F_GETFL) & O_NONBLOCK, 0);
    CloseHandle(port);
}

TEST(Write, BadHandleAndTimeoutOnAFullLine) {
    Dword written = 7;
    // The count is set to 0 on failure too, so a caller does not take the old 7 for bytes sent.
    EXPECT_FALSE(WriteFile(12345, "x", 1, &written, nullptr));
    EXPECT_EQ(GetLastError(), ErrorInvalidHandle);
    EXPECT_EQ(written, 0u);

    Pty pty;
    const OsHandle port = Open(pty.path);
    CommTimeouts timeouts{0, 0, 0, 0, 100};
    SetCommTimeouts(port, &timeouts);
    // One MiB is far more than a pseudo-terminal buffers, and nobody reads the master. The write
    // takes a part, waits out its 100 ms and reports success with the short count.
    std::string block(1 << 20, 'z');
    const auto start = Clock::now();
    EXPECT_TRUE(WriteFile(port, block.data(), static_cast<Dword>(block.size()), &written, nullptr));
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, block.size());
    EXPECT_GE(Since(start), 98ms);
    CloseHandle(port);
}

struct InterruptedWriteCase {
    const char* name;
    Dword writeTimeoutMs;  // 0: none
    // The far end takes everything, a little at a time; otherwise it takes nothing.
    bool drained;
};

// GoogleTest finds this function by the argument's type; without it a failure would show the
// struct as raw bytes.
void PrintTo(const InterruptedWriteCase& c, std::ostream* out) {
    *out << c.name;
}

class InterruptedWriteTest : public ::testing::TestWithParam<InterruptedWriteCase> {};

// A signal neither ends the write early nor gives it a deadline of its own: it goes on with the
// one it began with.
TEST_P(InterruptedWriteTest, GoesOnWithTheSameDeadline) {
    const InterruptedWriteCase& c = GetParam();
    Pty pty;
    const OsHandle port = Open(pty.path);
    CommTimeouts timeouts{0, 0, 0, 0, c.writeTimeoutMs};
    SetCommTimeouts(port, &timeouts);
    std::string sent(1024 * 1024, '\0');
    // The second term keeps the pattern from repeating every 256 bytes: position 0 holds 0 and
    // position 256 holds 1, where i * 31 alone would give 0 for both. Lost, doubled or shifted
    // blocks therefore show in the comparison.
    for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 31 + i / 251);

    std::string received;
    // The far end reads at most 4096 bytes and then pauses for 1 ms, so the megabyte takes at
    // least 256 rounds and the writer has to wait often. After 3 s without data the thread gives
    // up. received belongs to it until the join.
    std::thread printer([&] {
        if (!c.drained) return;
        char buffer[4096];
        while (received.size() < sent.size()) {
            pollfd line{pty.master, POLLIN, 0};
            if (poll(&line, 1, 3000) <= 0) break;
            const ssize_t n = read(pty.master, buffer, sizeof buffer);
            if (n <= 0) break;
            received.append(buffer, static_cast<std::size_t>(n));
            std::this_thread::sleep_for(1ms);
        }
    });
    Dword written = 0;
    Bool result = 0;
    std::chrono::milliseconds elapsed{};
    {
        // Built on the thread that writes, because the signals go to the thread that constructs
        // the object. The block ends them right after the write, before the join and the close.
        const test::Interrupted signals;
        const auto start = Clock::now();
        result = WriteFile(port, sent.data(), static_cast<Dword>(sent.size()), &written, nullptr);
        elapsed = Since(start);
    }
    printer.join();
    CloseHandle(port);

    EXPECT_TRUE(result);
    // At one signal every 2 ms, a write of 300 ms meets up to about 150. Without this check the
    // test could pass with hardly any interruption.
    EXPECT_GT(test::Interrupted::Count(), 20) << "the signals did not land in the write";
    if (c.drained) {
        EXPECT_EQ(written, sent.size());
        EXPECT_TRUE(received == sent) << received.size() << " of " << sent.size() << " arrived";
    } else {
        EXPECT_GT(written, 0u);
        EXPECT_LT(written, sent.size());
        EXPECT_GE(elapsed, std::chrono::milliseconds{c.writeTimeoutMs - 2});
        // The signals go on for up to 5 s. A write that began its 300 ms anew at each of them
        // would run far past this limit of 1000 ms.
        EXPECT_LT(elapsed, std::chrono::milliseconds{c.writeTimeoutMs + 700});
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, InterruptedWriteTest,
                         ::testing::Values(InterruptedWriteCase{"StalledLineTimesOut", 300, false},
                                           InterruptedWriteCase{"SlowLineGetsEveryByte", 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- line settings and purge

TEST(CommState, RoundTripOnAPseudoTerminal) {
    Pty pty;
    const OsHandle port = Open(pty.path);
    // 57600 is one of the fixed termios speeds; 31250 has no such constant and must still come
    // back as the exact number.
    for (const Dword rate : {57600u, 31250u}) {
        Dcb set{};
        set.baudRate = rate;
        set.byteSize = 8;
        set.stopBits = TwoStopBits;
        set.fDtrControl = DtrControlEnable;
        EXPECT_TRUE(SetCommState(port, &set));
        Dcb got{};
        EXPECT_TRUE(GetCommState(port, &got));
        EXPECT_EQ(got.baudRate, rate);
        EXPECT_EQ(got.byteSize, 8);
        EXPECT_EQ(got.stopBits, TwoStopBits);
        // fBinary and dcbLength were left at zero in the settings passed in, so these values come
        // from GetCommState itself.
        EXPECT_EQ(got.fBinary, 1u);
        EXPECT_EQ(got.dcbLength, sizeof(Dcb));
    }
    CloseHandle(port);
}

TEST(CommState, InvalidSettingsAndNonTerminalsFail) {
    Pty pty;
    const OsHandle port = Open(pty.path);
    auto with = [](Dword baud, std::uint8_t size, std::uint8_t parity, std::uint8_t stops) {
        Dcb d{};
        d.baudRate = baud;
        d.byteSize = size;
        d.parity = parity;
        d.stopBits = stops;
        return d;
    };
    // Each row spoils one field of a valid setting: a rate of 0, 4 or 9 data bits, parity 5, stop
    // bits 3.
    for (Dcb bad : {with(0, 8, 0, 0), with(9600, 4, 0, 0), with(9600, 9, 0, 0), with(9600, 8, 5, 0),
                    with(9600, 8, 0, 3)}) {
        EXPECT_FALSE(SetCommState(port, &bad));
        EXPECT_EQ(GetLastError(), ErrorInvalidParameter);
    }
    CloseHandle(port);

    Folder folder;
    const OsHandle file = Open(folder.File("f"));
    Dcb dcb = with(9600, 8, 0, 0);
    // The same settings are valid on a line; here they fail because a plain file is no terminal.
    EXPECT_FALSE(SetCommState(file, &dcb));
    EXPECT_EQ(GetLastError(), ErrorInvalidFunction);
    EXPECT_FALSE(GetCommState(file, &dcb));
    EXPECT_FALSE(PurgeComm(file, PurgeTxClear | PurgeRxClear));
    EXPECT_EQ(GetLastError(), ErrorInvalidFunction);
    CloseHandle(file);
}

TEST(Purge, DropsInputAndRefusesUnknownFlags) {
    Pty pty;
    const OsHandle port = Open(pty.path);
    write(pty.master, "stale", 5);
    // Bytes still on their way when the purge runs could arrive after it, so the test waits until
    // all five are queued.
    pty.WaitForInput(5);
    EXPECT_TRUE(PurgeComm(port, PurgeRxClear));
    // The queue is asked through the fixture's own slave descriptor, which shares it with the
    // port. Starting at -1 keeps a failed query from passing as an empty queue.
    int queued = -1;
    ioctl(pty.slave, FIONREAD, &queued);
    EXPECT_EQ(queued, 0);
    EXPECT_FALSE(PurgeComm(port, 0x10));
    EXPECT_EQ(GetLastError(), ErrorInvalidParameter);
    CloseHandle(port);
}

// ---- code pages

// The conversions with replacement; empty where they fail.
std::u16string ToWide(std::uint32_t codePage, std::string_view text) {
    return WidenFromCodePage(codePage, text, Unconvertible::Replace).value_or(u"");
}

std::string ToNarrow(std::uint32_t codePage, std::u16string_view text) {
    return NarrowToCodePage(codePage, text, Unconvertible::Replace).value_or("");
}

TEST(CodePages, EveryListedPageConverts) {
    for (const std::uint32_t page :
         {437u,   737u,   775u,   850u,   852u,   855u,   857u,   858u,   860u,   861u,
          862u,   863u,   864u,   865u,   866u,   869u,   874u,   932u,   936u,   949u,
          950u,   1250u,  1251u,  1252u,  1253u,  1254u,  1255u,  1256u,  1257u,  1258u,
          20127u, 20866u, 21866u, 28591u, 28592u, 28593u, 28594u, 28595u, 28596u, 28597u,
          28598u, 28599u, 28600u, 28601u, 28603u, 28604u, 28605u, 28606u, 54936u, 65001u}) {
        EXPECT_EQ(ToWide(page, "Az"), u"Az") << page;
        EXPECT_EQ(ToNarrow(page, u"Az"), "Az") << page;
    }
}

TEST(CodePages, KnownCharacters) {
    EXPECT_EQ(ToWide(1252, "\x80"), u"\u20AC");
    EXPECT_EQ(ToWide(437, "\x82"), u"\u00E9");
    EXPECT_EQ(ToWide(932, "\x82\xA0"), u"\u3042");
    // glibc's CP949 takes some invalid pairs whole before it fails; Windows reads the pair as
    // its default character, and what follows is still read.
    EXPECT_EQ(ToWide(949, "\xA2\xE8"), u"?");
    // Split so that the A is not read as a third hexadecimal digit of the escape. It must survive
    // as a character of its own after the replaced pair.
    EXPECT_EQ(ToWide(949,
                     "\xA2\xE8"
                     "A"),
              u"?A");
    EXPECT_EQ(ToWide(936, "\xC4\xE3"), u"\u4F60");
    EXPECT_EQ(ToWide(949, "\xB0\xA1"), u"\uAC00");
    EXPECT_EQ(ToWide(950, "\xA4\x40"), u"\u4E00");
    EXPECT_EQ(ToWide(866, "\x80"), u"\u0410");
    EXPECT_EQ(ToWide(65001, "\xF0\x9F\x98\x80"), u"\U0001F600");
    // The two UTF-16 units of the pair are one character and become one four-byte sequence.
    EXPECT_EQ(ToNarrow(54936, u"\U0001F600"), "\x94\x39\xFC\x36");
    // The same euro sign has a different byte in each page: D5 in 858 and 80 in 1252.
    EXPECT_EQ(ToNarrow(858, u"\u20AC"), "\xD5");
    EXPECT_EQ(ToNarrow(1252, u"\u20AC"), "\x80");
}

TEST(CodePages, InvalidBytesBecomeReplacementCharacters) {
    EXPECT_EQ(ToWide(65001,
                     "a\xFF"
                     "b"),
              u"a\uFFFDb");
    EXPECT_EQ(ToWide(65001,
                     "\xE2\x82"
                     "A"),
              u"\uFFFDA");                                            // one for the whole start
    // E2 82 above is a valid beginning and is replaced as one. A0 cannot follow ED, so here each
    // of the three bytes is replaced separately.
    EXPECT_EQ(ToWide(65001, "\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // no surrogates in UTF-8
    EXPECT_EQ(ToWide(65001, "A\xE2\x82"), u"A\uFFFD");                // cut at the end
    // A lead byte without its trail byte is Windows' default character of the page.
    EXPECT_EQ(ToWide(932, "\x82"), u"\u30FB");
    for (const std::uint32_t page : {65001u, 932u}) {
        EXPECT_EQ(WidenFromCodePage(page, "a\xFF", Unconvertible::Fail), std::nullopt) << page;
        EXPECT_EQ(GetLastError(), ErrorNoUnicodeTranslation);
    }
    EXPECT_EQ(WidenFromCodePage(932, "\x82\xA0", Unconvertible::Fail), u"\u3042");
}

TEST(CodePages, MissingCharactersBecomeTheDefault) {
    EXPECT_EQ(ToNarrow(1252, u"a\u4E2Db"), "a?b");
    EXPECT_EQ(ToNarrow(1252, u"x\U0001F600y"), "x??y");  // one default for each unit
    EXPECT_EQ(ToNarrow(1252, u"x\xD800y"), "x?y");
    // UTF-8 can write U+FFFD itself, so an unpaired surrogate becomes its three bytes EF BF BD and
    // not a question mark. This holds for a high unit before another character, a lone low unit
    // and a high unit at the end.
    EXPECT_EQ(ToNarrow(65001, u"x\xD800y"), "x\xEF\xBF\xBDy");
    EXPECT_EQ(ToNarrow(65001, u"x\xDC00"), "x\xEF\xBF\xBD");
    EXPECT_EQ(ToNarrow(65001, u"x\xD800"), "x\xEF\xBF\xBD");
}

// Every character a page lacks and Windows writes as a look-alike gets that look-alike, also where
// iconv has a mapping of its own; an exact conversion refuses it, as WC_NO_BEST_FIT_CHARS does.
TEST(CodePages, CharactersThePageLacksGetWindowsLookAlikes) {
    // Trying each number lets FindCodePage decide which pages exist, so a page added there is
    // tested with no list to extend here.
    for (std::uint32_t page = 1; page < 65536; ++page) {
        const std::optional<posix::CodePage> named = posix::FindCodePage(page);
        if (!named || page == posix::CpMacCp) continue;
        std::size_t wrong = 0;
        for (const posix::BestFit& fit : named->bestFits) {
            const std::u16string_view unit(&fit.unit, 1);
            std::string bytes(1, static_cast<char>(fit.first));
            // A second byte of 0 marks a look-alike of a single byte.
            if (fit.second != 0) bytes += static_cast<char>(fit.second);
            // A look-alike can count twice: once for wrong bytes and once if the exact conversion
            // accepts it. The sum gives one message for a page instead of one for each character.
            wrong += ToNarrow(page, unit) != bytes;
            wrong += NarrowToCodePage(page, unit, Unconvertible::Fail).has_value();
        }
        EXPECT_EQ(wrong, 0u) << "code page " << page;
    }
    // With empty tables the loop above would find nothing wrong, so one page is known to have
    // entries.
    EXPECT_FALSE(posix::FindCodePage(1252)->bestFits.empty());
}

// Where the replacement would stand, an exact conversion fails instead; texts without one still
// convert. Windows' own mappings count as the page's.
TEST(CodePages, ExactConversionRefusesWhatWouldBeReplaced) {
    for (const test::InexactText& inexact : test::InexactTexts) {
        EXPECT_EQ(NarrowToCodePage(inexact.codePage, inexact.text, Unconvertible::Fail),
                  std::nullopt)
            << inexact.codePage;
        EXPECT_EQ(GetLastError(), ErrorNoUnicodeTranslation) << inexact.codePage;
    }
    for (const test::ExactText& exact : test::ExactTexts) {
        // The bytes are compared too, so an exact conversion must agree with the table and not
        // merely succeed.
        EXPECT_EQ(NarrowToCodePage(exact.codePage, exact.text, Unconvertible::Fail), exact.bytes)
            << exact.codePage;
    }
    EXPECT_EQ(NarrowToCodePage(932, u"\u2014", Unconvertible::Fail), std::nullopt);
    EXPECT_EQ(NarrowToCodePage(950, u"\u2550", Unconvertible::Fail), "\xF9\xF9");
}

TEST(CodePages, WholeTextsAndArguments) {
    // Every unit of the view, a NUL among them, and nothing after it.
    EXPECT_EQ(ToWide(65001, std::string_view("h\0\xC3\xA9", 4)), std::u16string(u"h\0\u00E9", 3));
    EXPECT_EQ(ToNarrow(65001, std::u16string_view(u"h\0\u00E9", 3)), std::string("h\0\xC3\xA9", 4));
    EXPECT_EQ(ToNarrow(1252, std::u16string_view(u"h\0\u00E9", 3)), std::string("h\0\xE9", 3));

    // 28602 lies between two supported pages, 28601 and 28603, but is refused like the arbitrary
    // 12345.
    for (const std::uint32_t page : {12345u, 28602u}) {
        EXPECT_EQ(WidenFromCodePage(page, "a", Unconvertible::Replace), std::nullopt);
        EXPECT_EQ(GetLastError(), ErrorInvalidParameter);
        EXPECT_EQ(NarrowToCodePage(page, u"a", Unconvertible::Replace), std::nullopt);
        EXPECT_EQ(GetLastError(), ErrorInvalidParameter);
        // Nothing to convert needs no page.
        EXPECT_EQ(WidenFromCodePage(page, "", Unconvertible::Fail), u"");
        EXPECT_EQ(NarrowToCodePage(page, u"", Unconvertible::Fail), "");
    }

    // A long mixed text: every unit comes back, the unpaired surrogate as U+FFFD.
    std::u16string text;
    std::u16string repaired;
    for (int i = 0; i < 5000; ++i) {
        text += u"a\u00E9\u20AC\U0001F600\xD800\u0142";
        repaired += u"a\u00E9\u20AC\U0001F600\uFFFD\u0142";
    }
    EXPECT_TRUE(ToWide(65001, ToNarrow(65001, text)) == repaired);
    // Each round has seven units, the pair counting as two, and 1252 writes one byte for each,
    // replaced or not: 7 * 5000 = 35000.
    EXPECT_EQ(ToNarrow(1252, text).size(), 7u * 5000);
}

TEST(CodePages, AnsiPagesFollowTheThreadLocale) {
    const locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
    ASSERT_NE(utf8, nullptr);
    // uselocale changes the locale of this thread alone. The previous one is kept, since later
    // tests run on the same thread.
    const locale_t previous = uselocale(utf8);
    EXPECT_EQ(ToWide(CpThreadAcp, "\xC3\xA9"), u"\u00E9");
    EXPECT_EQ(ToNarrow(CpAcp, u"\u00E9"), "\xC3\xA9");
    const locale_t ascii = newlocale(LC_ALL_MASK, "C", nullptr);
    uselocale(ascii);
    // Under the C locale the page is ASCII, so a byte above 7F has no reading and é has no byte.
    // The result changes with the locale in force at each call, so the page may not be remembered
    // from the first one.
    EXPECT_EQ(ToWide(CpOemCp, "\xC3"), u"\uFFFD");
    EXPECT_EQ(ToNarrow(CpThreadAcp, u"\u00E9"), "?");
    // The thread has to leave the locale before it is freed; freeing one still in use is
    // undefined.
    uselocale(previous);
    freelocale(utf8);
    freelocale(ascii);
}

}  // namespace
}  // namespace mox::platform
