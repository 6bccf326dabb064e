#include "moxprint/InputFiles.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "moxprint/Failures.h"

namespace mox::print {
namespace {

UsageError CannotRead(const std::string& option, const std::string& path,
                      const std::string& reason = std::strerror(errno)) {
    return UsageError(option + " " + path + ": cannot read the file (" + reason +
                      "); give the path of a file that exists");
}

}  // namespace

std::string ReadInputFile(const std::string& option, const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    if (file) contents << file.rdbuf();
    if (!file || file.bad()) throw CannotRead(option, path);
    return contents.str();
}

InputPieces::InputPieces(std::string option, std::string path, std::size_t pieceBytes)
    : option_(std::move(option)),
      path_(std::move(path)),
      file_(path_, std::ios::binary),
      piece_(pieceBytes) {
    if (!file_) throw CannotRead(option_, path_);
    // Named before anything is shown, not when its first read fails.
    std::error_code error;
    if (std::filesystem::is_directory(path_, error))
        throw CannotRead(option_, path_, std::strerror(EISDIR));
}

std::span<const std::uint8_t> InputPieces::Next() {
    // The end of the file sets failbit with the last short piece; only a failed read is bad.
    if (file_.eof()) return {};
    file_.read(reinterpret_cast<char*>(piece_.data()), static_cast<std::streamsize>(piece_.size()));
    if (file_.bad()) throw CannotRead(option_, path_);
    return {piece_.data(), static_cast<std::size_t>(file_.gcount())};
}

}  // namespace mox::print
