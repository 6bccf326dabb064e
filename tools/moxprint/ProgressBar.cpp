#include "moxprint/ProgressBar.h"

#include <cstdio>
#include <string>

#include "platform/Terminal.h"

namespace mox::print {
namespace {

constexpr int BarWidth = 40;

}  // namespace

ProgressBar::ProgressBar(std::uint64_t total, std::uint64_t shownAbove)
    : total_(total), shown_(total > shownAbove && tools::StandardErrorIsTerminal()) {}

ProgressBar::~ProgressBar() {
    if (shown_ && drawnPercent_ >= 0) std::fputc('\n', stderr);
}

void ProgressBar::Update(std::uint64_t done) {
    if (!shown_) return;
    const int percent = static_cast<int>(done * 100 / total_);
    if (percent == drawnPercent_) return;
    drawnPercent_ = percent;
    const int filled = percent * BarWidth / 100;
    std::fprintf(stderr, "\r[%s%s] %3d%%  %llu of %llu", std::string(filled, '#').c_str(),
                 std::string(BarWidth - filled, '.').c_str(), percent,
                 static_cast<unsigned long long>(done), static_cast<unsigned long long>(total_));
    std::fflush(stderr);
}

}  // namespace mox::print
