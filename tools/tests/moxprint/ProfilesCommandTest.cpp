// moxprint profiles as a user runs it, and the virtual printer's profile against what the
// virtual printer itself decodes and answers.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "PrinterProfiles.h"
#include "escpos/CodeTables.h"
#include "escpos/StatusReplies.h"

namespace mox::print {
namespace {

struct Finished {
    int status = -1;
    std::string output;  // standard output and standard error together
};

Finished Moxprint(const std::string& arguments) {
    Finished run;
    const std::string command = std::string(MOX_MOXPRINT) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

constexpr const char* VirtualModel = "MOX-T80 virtual";

TEST(ProfilesCommandTest, ListsEveryProfileWithItsMakerWidthAndColumns) {
    const Finished run = Moxprint("profiles");
    ASSERT_EQ(run.status, 0) << run.output;
    for (const auto& p : profiles::AllProfiles()) {
        const std::string line = std::string(p.name) + " ";
        const auto at = run.output.find("\n" + line);
        ASSERT_NE(at, std::string::npos) << p.name << " is not listed";
        const std::string listed =
            run.output.substr(at + 1, run.output.find('\n', at + 1) - at - 1);
        EXPECT_NE(listed.find(std::string(p.maker)), std::string::npos) << listed;
        EXPECT_NE(listed.find(std::to_string(p.printWidthDots) + " dots"), std::string::npos)
            << listed;
        EXPECT_NE(
            listed.find(std::string(p.fonts[0].name) + " " + std::to_string(p.fonts[0].columns)),
            std::string::npos)
            << listed;
        EXPECT_EQ(listed.find("(default)") != std::string::npos, p.isDefault) << listed;
    }
}

TEST(ProfilesCommandTest, ShowsOneProfileInFull) {
    struct Case {
        const char* argument;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"TM-T88V",
         {"TM-T88V\n", "  maker          Epson\n", "     16  CP1252           1252\n",
          "     30  TCVN-3-1         none\n", "  QR code        yes\n",
          "  GS I answers   unknown\n", "  assumed        "}},
        {"'mox-t80 VIRTUAL'",
         {"MOX-T80 virtual\n", "  Kanji          Shift_JIS, GB18030, Big5\n",
          "  GS ( H         yes\n", "     67  \"MOX-T80 virtual\"\n", "      1  0x20\n"}},
        {"default", {"default (default)\n", "  paper          80.0 mm, print line 512 dots"}},
    };
    for (const Case& c : cases) {
        const Finished run = Moxprint(std::string("profiles ") + c.argument);
        EXPECT_EQ(run.status, 0) << c.argument << ": " << run.output;
        for (const std::string& line : c.lines)
            EXPECT_NE(run.output.find(line), std::string::npos)
                << c.argument << " does not show \"" << line << "\" in:\n"
                << run.output;
    }
    EXPECT_EQ(Moxprint("profiles 'MOX-T80 virtual'").output.find("assumed"), std::string::npos)
        << "every fact of the virtual printer is its own";
}

TEST(ProfilesCommandTest, AnUnknownNameIsAUsageErrorThatNamesIt) {
    for (const char* arguments : {"profiles TM-T99", "profiles TM-T88V extra", "profiles --wide"}) {
        const Finished run = Moxprint(arguments);
        EXPECT_EQ(run.status, 2) << arguments << ": " << run.output;
        EXPECT_EQ(run.output.rfind("moxprint: ", 0), 0u) << run.output;
    }
    EXPECT_NE(Moxprint("profiles TM-T99").output.find("'TM-T99'"), std::string::npos);
}

TEST(VirtualPrinterProfileTest, CodeTablesAreTheOnesTheVirtualPrinterDecodes) {
    const profiles::PrinterProfile* p = profiles::FindProfile(VirtualModel);
    ASSERT_NE(p, nullptr);
    for (int n = 0; n < 256; ++n) {
        const auto* decoded = escpos::CodeTableByNumber(static_cast<std::uint8_t>(n));
        const profiles::CodeTable* listed = nullptr;
        for (const auto& table : p->codeTables)
            if (table.number == n) listed = &table;
        ASSERT_EQ(listed != nullptr, decoded != nullptr) << "ESC t " << n;
        if (listed && listed->windowsCodePage) {
            EXPECT_EQ(listed->windowsCodePage, decoded->codePage) << "ESC t " << n;
        }
    }
}

TEST(VirtualPrinterProfileTest, GsIAnswersAreTheOnesTheVirtualPrinterSends) {
    const profiles::PrinterProfile* p = profiles::FindProfile(VirtualModel);
    ASSERT_NE(p, nullptr);
    const escpos::PrinterCondition condition;
    ASSERT_FALSE(p->idAnswers.empty());
    for (const auto& answer : p->idAnswers) {
        const escpos::Command command{escpos::CommandId::PrinterId, 0, {0x1D, 'I', answer.n}};
        const auto sent = escpos::StatusReply(command, condition);
        EXPECT_EQ(std::string(sent.begin(), sent.end()), std::string(answer.bytes))
            << "GS I " << int(answer.n);
    }
    EXPECT_EQ(p->model, condition.model);
    EXPECT_EQ(p->maker, condition.maker);
}

}  // namespace
}  // namespace mox::print
