#pragma once
// One tall picture as numbered PNG files, since common viewers and libraries refuse pictures
// much taller than MaxRowsPerFile (some at 32,767 rows, some at 65,535): its rows fill file 1,
// then file 2 goes on from the next row, and so on. Each file is made when its first row comes.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "picture/PngWriter.h"

namespace mox::picture {

inline constexpr int MaxRowsPerFile = 32000;

// Makes file `number` (1 for the first) of one picture; never null: a sink that cannot write
// says why on its first write.
using PngFiles = std::function<std::unique_ptr<PngSink>(int number)>;

class PngParts {
  public:
    PngParts(PngFiles files, int width, std::span<const Rgb> palette,
             int rowsPerFile = MaxRowsPerFile);

    // `indices` holds a row's `width` palette indices. After a failure rows are dropped.
    void Add(const std::uint8_t* indices);
    // Ends the last file.
    void End();
    // Each file's rows, in order.
    const std::vector<int>& Heights() const { return heights_; }
    // Why a file could not be written; nothing when all were.
    const std::optional<std::string>& Failure() const { return failure_; }

  private:
    void EndFile();
    void Fail(const std::string& why);

    PngFiles files_;
    int width_;
    std::vector<Rgb> palette_;
    int rowsPerFile_;
    std::vector<int> heights_;
    std::optional<std::string> failure_;
    // The file being written; its rows write into its sink, so they go first.
    std::unique_ptr<PngSink> sink_;
    std::unique_ptr<PngRows> rows_;
};

}  // namespace mox::picture
