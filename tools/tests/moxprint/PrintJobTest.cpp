// moxprint print against the virtual printer: what arrives, command by command, as its decoder
// reads it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "Fixtures.h"
#include "VirtualPrinterFixture.h"
#include "escpos/Command.h"

namespace mox::print {
namespace {

using escpos::Command;
using escpos::CommandId;
using test::FixturePath;
using test::PrintExitStatus;
using test::VirtualPrinterFixture;

std::vector<std::string> Names(const std::vector<Command>& commands) {
    std::vector<std::string> names;
    for (const Command& command : commands) names.push_back(escpos::CommandName(command));
    return names;
}

std::vector<Command> OfKind(const std::vector<Command>& commands, CommandId id) {
    std::vector<Command> found;
    for (const Command& command : commands)
        if (command.id == id) found.push_back(command);
    return found;
}

// The data bytes of a GS v 0 command as rows of '#' and '.', `width` dots a row.
std::vector<std::string> RasterRows(const Command& raster, int width) {
    std::vector<std::string> rows;
    const unsigned rowBytes = raster.Word(4);
    for (unsigned y = 0; y < raster.Word(6); ++y) {
        std::string row;
        for (int x = 0; x < width; ++x)
            row += raster.At(8 + y * rowBytes + x / 8) & (0x80 >> (x % 8)) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// What follows the question whether the printer can print, and the reset and the code table
// that a receipt job starts with.
std::vector<Command> AfterJobStart(const std::vector<Command>& commands) {
    EXPECT_GE(commands.size(), 3u);
    if (commands.size() < 3) return {};
    EXPECT_EQ(escpos::CommandName(commands[0]), "DLE EOT");
    EXPECT_EQ(commands[0].At(2), 1);
    EXPECT_EQ(escpos::CommandName(commands[1]), "ESC @");
    EXPECT_EQ(escpos::CommandName(commands[2]), "ESC t");
    return {commands.begin() + 3, commands.end()};
}

class PrintJobTest : public testing::Test {
  protected:
    // Prints and waits for the virtual printer to end the job; the commands after its start.
    std::vector<Command> Print(std::vector<std::string> args) {
        args.insert(args.begin(), {"--to", printer_.To(), "--profile", test::VirtualProfile});
        EXPECT_EQ(PrintExitStatus(args), 0) << testing::PrintToString(args);
        printer_.WaitForJobs(++jobs_);
        return AfterJobStart(printer_.Commands());
    }

    VirtualPrinterFixture printer_;
    int jobs_ = 0;
};

TEST_F(PrintJobTest, ImageArrivesAsARasterOfTheFixturesDots) {
    struct Case {
        const char* dither;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"threshold",
         {"########........", "################", "........########", "####....####...."}},
        {"floyd-steinberg",
         {"######.#.#......", "#.#.#.#.#.#####.", "......#.##.##.##", "####.#.#####...."}},
    };
    for (const Case& c : cases) {
        VirtualPrinterFixture printer;
        ASSERT_EQ(PrintExitStatus({"--to", printer.To(), "--image", FixturePath("ramp.png"),
                                   "--dither", c.dither}),
                  0);
        printer.WaitForJobs(1);
        const std::vector<Command> commands = AfterJobStart(printer.Commands());
        ASSERT_EQ(Names(commands), std::vector<std::string>{"GS v 0"}) << c.dither;
        EXPECT_EQ(commands[0].At(3), 0);
        EXPECT_EQ(commands[0].Word(4), 2u);  // 16 dots
        EXPECT_EQ(commands[0].Word(6), 4u);
        EXPECT_EQ(RasterRows(commands[0], 16), c.rows) << c.dither;
    }
}

TEST_F(PrintJobTest, ImageIsScaledToThePaperAndSentInBands) {
    // logo.png is 720 x 150 pixels.
    const auto heights = [](const std::vector<Command>& commands) {
        unsigned total = 0;
        for (const Command& raster : OfKind(commands, CommandId::RasterImage))
            total += raster.Word(6);
        return total;
    };
    const std::vector<Command> wide = Print({"--image", FixturePath("logo.png")});
    ASSERT_FALSE(wide.empty());
    EXPECT_EQ(wide[0].Word(4), 72u);  // 576 dots
    EXPECT_EQ(heights(wide), 120u);
    const std::vector<Command> narrow =
        Print({"--image", FixturePath("logo.png"), "--paper", "58"});
    EXPECT_EQ(OfKind(narrow, CommandId::RasterImage).back().Word(4), 48u);  // 384 dots
    EXPECT_EQ(heights(narrow) - heights(wide), 80u);
}

TEST_F(PrintJobTest, QrCodeArrivesAsTheFiveFunctions) {
    const std::string text = "https://example.com/r/0042";
    const std::vector<Command> commands = Print({"--qr", text, "--qr-size", "8", "--qr-ecc", "H"});
    ASSERT_EQ(Names(commands), std::vector<std::string>(5, "GS ( k"));
    std::string functions;
    for (const Command& command : commands) {
        EXPECT_EQ(command.At(5), '1');  // the QR code symbol
        functions += static_cast<char>(command.At(6));
    }
    EXPECT_EQ(functions, "ACEPQ");
    EXPECT_EQ(commands[0].At(7), '2');  // model 2
    EXPECT_EQ(commands[1].At(7), 8);    // module size
    EXPECT_EQ(commands[2].At(7), '3');  // level H
    EXPECT_EQ(std::string(commands[3].bytes.begin() + 8, commands[3].bytes.end()), text);
    EXPECT_EQ(commands[4].At(7), '0');
}

// The raster of --qr-image, read back by zbar.
TEST_F(PrintJobTest, QrImageDecodesBackToTheText) {
    const std::string text = "https://example.com/r/0042?x=1";
    const std::vector<Command> commands = Print({"--qr", text, "--qr-image", "--qr-size", "4"});
    const std::vector<Command> rasters = OfKind(commands, CommandId::RasterImage);
    ASSERT_EQ(rasters.size(), commands.size());
    ASSERT_FALSE(rasters.empty());
    const unsigned width = rasters[0].Word(4) * 8;
    std::vector<std::string> rows;
    for (const Command& raster : rasters) {
        const auto band = RasterRows(raster, static_cast<int>(width));
        rows.insert(rows.end(), band.begin(), band.end());
    }
    const std::string pbm = testing::TempDir() + "moxprint-qr.pbm";
    {
        std::ofstream file(pbm);
        file << "P1\n" << width << " " << rows.size() << "\n";
        for (const std::string& row : rows) {
            for (const char dot : row) file << (dot == '#' ? "1 " : "0 ");
            file << "\n";
        }
    }
    // zbar's complaints about a missing D-Bus go apart, shown only when it fails.
    const std::string complaints = pbm + ".err";
    const std::string command = "zbarimg --quiet --raw " + pbm + " 2>" + complaints;
    std::FILE* zbar = popen(command.c_str(), "r");
    ASSERT_NE(zbar, nullptr) << "cannot run zbarimg; run scripts/install-dependencies.sh";
    std::string decoded;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, zbar)) decoded += buffer;
    std::ifstream errors(complaints);
    const std::string complained((std::istreambuf_iterator<char>(errors)), {});
    EXPECT_EQ(pclose(zbar), 0) << "zbarimg failed (is zbar-tools installed?): " << complained;
    std::remove(pbm.c_str());
    std::remove(complaints.c_str());
    EXPECT_EQ(decoded, text + "\n");
}

TEST_F(PrintJobTest, EachBarcodeArrivesWithItsSystemLengthAndData) {
    struct Case {
        const char* typeAndData;
        std::uint8_t m;
        const char* data;
    };
    const Case cases[] = {
        {"UPC-A:03600029145", 65, "036000291452"},
        {"UPC-E:0425261", 66, "04252614"},
        {"EAN13:400638133393", 67, "4006381333931"},
        {"EAN8:9638507", 68, "96385074"},
        {"CODE39:MOX-42", 69, "MOX-42"},
        {"ITF:0123456789", 70, "0123456789"},
        {"CODABAR:A40156B", 71, "A40156B"},
        {"CODE93:Mox 93", 72, "Mox 93"},
        {"CODE128:Mox 128", 73, "{BMox 128"},
    };
    std::vector<std::string> args = {
        "--barcode-height", "80", "--barcode-width", "3", "--hri", "below"};
    for (const Case& c : cases) args.insert(args.end(), {"--barcode", c.typeAndData});
    const std::vector<Command> commands = Print(args);
    const std::vector<Command> barcodes = OfKind(commands, CommandId::Barcode);
    ASSERT_EQ(barcodes.size(), std::size(cases));
    for (std::size_t i = 0; i < barcodes.size(); ++i) {
        EXPECT_EQ(barcodes[i].At(2), cases[i].m) << cases[i].typeAndData;
        EXPECT_EQ(barcodes[i].At(3), std::strlen(cases[i].data)) << cases[i].typeAndData;
        EXPECT_EQ(std::string(barcodes[i].bytes.begin() + 4, barcodes[i].bytes.end()),
                  cases[i].data);
    }
    // The digits below, height and width, before the first barcode.
    EXPECT_EQ(Names(std::vector<Command>(commands.begin(), commands.begin() + 4)),
              (std::vector<std::string>{"GS H", "GS h", "GS w", "GS k"}));
    EXPECT_EQ(commands[0].At(2), 2);
    EXPECT_EQ(commands[1].At(2), 80);
    EXPECT_EQ(commands[2].At(2), 3);
}

TEST_F(PrintJobTest, DrawerPulseOnEitherPin) {
    const std::vector<Command> commands = Print({"--drawer", "--drawer", "5", "--drawer=2"});
    ASSERT_EQ(Names(commands), (std::vector<std::string>{"ESC p", "ESC p", "ESC p"}));
    const std::vector<std::uint8_t> pin2 = {0x1B, 'p', 0, 25, 250};
    const std::vector<std::uint8_t> pin5 = {0x1B, 'p', 1, 25, 250};
    EXPECT_EQ(commands[0].bytes, pin2);
    EXPECT_EQ(commands[1].bytes, pin5);
    EXPECT_EQ(commands[2].bytes, pin2);
}

// The top of --feed's range, in one command.
TEST_F(PrintJobTest, FeedSendsAndReportsTheLinesAsked) {
    testing::internal::CaptureStdout();
    const std::vector<Command> commands = Print({"--feed", "100"});
    const std::string report = testing::internal::GetCapturedStdout();
    ASSERT_EQ(Names(commands), std::vector<std::string>{"ESC d"});
    EXPECT_EQ(commands[0].At(2), 100);
    EXPECT_NE(report.find(": 100 line feeds\n"), std::string::npos) << report;
}

TEST_F(PrintJobTest, ItemsArriveInCommandLineOrderThroughOneConnection) {
    const std::vector<Command> commands =
        Print({"--image", FixturePath("ramp.png"), "--text", "Thanks", "--feed", "1", "--qr",
               "https://example.com", "--barcode", "EAN8:9638507", "--drawer", "--hex", "1B 40",
               "--text", "Bye", "--feed", "2", "--cut", "partial"});
    EXPECT_EQ(Names(commands),
              (std::vector<std::string>{"GS v 0", "text", "LF", "ESC d", "GS ( k", "GS ( k",
                                        "GS ( k", "GS ( k", "GS ( k", "GS H", "GS h", "GS w",
                                        "GS k", "ESC p", "ESC @", "text", "LF", "ESC d", "GS V"}));
    EXPECT_EQ(printer_.Connections(), 1);
    EXPECT_EQ(commands.back().At(2), 1);  // partial
}

// The virtual printer's profile prints in code page 858, which has the euro sign; U+0378, which
// Unicode leaves unassigned, is in none of its tables, its Kanji encoding or any font.
TEST_F(PrintJobTest, UnmappableCharactersAreNamedAndStrictRefusesThem) {
    testing::internal::CaptureStderr();
    Print({"--text", "Total 12,70 \u20ac \u0378"});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "moxprint: warning: --text: 1 character printed as '?': '\u0378' at 15\n");
    // The library sends it as a question mark.
    EXPECT_EQ(printer_.Received(), test::StatusAsked + "\x1b@\x1bt\x13Total 12,70 \xd5 ?\n");

    testing::internal::CaptureStderr();
    EXPECT_EQ(PrintExitStatus({"--to", printer_.To(), "--profile", test::VirtualProfile, "--text",
                               "\u0378", "--strict"}),
              1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("'\u0378' at 1"), std::string::npos);
    // Accepted without a warning where the code page has it.
    testing::internal::CaptureStderr();
    Print({"--text", "\u20ac", "--codepage", "858", "--strict"});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(printer_.Connections(), 2);
}

TEST_F(PrintJobTest, AWrongItemIsAUsageErrorAndNothingReachesThePrinter) {
    const std::vector<std::vector<std::string>> wrong = {
        {"--barcode", "EAN13:4006381333932"},
        {"--barcode", "CODE39:lower"},
        {"--hex", "1B 4G"},
        {"--hex", ""},
        {"--text", ""},
        {"--text", "x", "--codepage", "12345"},
        // Not the profile's code page.
        {"--text", "x", "--codepage", "437"},
        {"--image", FixturePath("missing.png")},
        {"--image", FixturePath("../moxprint/Fixtures.h")},
        {"--qr", std::string(3000, 'x')},
        {"--qr", ""},
        // Drawn, it would be scaled and lose its whole-dot modules.
        {"--qr", "x", "--qr-image", "--qr-size", "16", "--paper", "58"},
        {"--feed", "101"},
        {"--drawer", "3"},
        {"--cut", "half"},
        {"--dither", "stucki", "--image", FixturePath("ramp.png")},
        {"--paper", "76", "--image", FixturePath("ramp.png")},
        // A good item before a bad one is not sent either.
        {"--text", "first", "--barcode", "ITF:123"},
    };
    for (std::vector<std::string> args : wrong) {
        const std::string shown = testing::PrintToString(args);
        args.insert(args.begin(), {"--to", printer_.To(), "--profile", test::VirtualProfile});
        EXPECT_EQ(PrintExitStatus(args), 2) << shown;
    }
    // A good job after them is the only one that arrives: raw bytes alone, as they are.
    ASSERT_EQ(PrintExitStatus({"--to", printer_.To(), "--hex", "4F 4B"}), 0);
    printer_.WaitForJobs(1);
    EXPECT_EQ(printer_.Received(), test::StatusAsked + "OK");
    EXPECT_EQ(printer_.Connections(), 1);
}

}  // namespace
}  // namespace mox::print
