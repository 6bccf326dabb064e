/*
 * Turns a printer's condition bits and raw bytes into the JSON that PrinterQueue publishes in its
 * status events.
 */
#include "bridge/StatusObject.h"

#include <cstdio>
#include <string>

#include "moxprint/PrinterConditions.h"

namespace mox::bridge {

nlohmann::ordered_json StatusObject(const MoxPrinterStatus& status) {
    nlohmann::ordered_json object;
    object["online"] = (status.conditions & MOX_CONDITION_ONLINE) != 0;
    nlohmann::ordered_json conditions = nlohmann::ordered_json::array();
    for (const print::ConditionName& condition : print::ConditionNames) {
        // Online has its own field, so the list holds only the other conditions that are set.
        if (condition.bit == MOX_CONDITION_ONLINE || (status.conditions & condition.bit) == 0)
            continue;
        std::string words = condition.key;
        for (char& c : words)
            if (c == '_') c = ' ';
        conditions.push_back(std::move(words));
    }
    object["conditions"] = std::move(conditions);
    const std::string troubles = print::Troubles(status.conditions);
    object["words"] = troubles.empty() ? "ready" : troubles;
    // A page must expect this field to be absent when words is "ready".
    if (!troubles.empty()) object["remedy"] = print::Remedy(status.conditions);
    // Four two-digit bytes, three spaces and the terminator make 8 + 3 + 1 = 12.
    char raw[12];
    std::snprintf(raw, sizeof raw, "%02X %02X %02X %02X", status.raw[0], status.raw[1],
                  status.raw[2], status.raw[3]);
    object["raw"] = raw;
    return object;
}

}  // namespace mox::bridge
