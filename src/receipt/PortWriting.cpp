#include "receipt/PortWriting.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "MoxPrinterDll.h"

namespace mox::receipt {
namespace {

using namespace std::chrono_literals;

// The writers of USB, network and parallel ports take only the low 16 bits of a length.
constexpr std::size_t MaxPiece = 65535;
// A network socket that takes nothing is full, not broken, until it has taken nothing this long.
constexpr auto NetworkStallLimit = 10s;
constexpr auto NetworkRetryPause = 1ms;

using Writer = std::int32_t(MOX_API*)(std::uint32_t, const void*, std::uint32_t);

struct KindWriter {
    Writer write;
    const char* name;
    // USB and serial writers give all of a piece or fail; the others may take part of one.
    bool takesParts;
};

bool WriterFor(std::int32_t kind, KindWriter& writer) {
    switch (kind) {
        case MOX_KIND_USB:
            writer = {WriteUsb, "WriteUsb", false};
            return true;
        case MOX_KIND_COM:
            writer = {WriteCom, "WriteCom", false};
            return true;
        case MOX_KIND_NET:
            writer = {WriteToNetPort, "WriteToNetPort", true};
            return true;
        case MOX_KIND_LPT:
            writer = {WriteLpt, "WriteLpt", true};
            return true;
        default:
            return false;
    }
}

}  // namespace

PortWriteResult WriteWholeJob(std::int32_t kind, std::uint32_t handle, std::string_view job) {
    PortWriteResult result;
    KindWriter writer{};
    if (!WriterFor(kind, writer)) {
        result.knownKind = false;
        return result;
    }
    result.writer = writer.name;
    auto lastProgress = std::chrono::steady_clock::now();
    while (result.sent < job.size()) {
        const std::size_t piece = std::min(MaxPiece, job.size() - result.sent);
        const std::int32_t wrote =
            writer.write(handle, job.data() + result.sent, static_cast<std::uint32_t>(piece));
        const bool networkFull = kind == MOX_KIND_NET && wrote == MOX_NET_WRITE_FAILED;
        if (networkFull && std::chrono::steady_clock::now() - lastProgress < NetworkStallLimit) {
            std::this_thread::sleep_for(NetworkRetryPause);
            continue;
        }
        const bool took = writer.takesParts ? wrote > 0 && static_cast<std::size_t>(wrote) <= piece
                                            : static_cast<std::size_t>(wrote) == piece;
        if (!took) {
            result.writerResult = wrote;
            return result;
        }
        result.sent += static_cast<std::size_t>(wrote);
        lastProgress = std::chrono::steady_clock::now();
    }
    result.whole = true;
    return result;
}

}  // namespace mox::receipt
