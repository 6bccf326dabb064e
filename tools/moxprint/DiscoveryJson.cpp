/*
 * Turns the findings into one JSON document, with printers described in full and other ports by
 * address, kind and note. FindingsJson sorts each finding into the array GroupKey names for its
 * outcome, and Printer builds the longer entry. Keys keep the order they are added in, because
 * ordered_json is used throughout.
 */
#include <nlohmann/json.hpp>

#include "moxprint/DiscoveryReport.h"
#include "moxprint/PrinterConditions.h"

namespace mox::print {
namespace {

const char* KindName(PortKind kind) {
    switch (kind) {
        case PortKind::Usb:
            return "usb";
        case PortKind::Com:
            return "com";
        case PortKind::Lpt:
            return "lpt";
        case PortKind::Net:
            break;
    }
    return "net";
}

// These strings are the keys scripts read. FindingsJson also writes "printers" out literally, so
// the two must stay the same.
const char* GroupKey(Outcome outcome) {
    switch (outcome) {
        case Outcome::Printer:
            return "printers";
        case Outcome::InUse:
            return "inUse";
        case Outcome::NotOpened:
            return "notOpened";
        case Outcome::Silent:
            return "silent";
        case Outcome::StatusUnknown:
            break;
    }
    return "statusUnknown";
}

nlohmann::ordered_json Printer(const Finding& f) {
    nlohmann::ordered_json printer;
    printer["to"] = f.to;
    printer["kind"] = KindName(f.kind);
    printer["maker"] = f.identity.Maker();
    printer["model"] = f.identity.Model();
    printer["profile"] = ProfileName(f);
    printer["status"] = StatusInWords(f);
    // Without a status, "online" and "raw" are left out rather than given a made-up value, while
    // "status" still says that it is unknown.
    if (f.status) {
        printer["online"] = (f.status->conditions & MOX_CONDITION_ONLINE) != 0;
        printer["raw"] = nlohmann::ordered_json::array(
            {f.status->raw[0], f.status->raw[1], f.status->raw[2], f.status->raw[3]});
    }
    nlohmann::ordered_json ids = nlohmann::ordered_json::object();
    for (const auto& [n, bytes] : f.identity.answers) {
        const std::string text = f.identity.Text(n);
        // A single byte is a byte ID and becomes a number; stored texts are at least two bytes
        // long. The cast to unsigned keeps 0xC8 at 200 where a signed char would give -56.
        if (bytes.size() == 1)
            ids[std::to_string(n)] = static_cast<unsigned char>(bytes[0]);
        else
            ids[std::to_string(n)] = text;
    }
    printer["ids"] = std::move(ids);
    if (!f.note.empty()) printer["note"] = f.note;
    // Both IDs are set together in AskUsbPrinters, so testing the vendor ID is enough to read the
    // product ID too.
    if (f.vendorId) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", *f.vendorId);
        printer["vendorId"] = hex;
        std::snprintf(hex, sizeof hex, "%04X", *f.productId);
        printer["productId"] = hex;
    }
    return printer;
}

}  // namespace

std::string FindingsJson(const std::vector<Finding>& findings) {
    nlohmann::ordered_json document;
    // Creating all five arrays first fixes their order and leaves an empty array, not a missing
    // key, for a group without findings.
    for (const Outcome outcome : {Outcome::Printer, Outcome::InUse, Outcome::NotOpened,
                                  Outcome::Silent, Outcome::StatusUnknown})
        document[GroupKey(outcome)] = nlohmann::ordered_json::array();
    for (const Finding& f : findings) {
        if (f.outcome == Outcome::Printer) {
            document["printers"].push_back(Printer(f));
            continue;
        }
        nlohmann::ordered_json port;
        port["to"] = f.to;
        port["kind"] = KindName(f.kind);
        port["note"] = f.note;
        document[GroupKey(f.outcome)].push_back(std::move(port));
    }
    return document.dump(2);
}

}  // namespace mox::print
