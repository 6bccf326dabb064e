#include "escpos/Command.h"

#include "escpos/CommandTable.h"

namespace mox::escpos {
namespace {

bool SharesOneRule(CommandId id) {
    return id == CommandId::ExtendedFunction || id == CommandId::EscExtendedFunction ||
           id == CommandId::KanjiExtendedFunction;
}

}  // namespace

std::string CommandName(const Command& command) {
    switch (command.id) {
        case CommandId::Text:
            return "text";
        case CommandId::Nul:
            return "NUL";
        case CommandId::HorizontalTab:
            return "HT";
        case CommandId::LineFeed:
            return "LF";
        case CommandId::FormFeed:
            return "FF";
        case CommandId::CarriageReturn:
            return "CR";
        case CommandId::Cancel:
            return "CAN";
        case CommandId::Unknown:
            return "unknown";
        case CommandId::Truncated:
            return "truncated";
        default:
            break;
    }
    const auto match = FindCommand(command.At(0), std::span(command.bytes).subspan(1));
    if (match.outcome != CommandMatch::Outcome::Found) return "unknown";
    std::string name(match.rule->name);
    // The functions of ESC ( x, FS ( x and GS ( x share one rule each; the letter tells them
    // apart.
    if (SharesOneRule(command.id)) name += std::string(" ") += char(command.At(2));
    return name;
}

std::string UnknownFunctionNote(const Command& command) {
    if (!SharesOneRule(command.id) || !CountedFunctionName(command.At(0), command.At(2)).empty())
        return {};
    return "unknown command " + CommandName(command) + " passed over (" +
           std::to_string(command.Length()) + " bytes)";
}

}  // namespace mox::escpos
