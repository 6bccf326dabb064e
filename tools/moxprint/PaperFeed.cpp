#include "moxprint/PaperFeed.h"

namespace mox::print {
namespace {

// GS V 65 n and 66 n feed n dots before they cut.
constexpr std::uint8_t FeedAndCut = 65;

}  // namespace

std::uint32_t PaperFeed::Dots(const escpos::Command& command) {
    using escpos::CommandId;
    switch (command.id) {
        case CommandId::Initialize:
        case CommandId::DefaultLineSpacing:
            spacing_ = DefaultSpacing;
            return 0;
        case CommandId::LineSpacing:
            spacing_ = command.At(2);
            return 0;
        case CommandId::LineFeed:
            return spacing_;
        case CommandId::FeedLines:
            return spacing_ * command.At(2);
        case CommandId::FeedUnits:
            return command.At(2);
        case CommandId::RasterImage:
            // GS v 0 m xL xH yL yH
            return command.Word(6);
        case CommandId::Cut:
            return command.At(2) >= FeedAndCut ? command.At(3) : 0;
        default:
            return 0;
    }
}

}  // namespace mox::print
