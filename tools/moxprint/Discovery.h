#pragma once
// Finding the printers a machine reaches: its USB printers, its serial and parallel ports, and
// the network addresses asked for. Each port is asked DLE EOT 1; one that answers a status byte
// is a printer, then asked its status (DLE EOT 1 to 4) and what it is (GS I).

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "MoxPrinterDll.h"
#include "moxprint/PortAddress.h"
#include "moxprint/PrinterIdentity.h"
#include "platform/LocalPorts.h"
#include "platform/UsbDevices.h"

namespace mox::print {

inline constexpr std::int64_t DefaultAnswerWaitMs = 500;
// Tried in this order: the common factory settings first.
inline constexpr std::uint32_t SerialRates[] = {9600, 19200, 38400, 115200};

enum class Outcome {
    Printer,
    Silent,         // took the connection or the open, but answered no status byte
    InUse,          // another program holds the port: not opened, not asked
    NotOpened,      // the open failed: no connection, no access, or held in a way not seen
    StatusUnknown,  // a parallel port that gives nothing back
};

struct Finding {
    Outcome outcome = Outcome::Printer;
    PortKind kind = PortKind::Net;
    // What moxprint print --to takes: for a serial printer with the rate it answered at.
    std::string to;
    PrinterIdentity identity;
    std::optional<MoxPrinterStatus> status;
    std::optional<std::uint16_t> vendorId;
    std::optional<std::uint16_t> productId;
    // Why it was not asked, or what it did instead of answering.
    std::string note;
};

// The matched profile's name, or "unknown".
std::string ProfileName(const Finding& finding);
// "online", "paper out, cover open", or "status unknown".
std::string StatusInWords(const Finding& finding);

std::vector<Finding> AskUsbPrinters(const std::vector<tools::UsbInterface>& printers,
                                    std::chrono::milliseconds wait);

// Nothing for a port of the machine's that is absent. A serial port is asked at each of SerialRates
// in turn and found at the first that answers.
std::optional<Finding> AskLocalPort(const tools::LocalPort& port, std::chrono::milliseconds wait);

struct NetScan {
    std::vector<std::uint32_t> addresses;
    std::uint16_t port = 9100;
    std::chrono::milliseconds connectTimeout{1000};
    std::chrono::milliseconds wait{DefaultAnswerWaitMs};
    // Connections under way at once.
    int parallel = 64;
};

// Every address that took the connection, in the order given; `progress` hears how many
// addresses are done, from the scanning threads one at a time.
std::vector<Finding> ScanNetwork(const NetScan& scan,
                                 const std::function<void(std::size_t done)>& progress = {});

}  // namespace mox::print
