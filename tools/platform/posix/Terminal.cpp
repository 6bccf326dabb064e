/*
 * Ignores SIGPIPE, so that writing to a closed pipe fails with EPIPE instead of ending the
 * process, and tells whether standard output and error are terminals.
 */
#include "platform/Terminal.h"

#include <signal.h>
#include <unistd.h>

namespace mox::tools {

void PrepareProcess() {
    signal(SIGPIPE, SIG_IGN);
}

bool StandardOutputIsTerminal() {
    return isatty(STDOUT_FILENO) == 1;
}

bool StandardErrorIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

}  // namespace mox::tools
