// The spooler's backend for printers driven through MoxPrinterDll: run once per job, it sends
// the job and ends only when the printer says it printed it. Run without arguments, it lists the
// printers it can reach.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "cups/Cancellation.h"
#include "cups/DeviceList.h"
#include "cups/JobSender.h"
#include "moxprint/CommandLine.h"

namespace mox::cups {
namespace {

int ListDevices() {
    std::vector<tools::UsbInterface> usb;
    std::string error;
    // No USB listing (no sysfs in a container): the other entries still stand.
    if (!tools::ListUsbInterfaces(usb, error)) usb.clear();
    for (const std::string& line : DiscoveryLines({}, usb)) std::printf("%s\n", line.c_str());
    return BackendOk;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

int RunJob(int argc, char** argv, SpoolerMessages& messages) {
    // The device URI in the environment keeps what argv[0] leaves out, such as a password.
    const char* fromEnvironment = std::getenv("DEVICE_URI");
    const std::string uri = fromEnvironment ? fromEnvironment : argv[0];
    JobRequest request;
    try {
        request.device = ParseDeviceUri(uri);
    } catch (const UriError& error) {
        messages.Error(std::string("bad device URI: ") + error.what());
        return BackendStop;
    }
    const auto copies = print::ParseNumber(argv[4], 1, 1000000);
    if (!copies) {
        messages.Error(std::string("the copies argument '") + argv[4] + "' is no number of copies");
        return BackendFailed;
    }
    std::unique_ptr<std::FILE, FileCloser> file;
    if (argc == 7) {
        file.reset(std::fopen(argv[6], "rb"));
        if (!file) {
            messages.Error(std::string("cannot read the job's file ") + argv[6] + ": " +
                           std::strerror(errno));
            return BackendFailed;
        }
        request.input = file.get();
        request.copies = static_cast<int>(*copies);
    } else if (*copies > 1) {
        messages.Warning("a job on standard input is sent once; the filters make its copies");
    }
    return SendJob(request, messages);
}

}  // namespace
}  // namespace mox::cups

int main(int argc, char** argv) {
    using namespace mox::cups;
    HandleCancellation(CancelledStatus);
    if (argc == 1) return ListDevices();
    SpoolerMessages messages;
    if (argc != 6 && argc != 7) {
        messages.Error("usage: moxprint job-id user title copies options [file]");
        return BackendFailed;
    }
    try {
        return RunJob(argc, argv, messages);
    } catch (const std::exception& failure) {
        messages.Error(failure.what());
        return BackendFailed;
    }
}
