/*
 * Splits a stream of rows over PNG files: the first row after a full file opens the next one, and
 * once a write fails, later rows are dropped.
 */
#include "picture/PngParts.h"

#include <utility>

namespace mox::picture {

PngParts::PngParts(PngFiles files, int width, std::span<const Rgb> palette, int rowsPerFile)
    : files_(std::move(files)),
      width_(width),
      palette_(palette.begin(), palette.end()),
      rowsPerFile_(rowsPerFile) {}

void PngParts::Fail(const std::string& why) {
    if (!failure_) failure_ = why;
}

void PngParts::Add(const std::uint8_t* indices) {
    if (failure_) return;
    // A full file ends only when another row comes, so a picture of exactly rowsPerFile_ rows
    // leaves no empty file after it.
    if (rows_ && rows_->Height() == rowsPerFile_) EndFile();
    if (!rows_) {
        sink_ = files_(static_cast<int>(heights_.size()) + 1);
        rows_ = std::make_unique<PngRows>(*sink_, width_, palette_);
    }
    if (!rows_->Add(indices)) Fail(sink_->Why());
}

void PngParts::EndFile() {
    if (!rows_->End()) Fail(sink_->Why());
    heights_.push_back(rows_->Height());
    rows_.reset();
    sink_.reset();
}

void PngParts::End() {
    if (rows_) EndFile();
}

}  // namespace mox::picture
