#include "moxprint/PictureOutput.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "moxprint/Failures.h"

namespace mox::print {
namespace {

// One PNG file, written beside its name until it is whole.
class PngFileOnDisk final : public picture::PngSink {
  public:
    explicit PngFileOnDisk(std::string path)
        : path_(std::move(path)),
          passing_(path_ + ".part"),
          out_(passing_, std::ios::binary | std::ios::trunc) {
        if (!out_) why_ = std::strerror(errno);
    }
    ~PngFileOnDisk() override {
        if (closed_) return;
        out_.close();
        std::error_code ignored;
        std::filesystem::remove(passing_, ignored);
    }
    PngFileOnDisk(const PngFileOnDisk&) = delete;
    PngFileOnDisk& operator=(const PngFileOnDisk&) = delete;

    bool Append(std::span<const std::uint8_t> bytes) override {
        return Wrote(out_.write(reinterpret_cast<const char*>(bytes.data()),
                                static_cast<std::streamsize>(bytes.size())));
    }
    bool Overwrite(std::size_t offset, std::span<const std::uint8_t> bytes) override {
        const std::streampos end = out_.tellp();
        out_.seekp(static_cast<std::streamoff>(offset));
        Append(bytes);
        return Wrote(out_.seekp(end));
    }
    bool Close() override {
        out_.close();
        if (!Wrote(out_)) return false;
        std::error_code error;
        std::filesystem::rename(passing_, path_, error);
        if (error) {
            why_ = error.message();
            return false;
        }
        closed_ = true;
        return true;
    }
    std::string Why() const override {
        return "cannot write " + path_ + " (" + (why_.empty() ? "no reason given" : why_) +
               "); give a path in a folder you can write to";
    }

  private:
    bool Wrote(const std::ostream& out) {
        if (!out && why_.empty()) why_ = std::strerror(errno);
        return static_cast<bool>(out);
    }

    std::string path_;
    std::string passing_;
    std::ofstream out_;
    std::string why_;
    bool closed_ = false;
};

}  // namespace

picture::PaperSize PaperOfColumns(int columns) {
    return columns <= 32 ? picture::Paper58mm : picture::Paper80mm;
}

void RequirePictures(const std::string& option) {
    if (const auto why = picture::PicturesUnavailable()) throw UsageError(option + ": " + *why);
}

std::string PicturePath(const std::string& path, int number) {
    if (number <= 1) return path;
    const std::filesystem::path asked(path);
    std::filesystem::path part = asked;
    part.replace_filename(asked.stem().string() + "-" + std::to_string(number) +
                          asked.extension().string());
    return part.string();
}

picture::PngFiles PictureFilesAt(const std::string& path) {
    return
        [path](int number) { return std::make_unique<PngFileOnDisk>(PicturePath(path, number)); };
}

std::string DescribePicture(const std::string& path, const picture::DrawnPicture& drawn,
                            const picture::PaperSize& paper, bool& written) {
    written = !drawn.failure && !drawn.heights.empty();
    if (drawn.failure) return *drawn.failure;
    if (!written) return "no picture of " + path + ": the PNG could not be made";
    const std::size_t files = drawn.heights.size();
    const std::string where = files == 1
                                  ? path
                                  : path + " to " + PicturePath(path, static_cast<int>(files)) +
                                        " (" + std::to_string(files) + " files of at most " +
                                        std::to_string(picture::MaxRowsPerFile) + " rows)";
    return where + ", " + std::to_string(drawn.width) + " x " + std::to_string(drawn.Height()) +
           " dots on " + std::to_string(paper.millimetres) + " mm paper" +
           (drawn.clipped ? " (the job is longer than a picture holds; its end is not drawn)" : "");
}

}  // namespace mox::print
