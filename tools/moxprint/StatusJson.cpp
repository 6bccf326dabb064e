#include "moxprint/StatusJson.h"

#include <nlohmann/json.hpp>

#include "moxprint/PrinterConditions.h"

namespace mox::print {

std::string StatusJson(const std::string& port, const MoxPrinterStatus& status,
                       const std::string& time) {
    nlohmann::ordered_json object;
    if (!time.empty()) object["time"] = time;
    object["port"] = port;
    nlohmann::ordered_json conditions = nlohmann::ordered_json::object();
    for (const ConditionName& condition : ConditionNames)
        conditions[condition.key] = (status.conditions & condition.bit) != 0;
    object["conditions"] = std::move(conditions);
    object["troubles"] = Troubles(status.conditions);
    object["raw"] =
        nlohmann::ordered_json::array({status.raw[0], status.raw[1], status.raw[2], status.raw[3]});
    return object.dump();
}

}  // namespace mox::print
