// Whatever a client sends, the terminal receipt keeps its frame: every line between the paper's
// edges is exactly as wide as the paper on a terminal.

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

#include "PrinterProfiles.h"
#include "escpos/Decoder.h"
#include "escpos/ReceiptRenderer.h"
#include "moxprint/ProfileCodeTables.h"
#include "moxprint/ReceiptPresenter.h"

namespace mox::print {
namespace {

using namespace std::string_literals;

// Columns a terminal gives the text: colour sequences take none, each character what wcwidth
// says; -1 for a character a terminal cannot show.
int DisplayWidth(const std::string& utf8) {
    std::mbstate_t state{};
    int width = 0;
    std::size_t at = 0;
    while (at < utf8.size()) {
        if (utf8[at] == '\x1b') {
            at = utf8.find('m', at);
            if (at == std::string::npos) return -1;
            ++at;
            continue;
        }
        wchar_t character = 0;
        const std::size_t taken =
            std::mbrtowc(&character, utf8.data() + at, utf8.size() - at, &state);
        if (taken == 0 || taken > utf8.size() - at) return -1;
        const int columns = ::wcwidth(character);
        if (columns < 0) return -1;
        width += columns;
        at += taken;
    }
    return width;
}

// Pieces of jobs that are known to run past the edge when they come together: wide and
// narrow text, markers of unknown bytes and cut-off commands, notes, alignment and positions.
const std::vector<std::string> Pieces = {
    "A",
    "Wide text ",
    "\xc9\xe9\xfc\xa3",
    "\x1b!\x20",  // double width
    "\x1b!\x01",  // Font B
    "\x1b!\x31",  // Font B, double width and height
    "\x1b!\x00",
    "\x1dM\x01",  // Font B by ESC M's neighbour: an unknown command, shown as hex
    "\x1bM\x01",
    "\x1bM\x00",
    "\x1d!\x11",
    "\x1d!\x77",
    "\x1d!\x00",
    "\x1b"
    "a\x01",
    "\x1b"
    "a\x02",
    "\x1b"
    "a\x00",
    "\x1bt\x10",
    "\x1bt\x25",
    "\x1bt\x31",
    "\x1bt\x02",
    "\x1b"
    "E\x01",
    "\x1b-\x02",
    "\x1d"
    "B\x01",
    "\x1b~A",
    "\x07\x7f",
    "\t",
    "\n",
    "\n",
    "\x1b$\x40\x01",
    "\x1b\\\x30\x00",
    "\x1b$\x00\x00"s,
    "\x1bp\x00\x19\xfa",
    "\x1dV\x01",
    "\x1dVB\x03",
    "\x1bJ\x40",
    "\x1b*\x21\x03\x00"
    "abcdefghi",
    "\x1b*\x00\x10\x00"
    "0123456789abcdef",
    "\x1dv0\x00\x02\x00\x02\x00"
    "abcd"s,
    "\x1dkC\x0d"
    "5901234123450",
    "\x1dkI\x05{BA-1",
    "\x1c&",
    "\x1c.",
    "\x88\xa0\x93\xfa",
    "\x1c(z\x03\x00\x41\x42\x43",
    "\x1b(q\x00\x00"s,
    "\x1d(k\x04\x00"
    "1A2\x00"s,
    // A command cut off by the end of the job.
    "\x1d(k\x40\x00"
    "1P0",
};

// Each cell's glyph with its width and the glyph's columns, to tell why a line is too wide.
std::string CellsOf(const escpos::ReceiptLine& line) {
    std::string text;
    for (const escpos::Cell& cell : line.cells)
        text += "[" + std::string(cell.glyph) + " " + std::to_string(cell.width) + "/" +
                std::to_string(cell.glyphColumns) + "]";
    return text;
}

std::string RandomJob(std::mt19937& random) {
    std::uniform_int_distribution<std::size_t> count(1, 60);
    std::uniform_int_distribution<std::size_t> piece(0, Pieces.size() - 1);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::string job;
    for (std::size_t n = count(random); n > 0; --n) {
        // Now and then a byte at random, so that pieces also meet what nobody wrote.
        if (anyByte(random) < 16)
            job += static_cast<char>(anyByte(random));
        else
            job += Pieces[piece(random)];
    }
    return job;
}

TEST(TerminalWidthTest, EveryLineOfRandomJobsIsAsWideAsThePaper) {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    const profiles::PrinterProfile* profile = profiles::FindProfile("MOX-T80 virtual");
    ASSERT_NE(profile, nullptr);
    const escpos::CodeTableSet tables = CodeTablesOf(*profile);
    std::mt19937 random(20261226);
    int lines = 0;
    for (int job = 0; job < 5000; ++job) {
        const std::string bytes = RandomJob(random);
        const std::span<const std::uint8_t> data(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        for (const int columns : {32, 42, 48}) {
            for (const escpos::ReceiptLine& line :
                 escpos::RenderReceipt(escpos::DecodeAll(data), columns,
                                       escpos::KanjiEncoding::ShiftJis, tables, 80)) {
                for (const StyleShown shown : {StyleShown::None, StyleShown::Colours}) {
                    const std::string shownLine = PaperLine(line, columns, shown);
                    ASSERT_EQ(DisplayWidth(shownLine), columns + 2)
                        << "job " << job << " at " << columns
                        << " columns: " << testing::PrintToString(bytes) << "\n"
                        << shownLine << "\n"
                        << CellsOf(line);
                    ++lines;
                }
            }
        }
    }
    EXPECT_GT(lines, 50000);
}

// Where it stopped and went on, in the paper's frame and in as many lines as the words need.
TEST(TerminalWidthTest, BreaksInThePaperAreAsWideAsItAndKeepTheirWords) {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    struct Case {
        std::string why;
        int columns;
        std::size_t lines;
    };
    const std::string longWhy =
        "stopped: cover open, paper out and an error that clears by itself, over and over";
    for (const Case& c : {Case{"went on", 32, 1}, Case{"stopped: paper out", 32, 1},
                          Case{longWhy, 48, 2}, Case{longWhy, 42, 3}, Case{longWhy, 32, 4}}) {
        const std::vector<std::string> lines = PaperBreak(c.why, c.columns);
        EXPECT_EQ(lines.size(), c.lines) << c.why << " at " << c.columns;
        std::string words;
        for (const std::string& line : lines) {
            EXPECT_EQ(DisplayWidth(line), c.columns + 2) << line;
            EXPECT_EQ(line.rfind("|- - ", 0), 0U) << line;
            const std::size_t end = line.find_last_not_of("-| ");
            words += (words.empty() ? "" : " ") + line.substr(5, end - 4);
        }
        EXPECT_EQ(words, c.why);
    }
}

}  // namespace
}  // namespace mox::print
