// moxprint: prints through MoxPrinterDll, asks printers for their status, lists USB printers,
// and plays a virtual printer that shows what it receives as a receipt.

#include <cstdio>
#include <exception>
#include <functional>
#include <map>

#include "moxprint/Commands.h"
#include "moxprint/Failures.h"
#include "platform/Arguments.h"
#include "platform/Terminal.h"

namespace mox::print {
namespace {

constexpr const char* Help = R"(Usage: moxprint COMMAND [OPTIONS]

Drives ESC/POS receipt printers through MoxPrinterDll, and plays a virtual printer.

Commands:
  demo       print a sample receipt to a virtual printer started inside moxprint,
             and show the receipt and what each library call returned
  print      send text, images, QR codes, barcodes, hex text or a file to a printer:
             moxprint print --to net:192.168.1.100 --text "Hello" --cut partial
  status     ask a printer whether it is online, has paper, its cover closed
  usb-list   list the USB printers and devices the library's discovery sees
  serve      run the virtual printer: it takes jobs on TCP (and a pseudo-terminal)
             and shows each as a receipt
  render     show a job kept in a file as its receipt, or draw it as a picture (PNG)
  profiles   list the printer profiles, or show one in full: moxprint profiles TM-T88V
  bridge     let web pages print through a local HTTP service (Linux; not in the Windows
             build)

Ports (--to): net:HOST[:PORT]  com:NAME[:BAUD[:8N1]]  lpt:NAME  usb[:VID:PID]

Run moxprint help COMMAND (or moxprint COMMAND --help) for the options of a command,
moxprint --version for the version.
Exit status: 0 success, 1 the printer or port failed, 2 the command line was wrong.
)";

const std::map<std::string, std::function<int(const Arguments&)>>& CommandTable() {
    static const std::map<std::string, std::function<int(const Arguments&)>> commands = {
        {"demo", RunDemo},         {"print", RunPrint},   {"status", RunStatus},
        {"usb-list", RunUsbList},  {"serve", RunServe},   {"render", RunRender},
        {"profiles", RunProfiles}, {"bridge", RunBridge},
    };
    return commands;
}

int Run(const Arguments& args) {
    if (!args.empty() && args[0] == "--version") {
        std::printf("moxprint %s\n", MOXPRINT_VERSION);
        return ExitSuccess;
    }
    // "help COMMAND" is "COMMAND --help".
    if (args.size() == 2 && args[0] == "help") return Run({args[1], "--help"});
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::fputs(Help, stdout);
        return args.empty() ? ExitUsageError : ExitSuccess;
    }
    const auto command = CommandTable().find(args[0]);
    if (command == CommandTable().end()) {
        throw UsageError("unknown command '" + args[0] +
                         "'; type one of demo, print, status, usb-list, serve, render, profiles, "
                         "bridge (see moxprint "
                         "--help)");
    }
    return command->second(Arguments(args.begin() + 1, args.end()));
}

}  // namespace
}  // namespace mox::print

int main(int argc, char** argv) {
    using namespace mox::print;
    mox::tools::PrepareProcess();
    try {
        return Run(mox::tools::Utf8Arguments(argc, argv));
    } catch (const UsageError& error) {
        std::fprintf(stderr, "moxprint: %s\n", error.what());
        return ExitUsageError;
    } catch (const PrinterFailure& error) {
        std::fprintf(stderr, "moxprint: %s\n", error.what());
        return ExitPrinterFailure;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "moxprint: %s\n", error.what());
        return ExitPrinterFailure;
    }
}
