#pragma once
// The two ways a command fails, each with its exit code: the printer or port failed (1), or the
// command line was wrong (2).

#include <cstdint>
#include <stdexcept>
#include <string>

namespace mox::print {

inline constexpr int ExitSuccess = 0;
inline constexpr int ExitPrinterFailure = 1;
inline constexpr int ExitUsageError = 2;

// The message says what was wrong and what to type instead.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A library call that reported a failure, or a printer that did not answer.
class PrinterFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// "CALL returned CODE: MEANING"; `kind` as for ResultMeaning.
PrinterFailure CallFailure(const std::string& call, std::int32_t code, std::int32_t kind = 0);

}  // namespace mox::print
