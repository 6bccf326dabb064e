#include "moxprint/ResultMeanings.h"

#include <map>
#include <utility>

#include "MoxPrinterDll.h"
#include "moxprint/Failures.h"

namespace mox::print {
namespace {

using Key = std::pair<std::string, std::int32_t>;

const std::map<Key, std::string>& Meanings() {
    static const std::map<Key, std::string> meanings = {
        {{"OpenComW", MOX_COM_OPEN_FAILED}, "the port does not exist, is in use or is refused"},
        {{"OpenComW", MOX_COM_BAD_BYTE_SIZE}, "the data bits are outside 4 to 8"},
        {{"OpenComW", MOX_COM_BAD_PARITY}, "the parity is not one of N, O, E, M, S"},
        {{"OpenComW", MOX_COM_BAD_DTR_CONTROL}, "the DTR control is outside 0 to 2"},
        {{"OpenComW", MOX_COM_BAD_STOP_BITS}, "the stop bits are not 1, 1.5 or 2"},
        {{"WriteCom", 0}, "the write failed or the port is not open"},
        {{"ReadCom", 0}, "nothing was read"},
        {{"OpenLptW", MOX_LPT_OPEN_FAILED}, "the device could not be opened"},
        {{"WriteLpt", 0}, "the write failed, timed out or the port is not open"},
        {{"ReadLpt", 0}, "nothing was read"},
        {{"InitNetSev", 0}, "the sockets layer did not start at version 1.1"},
        {{"CloseNetServ", 0}, "the sockets layer was not started"},
        {{"ConnectNetPort", MOX_NET_NO_SOCKET},
         "no socket: the sockets layer is not started, or the table is full"},
        {{"ConnectNetPort", MOX_NET_NOT_NONBLOCKING}, "the socket refused non-blocking mode"},
        {{"ConnectNetPort", MOX_NET_TIMED_OUT},
         "no connection within the time-out: nothing answers at that address and port, or the "
         "printer refused the connection"},
        {{"ConnectNetPort", MOX_NET_SELECT_FAILED}, "the wait for the connection failed"},
        {{"WriteToNetPort", MOX_NET_WRITE_FAILED},
         "the printer took no byte: the send failed or its buffer is full"},
        {{"WriteToNetPort", MOX_NET_INVALID_HANDLE}, "the handle names no connection"},
        {{"ReadFromNetPort", MOX_NET_NO_DATA}, "nothing has arrived yet, or the receive failed"},
        {{"ReadFromNetPort", 0}, "the printer closed the connection"},
        {{"ReadFromNetPort", MOX_NET_INVALID_HANDLE}, "the handle names no connection"},
        {{"CloseNetPor", 0}, "the socket did not close cleanly"},
        {{"CloseNetPor", MOX_NET_INVALID_HANDLE}, "the handle names no connection"},
        {{"OpenUsb", MOX_USB_NOT_FOUND},
         "no present USB printer interface has one of the vendor IDs 067B, 0416, 1CBE, 0483, "
         "0471, 1FC9"},
        {{"OpenUsbEx", MOX_USB_NOT_FOUND}, "no present USB device has that vendor and product ID"},
        {{"OpenUsb", MOX_USB_NO_DEVICE_PATH}, "the platform did not give an interface's path"},
        {{"OpenUsb", MOX_USB_NO_INTERFACE_LIST}, "the platform did not list its USB interfaces"},
        {{"OpenUsb", MOX_USB_OPEN_FAILED},
         "the printer was found but could not be opened (in use, or no permission)"},
        {{"WriteUsb", MOX_USB_INVALID_HANDLE}, "the handle names no open device"},
        {{"ReadUsb", 0}, "nothing was read"},
        {{"CloseUsb", 0}, "the device did not close cleanly"},
        {{"SendStringW", 0},
         "nothing was sent: the text is empty, the platform cannot convert it to that code page, "
         "or the write failed"},
        {{"SendHexByStringA", MOX_HEX_NO_BYTES},
         "the hex text yields no bytes: it is empty, or holds a character other than the hex "
         "digits 0-9 A-F a-f, blanks, CR and LF"},
        {{"SendCmd_LineFeed", MOX_FEED_NO_BUFFER}, "no memory for the line feeds"},
        {{"QueryPrinterStatus", MOX_KIND_UNKNOWN}, "the port kind is not 1 to 4"},
        {{"QueryPrinterStatus", MOX_REPLY_NO_STATUS}, "no status to fill was given"},
        {{"QueryPrinterStatus", MOX_REPLY_BAD_HANDLE}, "no open port of that kind has the handle"},
        {{"QueryPrinterStatus", MOX_REPLY_BAD_TIMEOUT}, "the time-out is 0"},
        {{"QueryPrinterStatus", MOX_REPLY_NO_ANSWER},
         "the printer did not answer within the time-out"},
        {{"QueryPrinterStatus", MOX_REPLY_PORT_FAILED},
         "a write or read failed, or the printer closed the connection"},
    };
    return meanings;
}

// OpenUsbEx shares OpenUsb's codes, the status calls QueryPrinterStatus's, and the printer-data
// calls pass on the writer's.
std::string SameCodesAs(const std::string& call, std::int32_t kind) {
    if (call == "OpenUsbEx") return "OpenUsb";
    if (call == "ConfirmPrinted" || call == "ReadAutomaticStatus") return "QueryPrinterStatus";
    if (call.rfind("Send", 0) != 0) return {};
    switch (kind) {
        case MOX_KIND_USB:
            return "WriteUsb";
        case MOX_KIND_COM:
            return "WriteCom";
        case MOX_KIND_NET:
            return "WriteToNetPort";
        case MOX_KIND_LPT:
            return "WriteLpt";
        default:
            return {};
    }
}

}  // namespace

std::string ResultMeaning(const std::string& call, std::int32_t code, std::int32_t kind) {
    if (code == MOX_KIND_UNKNOWN && call.rfind("Send", 0) == 0)
        return "the port kind is not 1 to 4";
    for (const std::string& name : {call, SameCodesAs(call, kind)}) {
        if (const auto found = Meanings().find({name, code}); found != Meanings().end())
            return found->second;
        if (name == "WriteUsb" && code > 0)
            return "fewer bytes than given were written, or the write failed with error " +
                   std::to_string(code);
    }
    return "a result this call does not document";
}

PrinterFailure CallFailure(const std::string& call, std::int32_t code, std::int32_t kind) {
    return PrinterFailure(call + " returned " + std::to_string(code) + ": " +
                          ResultMeaning(call, code, kind));
}

}  // namespace mox::print
