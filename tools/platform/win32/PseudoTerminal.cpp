/*
 * Refuses a request for a pseudo-terminal with null and an explanation in error.
 */
#include "platform/PseudoTerminal.h"

namespace mox::tools {

std::unique_ptr<PseudoTerminal> OpenPseudoTerminal(std::string& error) {
    error = "Windows has no pseudo-terminals to stand in for a COM or LPT port";
    return nullptr;
}

}  // namespace mox::tools
