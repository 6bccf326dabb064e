// The decoder against an independent ESC/POS parser, the npm package npos, on the same
// streams. Both sides are brought to npos's terms: text, line feeds and every byte without a
// command rule are one run of data; NULs right after a command belong to that command; a
// prefix followed by a byte without a rule ends the stream with an error at that prefix.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>

#include "Streams.h"
#include "escpos/CommandTable.h"
#include "escpos/Decoder.h"

namespace mox::escpos::test {
namespace {

std::string Hex(std::span<const std::uint8_t> bytes) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t byte : bytes) text += {Digits[byte >> 4], Digits[byte & 0xF]};
    return text;
}

std::span<const std::uint8_t> AsBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct Node {
    std::string code;
    std::string function;
    std::uint64_t offset;
    std::uint64_t length;

    std::string Describe() const {
        return code + " " + function + " " + std::to_string(offset) + " " + std::to_string(length);
    }
};

// "CODE FUNCTION OFFSET LENGTH" items joined by '|', or "error OFFSET": the form that
// npos-commands.js prints.
std::string InNposTerms(const std::vector<Command>& commands) {
    std::vector<Node> nodes;
    bool afterPrefixedCommand = false;
    for (const Command& command : commands) {
        const std::uint8_t first = command.At(0);
        if (IsCommandPrefix(first)) {
            if (command.id == CommandId::Unknown) return "error " + std::to_string(command.offset);
            const auto match = FindCommand(first, std::span(command.bytes).subspan(1));
            // npos names each ESC ( x, FS ( x and GS ( x function by its letter.
            const std::size_t selector =
                match.rule->selector.size() +
                (CommandName(command).size() > match.rule->name.size() ? 1 : 0);
            nodes.push_back({Hex({&first, 1}), Hex(std::span(command.bytes).subspan(1, selector)),
                             command.offset, command.bytes.size()});
            afterPrefixedCommand = true;
            continue;
        }
        if (command.id == CommandId::Nul && afterPrefixedCommand) {
            ++nodes.back().length;
            continue;
        }
        afterPrefixedCommand = false;
        if (command.id == CommandId::FormFeed || command.id == CommandId::Cancel) {
            nodes.push_back({Hex({&first, 1}), "-", command.offset, 1});
        } else if (!nodes.empty() && nodes.back().code == "02") {
            nodes.back().length += command.bytes.size();
        } else {
            nodes.push_back({"02", "-", command.offset, command.bytes.size()});
        }
    }
    std::string joined;
    for (const Node& node : nodes) joined += (joined.empty() ? "" : "|") + node.Describe();
    return joined;
}

std::vector<std::string> StreamsBothCanRead() {
    std::vector<std::string> streams;
    for (const DecodeCase& c : DecodeCases)
        if (c.independentlyParsed) streams.push_back(c.bytes);
    for (const RenderCase& c : RenderCases)
        if (c.independentlyParsed) streams.push_back(c.bytes);
    return streams;
}

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

// One line per stream, as npos parsed it.
std::vector<std::string> ParseWithNpos(const std::vector<std::string>& streams) {
    std::string command =
        Quoted(MOX_NODE) + " " + Quoted(MOX_NPOS_SCRIPT) + " " + Quoted(MOX_NPOS_MODULES);
    for (const std::string& stream : streams) command += " '" + Hex(AsBytes(stream)) + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::vector<std::string> lines;
    if (!pipe) return lines;
    std::string line;
    for (int c; (c = std::fgetc(pipe.get())) != EOF;) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        lines.push_back(line);
        line.clear();
    }
    return lines;
}

TEST(AgreementTest, NposIsInstalled) {
    EXPECT_TRUE(std::filesystem::exists(MOX_NODE))
        << "node is missing; run scripts/install-dependencies.sh";
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(MOX_NPOS_MODULES) / "npos"))
        << "npos is not installed in " << MOX_NPOS_MODULES
        << "; run scripts/install-dependencies.sh";
}

TEST(AgreementTest, NposFindsTheSameCommands) {
    const std::vector<std::string> streams = StreamsBothCanRead();
    const std::vector<std::string> theirs = ParseWithNpos(streams);
    ASSERT_EQ(theirs.size(), streams.size()) << "npos-commands.js did not answer for every stream";
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const std::string ours = InNposTerms(DecodeAll(AsBytes(streams[i])));
        EXPECT_EQ(ours, theirs[i]) << "stream " << Hex(AsBytes(streams[i]));
    }
}

}  // namespace
}  // namespace mox::escpos::test
