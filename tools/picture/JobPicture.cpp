/*
 * Joins the dot renderer to the paper writer for one job, with its PNG files going to the caller
 * or into memory. Each command or mark is drawn first, and the rows it settled are written
 * straight after; the end of the job prints what is still pending before the last rows go out. The
 * in-memory form passes a file source that appends one buffer per file, then moves those buffers
 * into the result.
 */
#include "picture/JobPicture.h"

#include "picture/PaperPicture.h"
#include "picture/PictureRenderer.h"

namespace mox::picture {
namespace {

class DrawnJob final : public JobPicture {
  public:
    DrawnJob(const PaperSize& paper, PngFiles files, escpos::KanjiEncoding kanji,
             escpos::CodeTableSet codeTables, int cutterDots)
        : renderer_(paper.printDots, PictureRenderer::DefaultMaxRows, kanji, std::move(codeTables)),
          paper_(renderer_, paper, std::move(files)) {
        renderer_.SetCutterDistance(cutterDots);
    }

    void Apply(const escpos::Command& command) override {
        renderer_.Apply(command);
        paper_.WriteDone();
    }
    void Mark(const std::string& text) override {
        renderer_.Mark(text);
        paper_.WriteDone();
    }

    DrawnPicture Finish() override {
        renderer_.Finish();
        return paper_.Finish();
    }

  private:
    // Declared before paper_, which keeps references into it: it must be built first and destroyed
    // last.
    PictureRenderer renderer_;
    PaperWriter paper_;
};

}  // namespace

std::optional<std::string> PicturesUnavailable() {
    return GlyphRasterizer::MissingFont();
}

std::unique_ptr<JobPicture> StartJobPicture(const PaperSize& paper, PngFiles files,
                                            escpos::KanjiEncoding kanji,
                                            escpos::CodeTableSet codeTables, int cutterDots) {
    return std::make_unique<DrawnJob>(paper, std::move(files), kanji, std::move(codeTables),
                                      cutterDots);
}

std::unique_ptr<MemoryPicture> StartJobPicture(const PaperSize& paper, escpos::KanjiEncoding kanji,
                                               escpos::CodeTableSet codeTables, int cutterDots) {
    // A deque, because adding a file must not move the buffers already handed to sinks; on the
    // heap, so that `kept` stays valid when ownership passes to the MemoryPicture.
    auto files = std::make_unique<std::deque<std::vector<std::uint8_t>>>();
    auto* kept = files.get();
    auto drawing = StartJobPicture(
        paper,
        [kept](int) {
            kept->emplace_back();
            return std::make_unique<PngBytes>(kept->back());
        },
        kanji, std::move(codeTables), cutterDots);
    return std::make_unique<MemoryPicture>(std::move(drawing), std::move(files));
}

PictureFile MemoryPicture::Finish() {
    const DrawnPicture drawn = drawing_->Finish();
    PictureFile file{{}, {}, drawn.width, drawn.Height(), drawn.clipped};
    // The size is still reported after a failure, but without any PNG bytes.
    if (drawn.failure || files_->empty()) return file;
    file.png = std::move(files_->front());
    file.more.assign(std::make_move_iterator(files_->begin() + 1),
                     std::make_move_iterator(files_->end()));
    return file;
}

}  // namespace mox::picture
