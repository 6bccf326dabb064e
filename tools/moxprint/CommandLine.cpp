#include "moxprint/CommandLine.h"

#include <algorithm>
#include <charconv>

#include "moxprint/Failures.h"

namespace mox::print {

std::optional<std::int64_t> ParseNumber(std::string_view text, std::int64_t min, std::int64_t max,
                                        int base) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    if (value < min || value > max) return std::nullopt;
    return value;
}

Options::Options(std::string_view command, const std::vector<std::string>& args,
                 std::span<const KnownOption> known, std::string_view operand)
    : command_(command) {
    const std::string seeHelp = "; see moxprint " + command_ + " --help";
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "--help") {
            helpAsked_ = true;
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const auto option = std::find_if(known.begin(), known.end(),
                                         [&](const KnownOption& s) { return s.name == name; });
        if (!operand.empty() && !operand_ && arg.rfind("-", 0) != 0) {
            operand_ = arg;
            continue;
        }
        if (arg.rfind("--", 0) != 0 || option == known.end()) {
            throw UsageError((arg.rfind("-", 0) == 0 ? "unknown option " : "unexpected argument ") +
                             arg + " for moxprint " + command_ + seeHelp);
        }
        std::string value;
        if (!option->takesValue) {
            if (equals != std::string::npos)
                throw UsageError(name + " takes no value; type " + name + " alone");
        } else if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (option->valueOptional) {
            if (i + 1 < args.size() && args[i + 1].rfind("-", 0) != 0) value = args[++i];
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            throw UsageError(name + " needs a value" + seeHelp);
        }
        values_[name] = value;
        given_.push_back({name, std::move(value)});
    }
}

std::optional<std::string> Options::Value(std::string_view name) const {
    const auto found = values_.find(std::string(name));
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

std::int64_t Options::Number(std::string_view name, std::int64_t min, std::int64_t max,
                             std::int64_t fallback) const {
    const auto text = Value(name);
    if (!text) return fallback;
    const auto number = ParseNumber(*text, min, max);
    if (!number) {
        throw UsageError(std::string(name) + " takes a whole number from " + std::to_string(min) +
                         " to " + std::to_string(max) + ", not '" + *text + "'");
    }
    return *number;
}

}  // namespace mox::print
