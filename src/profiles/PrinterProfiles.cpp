#include "PrinterProfiles.h"

#include <algorithm>

#include "ProfileTable.h"

namespace mox::profiles {
namespace {

bool SameLetters(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::span<const PrinterProfile> AllProfiles() {
    return GeneratedProfiles();
}

const PrinterProfile* FindProfile(std::string_view name) {
    const auto all = AllProfiles();
    const auto found = std::find_if(all.begin(), all.end(), [name](const PrinterProfile& p) {
        return SameLetters(p.name, name);
    });
    return found == all.end() ? nullptr : &*found;
}

const PrinterProfile& DefaultProfile() {
    const auto all = AllProfiles();
    // The generator refuses data without exactly one default.
    return *std::find_if(all.begin(), all.end(),
                         [](const PrinterProfile& p) { return p.isDefault; });
}

}  // namespace mox::profiles
