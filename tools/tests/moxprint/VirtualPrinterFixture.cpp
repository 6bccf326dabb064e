#include "VirtualPrinterFixture.h"

#include <chrono>

#include "escpos/Decoder.h"
#include "moxprint/Commands.h"
#include "moxprint/Failures.h"
#include "moxprint/ReceiptPresenter.h"

namespace mox::print::test {
namespace {

// Keeps what the virtual printer reads from its connection.
class RecordingChannel final : public tools::Channel {
  public:
    RecordingChannel(tools::Channel& inner, std::mutex& mutex, std::string& received)
        : inner_(inner), mutex_(mutex), received_(received) {}

    tools::ReadResult Read(std::span<std::uint8_t> buffer,
                           std::chrono::milliseconds idle) override {
        const tools::ReadResult result = inner_.Read(buffer, idle);
        if (result.outcome == tools::ReadResult::Outcome::Data) {
            const std::lock_guard lock(mutex_);
            received_.append(reinterpret_cast<const char*>(buffer.data()), result.count);
        }
        return result;
    }
    bool Write(std::span<const std::uint8_t> bytes, std::chrono::milliseconds wait) override {
        return inner_.Write(bytes, wait);
    }

  private:
    tools::Channel& inner_;
    std::mutex& mutex_;
    std::string& received_;
};

}  // namespace

VirtualPrinterFixture::VirtualPrinterFixture() : printer_(48, *this, nullptr) {
    std::string error;
    listener_ = tools::ListenTcp(0x7F000001, 0, error);
    if (!listener_) throw std::runtime_error("cannot listen on loopback: " + error);
    server_ = std::thread([this] {
        while (auto connection = listener_->Accept()) {
            ++connections_;
            RecordingChannel recording(*connection, mutex_, received_);
            printer_.Serve(recording, connection->Peer(), false);
        }
    });
}

VirtualPrinterFixture::~VirtualPrinterFixture() {
    listener_->Stop();
    server_.join();
}

std::string VirtualPrinterFixture::To() const {
    return "net:127.0.0.1:" + std::to_string(listener_->Port());
}

void VirtualPrinterFixture::WaitForJobs(int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (jobsEnded_ < count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

std::string VirtualPrinterFixture::Received() {
    const std::lock_guard lock(mutex_);
    return received_;
}

std::vector<escpos::Command> VirtualPrinterFixture::Commands() {
    const std::string bytes = Received();
    return escpos::DecodeAll({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

std::vector<std::string> VirtualPrinterFixture::Lines() {
    const std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> VirtualPrinterFixture::MarkedLines() {
    const std::lock_guard lock(mutex_);
    return markedLines_;
}

void VirtualPrinterFixture::Printed(int, const std::vector<escpos::ReceiptLine>& lines) {
    const std::lock_guard lock(mutex_);
    for (const escpos::ReceiptLine& line : lines) {
        // Between the paper's edges, without the blanks after the text.
        std::string marked = PaperLine(line, 0, StyleShown::Marks);
        marked = marked.substr(1, marked.size() - 2);
        marked.erase(marked.find_last_not_of(' ') + 1);
        // A line the text view folds is one printed line.
        if (line.continued && !lines_.empty()) {
            lines_.back() += line.Text();
            markedLines_.back() += marked;
            continue;
        }
        lines_.push_back(line.Text());
        markedLines_.push_back(marked);
    }
}

void VirtualPrinterFixture::JobEnded(int, const JobSummary&) {
    ++jobsEnded_;
}

int PrintExitStatus(const std::vector<std::string>& args) {
    try {
        return RunPrint(args);
    } catch (const UsageError&) {
        return ExitUsageError;
    } catch (const PrinterFailure&) {
        return ExitPrinterFailure;
    }
}

}  // namespace mox::print::test
