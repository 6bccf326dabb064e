#pragma once
// The ways a command fails, each with its exit code: the printer or port failed (1), the command
// line was wrong (2), what a confirmed or waited-out job ended with (3 to 7), and what stops a
// printer whose status was asked (4, 8 to 11).

#include <cstdint>
#include <stdexcept>
#include <string>

namespace mox::print {

inline constexpr int ExitSuccess = 0;
inline constexpr int ExitPrinterFailure = 1;
inline constexpr int ExitUsageError = 2;
// The printer reports a condition a person can fix (paper out, cover open, offline, cutter
// error), still there when the wait ended.
inline constexpr int ExitNotPrinted = 3;
inline constexpr int ExitUnrecoverableError = 4;
inline constexpr int ExitNoAnswer = 5;
inline constexpr int ExitConnectionLost = 6;
// The printer answers status but not the process ID.
inline constexpr int ExitNoConfirmation = 7;
// What stops the printer, as status reports it (and ExitUnrecoverableError): each its own status.
inline constexpr int ExitPaperOut = 8;
inline constexpr int ExitCoverOpen = 9;
// A cutter error, an error that clears by itself, or another error that stops printing.
inline constexpr int ExitPrinterError = 10;
inline constexpr int ExitOffline = 11;
// discover found no printer.
inline constexpr int ExitNothingFound = 12;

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

// How a job ended when it did not end as printed or sent, with its own exit status.
class JobOutcome : public PrinterFailure {
  public:
    JobOutcome(int exitStatus, const std::string& words)
        : PrinterFailure(words), exitStatus_(exitStatus) {}
    int ExitStatus() const { return exitStatus_; }

  private:
    int exitStatus_;
};

// "CALL returned CODE: MEANING"; `kind` as for ResultMeaning.
PrinterFailure CallFailure(const std::string& call, std::int32_t code, std::int32_t kind = 0);

}  // namespace mox::print
