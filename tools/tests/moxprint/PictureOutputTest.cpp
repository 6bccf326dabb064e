// Where --png puts a picture's files: their names, and what a reader of the folder finds while
// and after one is written.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "moxprint/PictureOutput.h"

namespace mox::print {
namespace {

// The first file keeps the name asked for; later ones get their number before the extension, or at
// the end if there is none. A dot in a folder name does not count as an extension, and a number
// already in the name stays: job-3.png becomes job-3-12.png.
TEST(PictureOutputTest, LaterFilesAreNumberedBesideTheFirst) {
    struct Case {
        const char* asked;
        int number;
        const char* path;
    };
    for (const Case& c :
         {Case{"receipt.png", 1, "receipt.png"}, Case{"receipt.png", 2, "receipt-2.png"},
          Case{"out/job-3.png", 12, "out/job-3-12.png"}, Case{"picture", 2, "picture-2"},
          Case{"dotted.folder/receipt", 3, "dotted.folder/receipt-3"}})
        EXPECT_EQ(PicturePath(c.asked, c.number), c.path) << c.asked << " " << c.number;
}

// A file appears under its name only when whole, and one left unfinished leaves nothing.
TEST(PictureOutputTest, OnlyWholeFilesAreLeft) {
    const std::filesystem::path folder = testing::TempDir() + "mox-picture-output";
    // Clears what an interrupted run may have left, since the listing below must find exactly one
    // file.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "receipt.png").string();
    const picture::PngFiles files = PictureFilesAt(path);
    const std::array<std::uint8_t, 4> bytes{1, 2, 3, 4};
    {
        // Goes out of scope without Close, which has to discard what was appended.
        const auto unfinished = files(2);
        ASSERT_TRUE(unfinished->Append(bytes));
        EXPECT_FALSE(std::filesystem::exists(PicturePath(path, 2)));
    }
    const auto whole = files(1);
    ASSERT_TRUE(whole->Append(bytes));
    // Replaces bytes already written and adds none, so the size below is still 4.
    ASSERT_TRUE(whole->Overwrite(1, std::span(bytes).first(2)));
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_TRUE(whole->Close());
    EXPECT_EQ(std::filesystem::file_size(path), 4U);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    // Listing the whole folder also catches temporary files under other names, which checking the
    // two expected paths would miss.
    EXPECT_EQ(left, std::vector<std::string>{"receipt.png"});
    std::filesystem::remove_all(folder);
}

TEST(PictureOutputTest, SaysWhereThePictureWent) {
    struct Case {
        picture::DrawnPicture drawn;
        bool written;
        const char* said;
    };
    const picture::PaperSize paper = picture::Paper80mm;
    // The rows of all files are added up: 32000 + 32000 + 5 = 64005. An error text is passed on as
    // it is, even with rows drawn, and a picture with neither rows nor error still gets a message.
    for (const Case& c :
         {Case{{640, {1200}, false, {}}, true, "r.png, 640 x 1200 dots on 80 mm paper"},
          Case{{640, {32000, 32000, 5}, false, {}},
               true,
               "r.png to r-3.png (3 files of at most 32000 rows), 640 x 64005 dots on 80 mm paper"},
          Case{{640, {1200}, false, "cannot write r.png (disk full)"},
               false,
               "cannot write r.png (disk full)"},
          Case{{640, {}, false, {}}, false, "no picture of r.png: the PNG could not be made"}}) {
        // Starts as the opposite of what is expected, so the check passes only if DescribePicture
        // sets it.
        bool written = !c.written;
        EXPECT_EQ(DescribePicture("r.png", c.drawn, paper, written), c.said);
        EXPECT_EQ(written, c.written) << c.said;
    }
}

}  // namespace
}  // namespace mox::print
