#pragma once
// One job of the spooler's, through the library: the port opened (tried again for a while when
// the printer refuses), the job streamed in pieces as often as its copies say, and once sent the
// printer asked whether it printed, waiting out what a person can fix on the way.

#include <cstdio>
#include <string>

#include "cups/BackendStatus.h"
#include "cups/DeviceUri.h"
#include "cups/SpoolerMessages.h"

namespace mox::cups {

struct JobRequest {
    DeviceUri device;
    // The job's bytes, from where they stand; read again from the start for each copy after the
    // first, so more than one copy only of a file.
    std::FILE* input = stdin;
    int copies = 1;
};

BackendStatus SendJob(const JobRequest& request, SpoolerMessages& messages);

}  // namespace mox::cups
