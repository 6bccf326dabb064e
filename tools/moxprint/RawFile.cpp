#include "moxprint/RawFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "moxprint/Failures.h"

namespace mox::print {
namespace {

// Read and sent at a time: the whole of a job's memory for its bytes.
constexpr std::size_t ReadBytes = 256 * 1024;

}  // namespace

RawFile::RawFile(const std::string& option, const std::string& path)
    : path_(path), file_(std::fopen(path.c_str(), "rb")) {
    std::error_code error;
    if (file_) size_ = std::filesystem::file_size(path, error);
    if (!file_ || error || std::filesystem::is_directory(path)) {
        const std::string reason = file_ ? "not a file of bytes" : std::strerror(errno);
        throw UsageError(option + " " + path + ": cannot read the file (" + reason +
                         "); give the path of a file that exists");
    }
}

void RawFile::SendTo(PrinterPort& port, const std::function<void(std::uint64_t)>& progress) {
    std::vector<std::uint8_t> piece(ReadBytes);
    std::uint64_t sent = 0;
    for (;;) {
        const std::size_t got = std::fread(piece.data(), 1, piece.size(), file_.get());
        if (got > 0) {
            port.WriteAll({piece.data(), got}, [&](std::size_t done) {
                if (progress) progress(sent + done);
            });
            sent += got;
        }
        if (got < piece.size()) break;
    }
    if (std::ferror(file_.get()))
        throw PrinterFailure("reading " + path_ + " failed after " + std::to_string(sent) +
                             " bytes were sent");
}

}  // namespace mox::print
