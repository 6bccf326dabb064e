#pragma once
// The commands of moxprint. Each takes the arguments after its name and returns the exit code;
// a failure leaves as a UsageError or PrinterFailure.

#include <string>
#include <vector>

namespace mox::print {

using Arguments = std::vector<std::string>;

int RunDemo(const Arguments& args);
int RunPrint(const Arguments& args);
int RunStatus(const Arguments& args);
int RunUsbList(const Arguments& args);
int RunServe(const Arguments& args);
int RunRender(const Arguments& args);
int RunProfiles(const Arguments& args);
// On Linux; the Windows build says it has none.
int RunBridge(const Arguments& args);

}  // namespace mox::print
