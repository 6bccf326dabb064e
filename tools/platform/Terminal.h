#pragma once
// What the tool needs to know about its console.

namespace mox::tools {

// Called once at start-up: the console shows UTF-8 text and colour sequences, and a write to a
// closed pipe or connection fails instead of ending the program.
void PrepareProcess();
bool StandardOutputIsTerminal();
bool StandardErrorIsTerminal();

}  // namespace mox::tools
