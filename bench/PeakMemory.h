#pragma once
// The peak memory of a program run as its own process, measured by GNU time: a process started
// straight from the bench would count the bench's memory as its own.

#include <string>
#include <vector>

namespace mox::bench {

// The largest resident set of `command`, in KiB; -1 when it could not be run or did not exit
// with 0. Its standard output goes to the file `output`, or this one's when none is named.
// GNU time's report is kept in `folder` meanwhile.
long PeakKib(const std::vector<std::string>& command, const std::string& folder,
             const std::string& output = "");

}  // namespace mox::bench
