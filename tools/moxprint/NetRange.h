#pragma once
// The network addresses a --net option names: a block (192.168.1.0/24), a run
// (192.168.1.10-192.168.1.20 or 192.168.1.10-20), single addresses and host names, separated by
// commas.

#include <cstdint>
#include <string>
#include <vector>

namespace mox::print {

// More than this many addresses in one scan is a mistake, not a printer search.
inline constexpr std::size_t MostNetAddresses = 65536;

// Appends the addresses to `addresses`, each once, in the order given; a block leaves out its
// network and broadcast addresses (but /31 and /32 keep both). Throws UsageError for text that
// names none, or past MostNetAddresses in all.
void AddNetAddresses(const std::string& text, std::vector<std::uint32_t>& addresses);

}  // namespace mox::print
