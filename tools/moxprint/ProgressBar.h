#pragma once
// A progress bar for a large job, drawn on the terminal's error stream; nothing at all when that
// is not a terminal or the job is small.

#include <cstddef>
#include <cstdint>

namespace mox::print {

class ProgressBar {
  public:
    // Jobs above this size (bytes, or characters of text) get a bar.
    static constexpr std::uint64_t ShownAbove = 64 * 1024;

    // Bars of another kind of count (addresses scanned) say from which total they are shown.
    explicit ProgressBar(std::uint64_t total, std::uint64_t shownAbove = ShownAbove);
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;
    ~ProgressBar();

    void Update(std::uint64_t done);

  private:
    std::uint64_t total_;
    bool shown_;
    int drawnPercent_ = -1;
};

}  // namespace mox::print
