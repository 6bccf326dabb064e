#include "printer/StatusConditions.h"

#include "MoxPrinterDll.h"

namespace mox {

namespace {

constexpr std::uint8_t Bit(int n) {
    return static_cast<std::uint8_t>(1u << n);
}

// DLE EOT 1: the printer.
constexpr std::uint8_t DrawerPinHigh = Bit(2);
constexpr std::uint8_t Offline = Bit(3);
// DLE EOT 2: what keeps it offline.
constexpr std::uint8_t CoverOpen = Bit(2);
constexpr std::uint8_t FedByButton = Bit(3);
constexpr std::uint8_t StoppedAtPaperEnd = Bit(5);
constexpr std::uint8_t ErrorStops = Bit(6);
// DLE EOT 3, and byte 2 of an automatic block: the errors.
constexpr std::uint8_t CutterError = Bit(3);
constexpr std::uint8_t UnrecoverableError = Bit(5);
constexpr std::uint8_t RecoverableError = Bit(6);
constexpr std::uint8_t AnyError = CutterError | UnrecoverableError | RecoverableError;
// DLE EOT 4: the paper sensors.
constexpr std::uint8_t SensorNearEnd = 0x0C;
constexpr std::uint8_t SensorPaperOut = 0x60;
// Automatic block, byte 1 (drawer and offline as in DLE EOT 1) and byte 3.
constexpr std::uint8_t BlockCoverOpen = Bit(5);
constexpr std::uint8_t BlockNearEnd = 0x03;
constexpr std::uint8_t BlockPaperOut = 0x0C;

std::uint32_t If(bool holds, std::uint32_t condition) {
    return holds ? condition : 0;
}

// Every error stops printing, so each also counts as the error condition.
std::uint32_t ConditionsOfErrors(std::uint8_t byte) {
    return If(byte & CutterError, MOX_CONDITION_CUTTER_ERROR) |
           If(byte & UnrecoverableError, MOX_CONDITION_UNRECOVERABLE_ERROR) |
           If(byte & RecoverableError, MOX_CONDITION_RECOVERABLE_ERROR) |
           If(byte & AnyError, MOX_CONDITION_ERROR);
}

std::uint32_t ConditionsOfPrinter(std::uint8_t byte) {
    return If(!(byte & Offline), MOX_CONDITION_ONLINE) |
           If(byte & DrawerPinHigh, MOX_CONDITION_DRAWER_SIGNAL);
}

}  // namespace

std::uint32_t ConditionsOfAnswers(const StatusAnswers& answers) {
    const auto& [printer, offline, errors, paper] = answers.raw;
    std::uint32_t conditions = 0;
    if (answers.answered[0]) conditions |= ConditionsOfPrinter(printer);
    if (answers.answered[1]) {
        conditions |= If(offline & CoverOpen, MOX_CONDITION_COVER_OPEN) |
                      If(offline & FedByButton, MOX_CONDITION_PAPER_FED_BY_BUTTON) |
                      If(offline & StoppedAtPaperEnd, MOX_CONDITION_PAPER_OUT) |
                      If(offline & ErrorStops, MOX_CONDITION_ERROR);
    }
    if (answers.answered[2]) conditions |= ConditionsOfErrors(errors);
    if (answers.answered[3]) {
        conditions |= If(paper & SensorNearEnd, MOX_CONDITION_PAPER_NEAR_END) |
                      If(paper & SensorPaperOut, MOX_CONDITION_PAPER_OUT);
    }
    return conditions;
}

std::uint32_t ConditionsOfAutomaticStatus(const std::array<std::uint8_t, 4>& block) {
    return ConditionsOfPrinter(block[0]) | If(block[0] & BlockCoverOpen, MOX_CONDITION_COVER_OPEN) |
           ConditionsOfErrors(block[1]) |
           If(block[2] & BlockNearEnd, MOX_CONDITION_PAPER_NEAR_END) |
           If(block[2] & BlockPaperOut, MOX_CONDITION_PAPER_OUT);
}

bool AnswerStopsPrinting(std::uint8_t request, std::uint8_t byte) {
    switch (request) {
        case 2:
            return (byte & (CoverOpen | StoppedAtPaperEnd | ErrorStops)) != 0;
        case 3:
            return (byte & AnyError) != 0;
        case 4:
            return (byte & SensorPaperOut) != 0;
        default:
            return false;
    }
}

bool AnswerSaysOffline(std::uint8_t request, std::uint8_t byte) {
    return request == 1 && (byte & Offline) != 0;
}

}  // namespace mox
