#include "tests/conformance/printer/InProcessPrinter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <span>

namespace mox::conformance {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t LoopbackAddress = 0x7F000001;
// Once a byte has come, what follows it at once comes in the same read.
constexpr auto FollowingBytesWait = 1ms;

// The virtual printer's side of a port pair: the test's far end, read and written as the
// printer's own line.
class PortPairChannel final : public tools::Channel {
  public:
    explicit PortPairChannel(const PortPair& pair) : pair_(pair) {}

    tools::ReadResult Read(std::span<std::uint8_t> buffer,
                           std::chrono::milliseconds idle) override {
        std::string bytes = pair_.Receive(1, idle);
        if (bytes.empty()) return {tools::ReadResult::Outcome::Idle};
        bytes += pair_.Receive(buffer.size() - 1, FollowingBytesWait);
        std::copy(bytes.begin(), bytes.end(), buffer.begin());
        return {tools::ReadResult::Outcome::Data, bytes.size()};
    }
    bool Write(std::span<const std::uint8_t> bytes, std::chrono::milliseconds) override {
        pair_.Send({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
        return true;
    }

  private:
    const PortPair& pair_;
};

}  // namespace

void PrintedText::Printed(int, const std::vector<escpos::ReceiptLine>& lines) {
    const std::lock_guard lock{mutex_};
    for (const escpos::ReceiptLine& line : lines) {
        if (line.kind == escpos::LineKind::Text) lines_.push_back(line.Text());
    }
}

std::vector<std::string> PrintedText::Lines() const {
    const std::lock_guard lock{mutex_};
    return lines_;
}

InProcessPrinter::InProcessPrinter(FarEnd where, print::PrinterSettings settings)
    : printer_(std::move(settings), receipt_, nullptr) {
    if (where == FarEnd::SerialPair) {
        pair_ = std::make_unique<PortPair>(PairKind::Serial);
        pairChannel_ = std::make_unique<PortPairChannel>(*pair_);
        // One job for as long as the line is served: a pause ending it would send an automatic
        // status block at a moment the case does not choose.
        main_ = std::thread([this] { printer_.Serve(*pairChannel_, pair_->Name(), false); });
        started_ = true;
        return;
    }
    std::string error;
    listener_ = tools::ListenTcp(LoopbackAddress, 0, error);
    if (listener_ == nullptr) {
        ADD_FAILURE() << "the virtual printer cannot listen: " << error;
        return;
    }
    main_ = std::thread([this] { ServeConnections(); });
    started_ = true;
}

InProcessPrinter::~InProcessPrinter() {
    printer_.Stop();
    if (listener_ != nullptr) listener_->Stop();
    if (main_.joinable()) main_.join();
    for (std::thread& server : served_) server.join();
}

std::uint16_t InProcessPrinter::Port() const {
    return listener_ != nullptr ? listener_->Port() : 0;
}

const std::string& InProcessPrinter::PortName() const {
    static const std::string none;
    return pair_ != nullptr ? pair_->Name() : none;
}

void InProcessPrinter::ServeConnections() {
    while (std::shared_ptr<tools::TcpConnection> connection = listener_->Accept()) {
        served_.emplace_back(
            [this, connection] { printer_.Serve(*connection, connection->Peer(), false); });
    }
}

}  // namespace mox::conformance
