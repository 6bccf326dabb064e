#include "moxprint/RawFile.h"

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "moxprint/Failures.h"

namespace mox::print {
namespace {

// Read at a time. A few of them are the whole of a job's memory for its bytes.
constexpr std::size_t PieceBytes = 256 * 1024;

// The file is read one piece ahead on a thread of its own, so that reading and sending overlap
// and a large job goes as fast as the port takes it.
class ReadAhead {
  public:
    explicit ReadAhead(std::FILE* file) : file_(file), reader_([this] { Read(); }) {}
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;
    ~ReadAhead() {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
        reader_.join();
    }

    // The next piece, empty at the end of the file; valid until the next call.
    std::span<const std::uint8_t> Next() {
        std::unique_lock lock(mutex_);
        if (taken_) {
            taken_ = false;
            --filled_;
            changed_.notify_all();
        }
        changed_.wait(lock, [&] { return filled_ > 0 || ended_; });
        if (filled_ == 0) return {};
        const Piece& piece = pieces_[next_ % pieces_.size()];
        ++next_;
        taken_ = true;
        return {piece.bytes.data(), piece.size};
    }
    bool Failed() const { return failed_; }

  private:
    struct Piece {
        std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(PieceBytes);
        std::size_t size = 0;
    };

    void Read() {
        for (std::size_t slot = 0;; ++slot) {
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return filled_ < pieces_.size() || stopped_; });
                if (stopped_) return;
            }
            Piece& piece = pieces_[slot % pieces_.size()];
            piece.size = std::fread(piece.bytes.data(), 1, piece.bytes.size(), file_);
            const std::lock_guard lock(mutex_);
            if (piece.size > 0) ++filled_;
            if (piece.size < piece.bytes.size()) {
                failed_ = std::ferror(file_) != 0;
                ended_ = true;
            }
            changed_.notify_all();
            if (ended_) return;
        }
    }

    std::FILE* file_;
    // One being sent, one being read, one ready.
    std::array<Piece, 3> pieces_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t filled_ = 0;  // read and not yet sent, the one being sent included
    std::size_t next_ = 0;    // the piece Next gives next
    bool taken_ = false;
    bool ended_ = false;
    bool failed_ = false;
    bool stopped_ = false;
    std::thread reader_;
};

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
    ReadAhead reader(file_.get());
    std::uint64_t sent = 0;
    for (auto piece = reader.Next(); !piece.empty(); piece = reader.Next()) {
        port.WriteAll(piece, [&](std::size_t done) {
            if (progress) progress(sent + done);
        });
        sent += piece.size();
    }
    if (reader.Failed())
        throw PrinterFailure("reading " + path_ + " failed after " + std::to_string(sent) +
                             " bytes were sent");
}

void RawFile::AppendTo(std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint8_t> piece(PieceBytes);
    for (std::size_t got; (got = std::fread(piece.data(), 1, piece.size(), file_.get())) > 0;)
        bytes.insert(bytes.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(got));
    if (std::ferror(file_.get()) != 0) throw PrinterFailure("reading " + path_ + " failed");
}

}  // namespace mox::print
