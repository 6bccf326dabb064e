#pragma once
// Files named on the command line: read whole, or a piece at a time so that a file of any size,
// or a pipe, takes the same memory.

#include <cstdint>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace mox::print {

// Throws UsageError, naming the option, when the file cannot be read.
std::string ReadInputFile(const std::string& option, const std::string& path);

// What one piece of a job holds: small enough that its decoded commands stay small beside it.
inline constexpr std::size_t InputPieceBytes = 64 * 1024;

class InputPieces {
  public:
    // Throws UsageError, naming the option, when the file cannot be opened.
    InputPieces(std::string option, std::string path, std::size_t pieceBytes = InputPieceBytes);

    // The next piece, empty at the end of the file; valid until the next call. Throws
    // UsageError when the file can no longer be read.
    std::span<const std::uint8_t> Next();

  private:
    std::string option_;
    std::string path_;
    std::ifstream file_;
    std::vector<std::uint8_t> piece_;
};

}  // namespace mox::print
