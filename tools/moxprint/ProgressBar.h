#pragma once
// A progress bar for a large job, drawn on the terminal's error stream; nothing at all when that
// is not a terminal or the job is small.

#include <cstddef>

namespace mox::print {

class ProgressBar {
  public:
    // Jobs above this size (bytes, or characters of text) get a bar.
    static constexpr std::size_t ShownAbove = 64 * 1024;

    explicit ProgressBar(std::size_t total);
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;
    ~ProgressBar();

    void Update(std::size_t done);

  private:
    std::size_t total_;
    bool shown_;
    int drawnPercent_ = -1;
};

}  // namespace mox::print
