#pragma once
// The options of one command: --name value or --name=value, and -h or --help.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mox::print {

struct KnownOption {
    std::string_view name;  // with its dashes: "--to"
    bool takesValue;
    // Takes the next argument as its value only when that is no option: --drawer or --drawer 5.
    bool valueOptional = false;
};

struct GivenOption {
    std::string name;
    std::string value;
};

class Options {
  public:
    // Throws UsageError for an option `command` does not take, a missing value or a stray
    // argument. A command that takes one argument besides its options names it in `operand`
    // ("FILE").
    Options(std::string_view command, const std::vector<std::string>& args,
            std::span<const KnownOption> known, std::string_view operand = {});

    bool HelpAsked() const { return helpAsked_; }
    // The argument that is no option, for a command that takes one.
    const std::optional<std::string>& Operand() const { return operand_; }
    // Every option as given, in command-line order; an option given twice is here twice, and
    // Value gives its last value.
    const std::vector<GivenOption>& InOrder() const { return given_; }
    bool Has(std::string_view name) const { return values_.count(std::string(name)) != 0; }
    std::optional<std::string> Value(std::string_view name) const;
    // The value as a whole number within [min, max]; `fallback` when the option is absent.
    std::int64_t Number(std::string_view name, std::int64_t min, std::int64_t max,
                        std::int64_t fallback) const;

  private:
    std::string command_;
    std::map<std::string, std::string> values_;
    std::vector<GivenOption> given_;
    bool helpAsked_ = false;
    std::optional<std::string> operand_;
};

// A whole decimal number within [min, max]; nothing for any other text.
std::optional<std::int64_t> ParseNumber(std::string_view text, std::int64_t min, std::int64_t max,
                                        int base = 10);

}  // namespace mox::print
