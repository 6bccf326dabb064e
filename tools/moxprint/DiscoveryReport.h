#pragma once
// What discovery found, for people (plain text) and for scripts (one JSON document).

#include <string>
#include <vector>

#include "moxprint/Discovery.h"

namespace mox::print {

// The printers first, then the ports in use, not opened, silent and of unknown status, each
// group under its heading; nothing for an empty group.
void PrintFindings(const std::vector<Finding>& findings);

// {"printers":[{"to","kind","maker","model","profile","status",...}],"inUse":[...],
// "notOpened":[...],"silent":[...],"statusUnknown":[...]}
std::string FindingsJson(const std::vector<Finding>& findings);

}  // namespace mox::print
