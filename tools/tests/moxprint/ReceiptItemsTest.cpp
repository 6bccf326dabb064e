// moxprint print's receipt items and looks, and job files, as the virtual printer shows them:
// its receipt lines with their styles marked, and the commands it was sent.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Fixtures.h"
#include "VirtualPrinterFixture.h"
#include "escpos/Command.h"
#include "moxprint/Commands.h"
#include "moxprint/Failures.h"

namespace mox::print {
namespace {

using escpos::Command;
using test::FixturePath;
using test::PrintExitStatus;
using test::VirtualPrinterFixture;

std::string Padded(std::size_t blanks, const std::string& text) {
    return std::string(blanks, ' ') + text;
}

// A line across 48 columns.
std::string Repeated(const std::string& glyph) {
    std::string line;
    for (int i = 0; i < 48; ++i) line += glyph;
    return line;
}

// A file in the test's temporary folder, removed at the end of the test.
class TempFile {
  public:
    TempFile(const std::string& name, const std::string& content)
        : path_(testing::TempDir() + name) {
        std::ofstream(path_, std::ios::binary) << content;
    }
    ~TempFile() { std::remove(path_.c_str()); }
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

// The words of the usage error a command throws; empty when it throws none.
std::string UsageWords(int (*command)(const Arguments&), const Arguments& args) {
    try {
        command(args);
    } catch (const UsageError& error) {
        return error.what();
    }
    return {};
}

class ReceiptItemsTest : public testing::Test {
  protected:
    // The receipt lines this job adds, styles marked.
    std::vector<std::string> Printed(std::vector<std::string> args) {
        const std::size_t before = printer_.MarkedLines().size();
        args.insert(args.begin(), {"--to", printer_.To(), "--profile", test::VirtualProfile});
        EXPECT_EQ(PrintExitStatus(args), 0) << testing::PrintToString(args);
        printer_.WaitForJobs(++jobs_);
        const std::vector<std::string> lines = printer_.MarkedLines();
        return {lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()};
    }

    VirtualPrinterFixture printer_;
    int jobs_ = 0;
};

TEST_F(ReceiptItemsTest, LooksHoldForWhatFollowsUntilChanged) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {{"--bold", "--text", "Total", "--text", "Paid"}, {"**Total**", "**Paid**"}},
        {{"--underline", "--text", "Note"}, {"_Note_"}},
        {{"--bold", "--underline", "--text", "Both", "--plain", "--text", "Plain"},
         {"**_Both_**", "Plain"}},
        {{"--underline=none", "--text", "x"}, {"x"}},
        {{"--align", "right", "--text", "Right", "--text", "Still"},
         {Padded(43, "Right"), Padded(43, "Still")}},
        {{"--align", "centre", "--text", "Mid", "--align", "left", "--text", "Left"},
         {Padded(22, "Mid"), "Left"}},
        // --plain leaves the alignment as it is.
        {{"--align", "right", "--bold", "--text", "A", "--plain", "--text", "B"},
         {Padded(47, "**A**"), Padded(47, "B")}},
        // Twice as wide: 24 characters a line, each over two columns.
        {{"--size", "2x1", "--text", std::string(25, 'w')},
         {"w w w w w w w w w w w w w w w w w w w w w w w w", "w"}},
        // Font B has 64 columns where font A has 48.
        {{"--text", std::string(60, 'a')}, {std::string(48, 'a'), std::string(12, 'a')}},
        {{"--font", "B", "--text", std::string(60, 'b')}, {std::string(60, 'b')}},
        // A profile of 32 columns wraps there.
        {{"--profile", "POS-5890", "--text", std::string(40, 'p')},
         {std::string(32, 'p'), std::string(8, 'p')}},
        // A rule spans the paper whatever the alignment.
        {{"--align", "right", "--rule", "--rule", "double"},
         {Repeated("\u2500"), Repeated("\u2550")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Printed(c.args), c.lines) << testing::PrintToString(c.args);
    }
}

// A file of bytes goes where it stands among the builder's items, sent from the disk.
TEST_F(ReceiptItemsTest, AFileGoesBetweenTheItemsAroundIt) {
    // Bold on, a line, bold off again: the builder's own modes hold after it.
    const std::string bytes(
        "\x1b"
        "E\x01RAW\n\x1b"
        "E\x00",
        10);
    const TempFile raw("mox-raw.bin", bytes);
    Printed({"--text", "before", "--file", raw.Path(), "--text", "after"});
    EXPECT_EQ(printer_.Received(), test::StatusAsked +
                                       "\x1b@\x1bt\x13"
                                       "before\n" +
                                       bytes + "after\n");
    EXPECT_EQ(printer_.MarkedLines(), (std::vector<std::string>{"before", "**RAW**", "after"}));
}

TEST_F(ReceiptItemsTest, RowsFillTheColumnsAndWrapTheirCells) {
    EXPECT_EQ(Printed({"--columns", "10l,5r,6c", "--row", "Tea|1.50|x", "--row",
                       "Long tea name|2|mid", "--row", "Only"}),
              (std::vector<std::string>{"Tea         1.50   x", "Long tea       2  mid", "name",
                                        "Only"}));
}

TEST_F(ReceiptItemsTest, DoubleUnderlineIsTheTwoDotUnderline) {
    Printed({"--underline", "double", "--text", "x", "--underline", "--text", "y"});
    std::vector<int> underlines;
    for (const Command& command : printer_.Commands())
        if (command.id == escpos::CommandId::Underline) underlines.push_back(command.At(2));
    EXPECT_EQ(underlines, (std::vector<int>{2, 1}));
}

TEST_F(ReceiptItemsTest, TheSummarySpeaksOfTheReceipt) {
    testing::internal::CaptureStdout();
    Printed({"--text", "One\nTwo", "--columns", "5,5", "--row", "a|b", "--rule", "--barcode",
             "CODE128:Mox 128", "--qr", "https://example.com", "--image", FixturePath("ramp.png"),
             "--hex", "1B 40", "--cut", "partial"});
    const std::string report = testing::internal::GetCapturedStdout();
    EXPECT_NE(report.find(": 3 lines of text, rule, CODE128 barcode Mox 128, QR code "
                          "\"https://example.com\", image 16 x 4 dots, 2 bytes of hex text, "
                          "partial cut\n"),
              std::string::npos)
        << report;
}

// A job file and the options it stands for give the same receipt.
TEST_F(ReceiptItemsTest, AJobFileIsTheSameItemsAsTheOptions) {
    const TempFile job("mox-job.json", R"([
        {"text": "Mox Caf\u00e9", "bold": true, "size": "2x2", "align": "centre"},
        {"columns": "30l,8r"},
        {"row": ["Coffee", "2.50"]},
        {"rule": "double"},
        {"text": "Total 2.50", "underline": true, "align": "right"},
        {"text": "Thanks", "font": "B"},
        {"feed": 1},
        {"cut": "partial"}
    ])");
    const std::vector<std::string> fromFile = Printed({"--job", job.Path()});
    const std::vector<std::string> fromOptions = Printed(
        {"--bold",  "--size",  "2x2",         "--align",   "centre", "--text", "Mox Caf\u00e9",
         "--plain", "--align", "left",        "--columns", "30l,8r", "--row",  "Coffee|2.50",
         "--rule",  "double",  "--underline", "--align",   "right",  "--text", "Total 2.50",
         "--plain", "--align", "left",        "--font",    "B",      "--text", "Thanks",
         "--plain", "--feed",  "1",           "--cut",     "partial"});
    EXPECT_EQ(fromFile, fromOptions);
    ASSERT_FALSE(fromFile.empty());
    // Eight characters twice as wide, centred; a wide character's second column is in its marks.
    EXPECT_EQ(fromFile[0], Padded(16, "**M o x   C a f \u00e9 **"));
    EXPECT_NE(std::find(fromFile.begin(), fromFile.end(), Padded(38, "_Total 2.50_")),
              fromFile.end());
}

TEST_F(ReceiptItemsTest, AJobFileNamesThePlaceOfWhatIsWrong) {
    struct Case {
        const char* json;
        const char* words;
    };
    const Case cases[] = {
        {"[{\"text\": \"a\"},\n {\"text\": \"b\",]", "at line 2, column 15"},
        {"[{\"text\": \"a\"} {\"cut\": \"full\"}]", "at line 1, column 16"},
        {"", "at line 1, column 1"},
        {"{\"text\": \"a\"}", "a job file is a list of items"},
        {"[]", "the list has no items"},
        {"[{\"text\": \"a\"}, \"b\"]", "item 2 is \"b\"; an item is an object"},
        {"[[1]]", "item 1 is [1]"},
        {"[{\"txt\": \"a\"}]", "item 1 has no item key"},
        {"[{\"cut\": \"full\", \"text\": \"a\"}]", "item 1 \"text\": the item is already"},
        {"[{\"text\": 3}]", "item 1 \"text\" takes a string, not 3"},
        {"[{\"text\": \"a\"}, {\"text\": \"b\", \"align\": \"middle\"}]",
         "item 2 \"align\" takes left, centre, center or right, not 'middle'"},
        {"[{\"text\": \"a\", \"bold\": \"yes\"}]", "item 1 \"bold\" takes true or false"},
        {"[{\"text\": \"a\", \"size\": \"9x1\"}]", "item 1 \"size\" takes WIDTHxHEIGHT"},
        {"[{\"text\": \"a\", \"dither\": \"threshold\"}]",
         "item 1 \"dither\": no such key for a \"text\" item"},
        {"[{\"feed\": 0}]", "item 1 \"feed\" takes a whole number from 1 to 100"},
        {"[{\"cut\": \"half\"}]", "item 1 \"cut\" takes full or partial"},
        {"[{\"row\": [\"a\", 2]}]", "item 1 \"row\" takes a list of strings"},
        {"[{\"row\": [\"a\"]}]", "item 1 \"row\": "},
        {"[{\"columns\": \"10l,x\"}]", "item 1 \"columns\" takes 1 to 16 column widths"},
        {"[{\"barcode\": \"EAN13:1\"}]", "item 1 \"barcode\" takes {\"type\": TYPE"},
        {"[{\"barcode\": {\"type\": \"EAN13\", \"data\": \"4006381333932\"}}]",
         "item 1 \"barcode\""},
        {"[{\"qr\": \"\"}]", "item 1 \"qr\""},
        {"[{\"image\": \"missing.png\"}]", "item 1 \"image\": cannot read"},
        {"[{\"image\": \"missing.png\", \"dither\": \"none\"}]",
         "item 1 \"dither\" takes floyd-steinberg, atkinson, ordered or threshold"},
        {"[{\"drawer\": 3}]", "item 1 \"drawer\" takes 2 or 5, not '3'"},
    };
    for (const Case& c : cases) {
        const TempFile job("mox-bad-job.json", c.json);
        const std::string words =
            UsageWords(RunPrint, {"--to", printer_.To(), "--job", job.Path()});
        EXPECT_NE(words.find("--job " + job.Path() + ": "), std::string::npos) << c.json;
        EXPECT_NE(words.find(c.words), std::string::npos) << c.json << "\n" << words;
        EXPECT_EQ(PrintExitStatus({"--to", printer_.To(), "--job", job.Path()}), ExitUsageError);
    }
    // Items and --job do not mix, and nothing reached the printer.
    const TempFile job("mox-job.json", "[{\"text\": \"a\"}]");
    EXPECT_NE(UsageWords(RunPrint, {"--to", printer_.To(), "--job", job.Path(), "--bold"})
                  .find("--bold with --job"),
              std::string::npos);
    EXPECT_EQ(printer_.Connections(), 0);
}

// Files a job file names are found beside it, wherever moxprint runs.
TEST_F(ReceiptItemsTest, AJobFilesPicturesAreBesideIt) {
    const std::filesystem::path folder = testing::TempDir() + "mox-beside";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(FixturePath("ramp.png"), folder / "ramp.png",
                               std::filesystem::copy_options::overwrite_existing);
    std::ofstream(folder / "job.json") << R"([{"image": "ramp.png", "dither": "threshold"}])";
    testing::internal::CaptureStdout();
    Printed({"--job", (folder / "job.json").string()});
    const std::string report = testing::internal::GetCapturedStdout();
    std::filesystem::remove_all(folder);
    EXPECT_NE(report.find(": image 16 x 4 dots\n"), std::string::npos) << report;
}

TEST(RenderJobTest, ShowsAndDrawsAJobFileWithoutAPrinter) {
    const TempFile job("mox-render-job.json",
                       R"([{"text": "Hello", "align": "right"}, {"rule": "single"}])");
    testing::internal::CaptureStdout();
    ASSERT_EQ(RunRender({"--job", job.Path(), "--profile", test::VirtualProfile}), 0);
    const std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_NE(shown.find("|" + Padded(43, "Hello") + "|\n|" + Repeated("\u2500") + "|"),
              std::string::npos)
        << shown;

    // Without --paper, the paper of the profile: the generic printer's line holds 42 columns.
    testing::internal::CaptureStdout();
    ASSERT_EQ(RunRender({"--job", job.Path()}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout().substr(0, 44),
              " " + std::string(42, '_') + "\n");

    const std::string png = testing::TempDir() + "mox-render-job.png";
    testing::internal::CaptureStdout();
    ASSERT_EQ(RunRender({"--job", job.Path(), "--png", png}), 0);
    testing::internal::GetCapturedStdout();
    std::ifstream picture(png, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(picture)), {});
    std::remove(png.c_str());
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");

    EXPECT_NE(UsageWords(RunRender, {"--job", job.Path(), "--profile", "no-such"})
                  .find("no receipt profile is named 'no-such'"),
              std::string::npos);
    EXPECT_NE(UsageWords(RunRender, {"job.bin", "--job", job.Path()}).find("give the file"),
              std::string::npos);
}

// What render shows of ESC t 1 then byte F4: the character of table 1 of the profile it
// draws for, the default printer's Katakana page unless --profile names another.
struct ProfileTablesCase {
    const char* name;
    std::vector<std::string> profile;
    const char* shown;
};

TEST(RenderJobTest, ShowsTextInTheProfilesTables) {
    const TempFile bytes("mox-render-table1.bin", "\x1b@\x1bt\x01\xf4\n");
    const ProfileTablesCase cases[] = {
        {"the default printer", {}, "|\u65e5 "},
        {"named default", {"--profile", "default"}, "|\u65e5 "},
        {"table 1 is CP850", {"--profile", "TH230"}, "|\u00b6 "},
        {"no table 1", {"--profile", "simple"}, "|<F4> "},
    };
    for (const ProfileTablesCase& c : cases) {
        std::vector<std::string> args{bytes.Path()};
        args.insert(args.end(), c.profile.begin(), c.profile.end());
        testing::internal::CaptureStdout();
        const int status = RunRender(args);
        const std::string shown = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 0) << c.name;
        EXPECT_NE(shown.find(c.shown), std::string::npos) << c.name << "\n" << shown;
    }
    EXPECT_NE(UsageWords(RunRender, {bytes.Path(), "--profile", "no-such"})
                  .find("--profile no-such: no such profile"),
              std::string::npos);
}

// The picture of a job file's 日, which the builder puts in table 1, is not a '?'.
TEST(RenderJobTest, DrawsTextInTheProfilesTables) {
    const auto picture = [](const char* text) {
        const TempFile job("mox-render-text.json", std::string(R"([{"text": ")") + text + "\"}]");
        const std::string png = testing::TempDir() + "mox-render-text.png";
        testing::internal::CaptureStdout();
        EXPECT_EQ(RunRender({"--job", job.Path(), "--png", png}), 0) << text;
        testing::internal::GetCapturedStdout();
        std::ifstream file(png, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), {});
        std::remove(png.c_str());
        return bytes;
    };
    const std::string day = picture("\u65e5");
    ASSERT_FALSE(day.empty());
    EXPECT_NE(day, picture("?"));
    EXPECT_NE(day, picture(" "));
}

// The example that docs/job-files.md shows builds, with its logo beside it.
TEST(RenderJobTest, TheDocumentedExampleBuilds) {
    const std::string example =
        std::string(MOX_FIXTURES_DIR) + "/../../../docs/examples/receipt.json";
    testing::internal::CaptureStdout();
    ASSERT_EQ(RunRender({"--job", example}), 0);
    const std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_NE(shown.find("raster image 512 x 107 dots"), std::string::npos) << shown;
    EXPECT_NE(
        shown.find("|   1 Croissant with almond            3.20|\n|     cream and a long name"),
        std::string::npos)
        << shown;
    EXPECT_NE(shown.find("MOX-0042"), std::string::npos) << shown;
}

}  // namespace
}  // namespace mox::print
