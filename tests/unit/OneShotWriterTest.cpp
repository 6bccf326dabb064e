// The three one-shot writers where they agree: the caller's buffer reaches the device in pieces
// of at most 65535 bytes, a short write goes on where it stopped, the first piece that fails or
// takes nothing ends the job with the writer's failure code, and the device is closed once at the
// end. Serial and parallel ports drop unread input right before each piece.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "MoxPrinterDll.h"
#include "PortTables.h"
#include "tests/fake/CallLists.h"
#include "tests/fake/FakePlatformTest.h"
#include "tests/fake/TableContents.h"
#include "tests/unit/Pieces.h"
#include "tests/unit/UsbInterfaces.h"

namespace mox {
namespace {

using namespace fake;
using namespace platform;

using ::testing::Each;
using ::testing::ElementsAre;

struct OneShotWriter {
    const char* name;
    // What the fake holds for the writer to find its device.
    void (*prepare)();
    int32_t (*write)(const std::vector<std::uint8_t>& data);
    Functions eachPiece;
    // The calls after the last piece.
    Functions closing;
    int32_t writeFailed;
    // The job's own table holds what the job leaves: nothing, or a parallel job's emptied entry.
    bool (*leavesItsTableRight)();
};

const OneShotWriter Writers[] = {
    {"comportwrite",
     [] {},
     [](const std::vector<std::uint8_t>& data) {
         return comportwrite("COM5", 38400, NoParity, 8, DtrControlEnable, OneStopBit,
                             static_cast<uint32_t>(data.size()), data.data());
     },
     {"PurgeComm", "WriteFile"},
     // The port sends what it holds before it is closed.
     {"FlushFileBuffers", "CloseHandle"},
     MOX_COM_WRITE_FAILED,
     [] { return ComPortTable.Count() == 0; }},
    {"Lptportwrite",
     [] {},
     [](const std::vector<std::uint8_t>& data) {
         return Lptportwrite("LPT1", static_cast<uint32_t>(data.size()), data.data());
     },
     {"PurgeComm", "WriteFile"},
     {"CloseHandle"},
     MOX_LPT_WRITE_FAILED,
     [] { return LptPortTable.Count() == 1 && fake::OsHandleAt(LptPortTable, 1) == NullHandle; }},
    {"usbportwrite",
     [] { AddDeviceInterface(UsbInterfaceWith(0x1FC9, 1)); },
     [](const std::vector<std::uint8_t>& data) {
         return usbportwrite("1FC9", "1", static_cast<uint32_t>(data.size()), data.data());
     },
     {"WriteFile"},
     {"CloseHandle"},
     MOX_USB_WRITE_FAILED,
     [] { return UsbPortTable.Count() == 0; }},
};

void PrintTo(const OneShotWriter& writer, std::ostream* out) {
    *out << writer.name;
}

struct JobCase {
    const char* label;
    std::size_t length;
    // The outcomes of the first writes; later ones take all they are offered.
    std::vector<Outcome> writes;
    Pieces pieces;
    bool succeeds;
};

const JobCase Jobs[] = {
    {"Empty", 0, {}, {}, true},
    {"OnePieceExactly", 65535, {}, {{0, 65535}}, true},
    {"OneByteMore", 65536, {}, {{0, 65535}, {65535, 1}}, true},
    {"ManyPieces", 200000, {}, {{0, 65535}, {65535, 65535}, {131070, 65535}, {196605, 3395}}, true},
    {"ShortWriteGoesOn",
     70000,
     {Transfers(1000)},
     {{0, 65535}, {1000, 65535}, {66535, 3465}},
     true},
    {"FirstPieceFails", 100, {Fails(ErrorGenFailure)}, {{0, 100}}, false},
    {"FirstPieceTakesNothing", 100, {Transfers(0)}, {{0, 100}}, false},
    {"SecondPieceFails", 65541, {{}, Fails(ErrorGenFailure)}, {{0, 65535}, {65535, 6}}, false},
    {"ShortThenNothing", 200, {Transfers(50), Transfers(0)}, {{0, 200}, {50, 150}}, false},
    // The bytes a failed piece delivered count for nothing more: the job stops there.
    {"PieceFailsPartWay", 70000, {FailsAfter(50, ErrorDiskFull)}, {{0, 65535}}, false},
};

void PrintTo(const JobCase& job, std::ostream* out) {
    *out << job.label;
}

class OneShotWriterTest : public FakePlatformTest,
                          public ::testing::WithParamInterface<std::tuple<OneShotWriter, JobCase>> {
};

TEST_P(OneShotWriterTest, WritesThePiecesInPlaceAndClosesTheDeviceOnce) {
    const auto& [writer, job] = GetParam();
    writer.prepare();
    for (const Outcome& outcome : job.writes) fake.Script("WriteFile", outcome);
    const std::vector<std::uint8_t> data(job.length, 0x1B);

    EXPECT_EQ(writer.write(data), job.succeeds ? 0 : writer.writeFailed);
    const OsHandle device = fake.LastHandedOut();
    ExpectPiecesWritten(fake, device, data, job.pieces);
    // Each piece follows its purge at once, and nothing follows the close.
    const Functions tail = Repeated(writer.eachPiece, job.pieces.size()) + writer.closing;
    const Functions calls = fake.Functions();
    ASSERT_GE(calls.size(), tail.size());
    EXPECT_EQ(Functions(calls.end() - static_cast<std::ptrdiff_t>(tail.size()), calls.end()), tail);
    EXPECT_THAT(fake.ArgsOf<PurgeArgs>("PurgeComm"), Each(PurgeArgs{device, PurgeRxClear}));
    EXPECT_THAT(fake.ArgsOf<FlushArgs>("FlushFileBuffers"), Each(FlushArgs{device}));
    EXPECT_THAT(fake.ArgsOf<CloseArgs>("CloseHandle"), ElementsAre(CloseArgs{device}));
    EXPECT_TRUE(writer.leavesItsTableRight());
}

INSTANTIATE_TEST_SUITE_P(Jobs, OneShotWriterTest,
                         ::testing::Combine(::testing::ValuesIn(Writers),
                                            ::testing::ValuesIn(Jobs)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    std::get<1>(info.param).label;
                         });

}  // namespace
}  // namespace mox
