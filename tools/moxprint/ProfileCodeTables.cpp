#include "moxprint/ProfileCodeTables.h"

#include <vector>

namespace mox::print {

escpos::CodeTableSet CodeTablesOf(const profiles::PrinterProfile& profile) {
    std::vector<escpos::CodeTableSet::Choice> choices;
    for (const profiles::CodeTable& table : profile.codeTables)
        choices.push_back({table.number, escpos::HighHalfOfEncoding(table.encoding)});
    return escpos::CodeTableSet(std::move(choices));
}

}  // namespace mox::print
