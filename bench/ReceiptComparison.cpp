// One receipt built by MoxReceipt in this process and by two receipt libraries of point-of-sale
// programs in node (bench/npm/receipt-builders.js, started from here), in one run, as bytes in
// memory with no port: the median time of one receipt for each, how many times MoxReceipt's it
// is, and each job's size.
//
// Usage: receipt_compare [COUNT [FOLDER]]
// COUNT receipts each (50 unless given); with FOLDER, each job is also written there.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "MoxReceipt.h"
#include "bench/GreyPicture.h"
#include "bench/Median.h"

namespace {

using Clock = std::chrono::steady_clock;

// The receipt, as receipt-builders.js builds it too.
constexpr std::uint32_t logoWidth = 576;
constexpr std::uint32_t logoHeight = 800;
constexpr int lineCount = 30;
constexpr const char* qrData = "https://example.com/receipt/000123";
constexpr std::uint32_t qrModuleDots = 6;
constexpr const char* barcodeData = "MOX-000123";
constexpr std::uint32_t barcodeModuleDots = 2;
constexpr std::uint32_t barcodeHeightDots = 80;
constexpr std::uint32_t tableWidths[] = {24, 11, 11};
constexpr std::int32_t tableAlignments[] = {MOX_RECEIPT_ALIGN_LEFT, MOX_RECEIPT_ALIGN_RIGHT,
                                            MOX_RECEIPT_ALIGN_RIGHT};
constexpr const char* tableRows[][3] = {{"Item", "Qty", "Price"},
                                        {"Espresso", "2", "5.60"},
                                        {"Croissant", "1", "2.40"},
                                        {"Orange juice", "3", "9.90"}};
constexpr int goalTimes = 5;

std::string TextLine(int index) {
    char line[64];
    std::snprintf(line, sizeof line, "Line %02d: a plain receipt line of text", index + 1);
    return line;
}

// Owns one builder and keeps the first call that failed: the calls after it go on, on a job
// that is thrown away.
class Receipt {
  public:
    Receipt() {
        Check("MoxReceiptCreate", MoxReceiptCreate(mox::bench::receiptBenchProfile, &builder_));
    }
    ~Receipt() { MoxReceiptDestroy(builder_); }
    Receipt(const Receipt&) = delete;
    Receipt& operator=(const Receipt&) = delete;

    void Check(const char* call, std::int32_t result) {
        if (result >= 0 || !ok_) return;
        std::fprintf(stderr, "%s failed: %s\n", call, MoxReceiptLastError(builder_));
        ok_ = false;
    }
    MoxReceipt* builder() const { return builder_; }
    bool ok() const { return ok_; }

  private:
    MoxReceipt* builder_ = nullptr;
    bool ok_ = true;
};

// The whole receipt from a new builder to its bytes, or nothing when a call failed.
std::optional<std::vector<std::uint8_t>> BuildReceipt(const std::vector<std::uint8_t>& logo,
                                                      const std::vector<std::string>& lines) {
    Receipt receipt;
    MoxReceipt* builder = receipt.builder();
    receipt.Check("SetAlignment", MoxReceiptSetAlignment(builder, MOX_RECEIPT_ALIGN_CENTRE));
    receipt.Check("AddImageGrey",
                  MoxReceiptAddImageGrey(builder, logo.data(), logoWidth, logoHeight, logoWidth,
                                         logoWidth, MOX_RECEIPT_DITHER_FLOYD_STEINBERG));
    receipt.Check("SetAlignment", MoxReceiptSetAlignment(builder, MOX_RECEIPT_ALIGN_LEFT));
    for (const std::string& line : lines) {
        receipt.Check("AddText", MoxReceiptAddText(builder, line.c_str()));
    }
    receipt.Check("SetColumns", MoxReceiptSetColumns(builder, 3, tableWidths, tableAlignments));
    for (const auto& row : tableRows) receipt.Check("AddRow", MoxReceiptAddRow(builder, row));
    receipt.Check("SetAlignment", MoxReceiptSetAlignment(builder, MOX_RECEIPT_ALIGN_CENTRE));
    receipt.Check("AddQrCode",
                  MoxReceiptAddQrCode(builder, qrData, qrModuleDots, MOX_RECEIPT_QR_LEVEL_M));
    receipt.Check("AddBarcode", MoxReceiptAddBarcode(builder, MOX_RECEIPT_BARCODE_CODE128,
                                                     barcodeData, barcodeModuleDots,
                                                     barcodeHeightDots, MOX_RECEIPT_DIGITS_BELOW));
    receipt.Check("Cut", MoxReceiptCut(builder, MOX_RECEIPT_CUT_FULL));
    std::uint32_t size = 0;
    receipt.Check("GetBytes", MoxReceiptGetBytes(builder, nullptr, 0, &size));
    std::vector<std::uint8_t> job(size);
    receipt.Check("GetBytes", MoxReceiptGetBytes(builder, job.data(), size, &size));
    if (!receipt.ok()) return std::nullopt;
    return job;
}

struct Measurement {
    std::string builder;
    double medianUs = 0;
    std::uint64_t bytes = 0;
    // Node's own start-up and the library's load with its first receipt; 0 in this process.
    double startupMs = 0;
    double loadMs = 0;
};

std::optional<Measurement> MeasureMoxReceipt(int count, const char* folder) {
    const std::vector<std::uint8_t> logo = mox::bench::GreyPicture(logoWidth, logoHeight);
    std::vector<std::string> lines;
    for (int i = 0; i < lineCount; ++i) lines.push_back(TextLine(i));

    const Clock::time_point firstStart = Clock::now();
    const std::optional<std::vector<std::uint8_t>> first = BuildReceipt(logo, lines);
    const std::chrono::duration<double, std::milli> firstMs = Clock::now() - firstStart;
    if (!first) return std::nullopt;
    std::vector<double> samples;
    for (int i = 0; i < count; ++i) {
        const Clock::time_point start = Clock::now();
        const std::optional<std::vector<std::uint8_t>> job = BuildReceipt(logo, lines);
        const std::chrono::duration<double, std::micro> elapsed = Clock::now() - start;
        if (job != first) {
            std::fprintf(stderr, "MoxReceipt built two different jobs\n");
            return std::nullopt;
        }
        samples.push_back(elapsed.count());
    }
    if (folder != nullptr) {
        std::ofstream(std::string(folder) + "/moxreceipt.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(first->data()),
                   static_cast<std::streamsize>(first->size()));
    }
    return Measurement{.builder = "MoxReceipt (in process)",
                       .medianUs = mox::bench::Median(samples),
                       .bytes = first->size(),
                       .loadMs = firstMs.count()};
}

// The number after "key": in one of the script's JSON lines.
std::optional<double> JsonNumber(const std::string& line, const std::string& key) {
    const std::size_t at = line.find("\"" + key + "\":");
    if (at == std::string::npos) return std::nullopt;
    const char* begin = line.c_str() + at + key.size() + 3;
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    if (end == begin) return std::nullopt;
    return value;
}

std::optional<std::string> JsonText(const std::string& line, const std::string& key) {
    const std::string opening = "\"" + key + "\":\"";
    const std::size_t at = line.find(opening);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t begin = at + opening.size();
    const std::size_t end = line.find('"', begin);
    if (end == std::string::npos) return std::nullopt;
    return line.substr(begin, end - begin);
}

std::string ShellQuoted(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs the node script once; also gives how long the whole node process took.
std::optional<std::vector<Measurement>> MeasureNode(int count, const char* folder,
                                                    double& processMs) {
    std::string command = ShellQuoted(MOX_NODE) + " " + ShellQuoted(MOX_RECEIPT_BUILDERS_SCRIPT) +
                          " " + std::to_string(count) + " " + ShellQuoted(MOX_BENCH_NODE_MODULES);
    if (folder != nullptr) command += " " + ShellQuoted(folder);
    const Clock::time_point start = Clock::now();
    FILE* output = popen(command.c_str(), "r");
    if (output == nullptr) return std::nullopt;
    std::vector<Measurement> measurements;
    std::string line;
    for (int c = std::fgetc(output); c != EOF; c = std::fgetc(output)) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        const std::optional<std::string> name = JsonText(line, "library");
        const std::optional<double> median = JsonNumber(line, "medianUs");
        const std::optional<double> bytes = JsonNumber(line, "bytes");
        const std::optional<double> startup = JsonNumber(line, "startupMs");
        const std::optional<double> load = JsonNumber(line, "loadMs");
        if (name && median && bytes && startup && load) {
            measurements.push_back({.builder = *name,
                                    .medianUs = *median,
                                    .bytes = static_cast<std::uint64_t>(*bytes),
                                    .startupMs = *startup,
                                    .loadMs = *load});
        }
        line.clear();
    }
    const int status = pclose(output);
    processMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (status != 0 || measurements.empty()) {
        std::fprintf(stderr, "the node script failed (status %d)\n", status);
        return std::nullopt;
    }
    return measurements;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 50;
    const char* folder = argc > 2 ? argv[2] : nullptr;
    if (count < 1) {
        std::fprintf(stderr, "usage: receipt_compare [COUNT [FOLDER]]\n");
        return 2;
    }
    const std::optional<Measurement> ours = MeasureMoxReceipt(count, folder);
    double nodeProcessMs = 0;
    const std::optional<std::vector<Measurement>> theirs =
        MeasureNode(count, folder, nodeProcessMs);
    if (!ours || !theirs) return 1;

    std::printf(
        "One receipt: a %u x %u grey logo dithered Floyd-Steinberg, %d lines of text, a "
        "table of 4 rows of 3 columns, a QR code, a CODE128 barcode, a cut; %d each.\n\n",
        logoWidth, logoHeight, lineCount, count);
    std::printf("%-26s %12s %10s %8s %14s %12s\n", "builder", "median_us", "x_mox", "bytes",
                "first_job_ms", "startup_ms");
    std::printf("%-26s %12.1f %10.2f %8llu %14.2f %12s\n", ours->builder.c_str(), ours->medianUs,
                1.0, static_cast<unsigned long long>(ours->bytes), ours->loadMs, "-");
    bool goalMet = true;
    for (const Measurement& other : *theirs) {
        const double times = other.medianUs / ours->medianUs;
        goalMet = goalMet && times >= goalTimes && ours->bytes <= other.bytes;
        std::printf("%-26s %12.1f %10.2f %8llu %14.2f %12.2f\n", other.builder.c_str(),
                    other.medianUs, times, static_cast<unsigned long long>(other.bytes),
                    other.loadMs, other.startupMs);
    }
    std::printf(
        "\nx_mox: the builder's median over MoxReceipt's. first_job_ms: the first receipt, "
        "with the library's loading in node.\nstartup_ms: node's own start-up before the "
        "script ran; the whole node process took %.0f ms.\n",
        nodeProcessMs);
    std::printf("Goal (MoxReceipt at least %dx faster than each, its job no larger): %s\n",
                goalTimes, goalMet ? "met" : "NOT met");
    return 0;
}
