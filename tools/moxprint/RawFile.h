#pragma once
// A file of bytes for --file, opened before the printer and then sent in pieces straight from
// the file, so that a job of any size takes the same memory.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "moxprint/PrinterPort.h"

namespace mox::print {

class RawFile {
  public:
    // Throws UsageError, naming the option and the path, when the file cannot be read.
    RawFile(const std::string& option, const std::string& path);

    std::uint64_t Size() const { return size_; }
    // Every byte of the file from where it stands, reporting the count sent so far; throws
    // PrinterFailure when the port fails or the file can no longer be read.
    void SendTo(PrinterPort& port, const std::function<void(std::uint64_t)>& progress);
    // The rest of the file, for a picture of the job; throws PrinterFailure when it cannot be
    // read.
    void AppendTo(std::vector<std::uint8_t>& bytes);

  private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::string path_;
    std::unique_ptr<std::FILE, Closer> file_;
    std::uint64_t size_ = 0;
};

}  // namespace mox::print
