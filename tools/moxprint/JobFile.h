#pragma once
// A receipt kept as a JSON file: a list of items, each an object with one item key and the
// look it is printed in: [{"text": "Total", "bold": true, "align": "right"}, {"cut": "partial"}].

#include <string>
#include <string_view>

#include "moxprint/ReceiptJob.h"

namespace mox::print {

// Adds the file's items to `job` in order, one at a time as they are read. Throws UsageError
// naming the file and the place: the line and column of JSON that does not parse, the item (from
// 1) and key of a wrong item or value.
void AddJobFile(ReceiptJob& job, const std::string& path);
// The same for a job's JSON text from a client that may name no files on this computer: its
// "file" and "image" items are refused. Each message starts with `where`.
void AddJobText(ReceiptJob& job, std::string_view text, const std::string& where);

}  // namespace mox::print
