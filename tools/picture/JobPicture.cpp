#include "picture/JobPicture.h"

#include "picture/PaperPicture.h"
#include "picture/PictureRenderer.h"

namespace mox::picture {
namespace {

class DrawnJob final : public JobPicture {
  public:
    DrawnJob(const PaperSize& paper, escpos::KanjiEncoding kanji, escpos::CodeTableSet codeTables,
             int cutterDots)
        : paper_(paper),
          renderer_(paper.printDots, PictureRenderer::DefaultMaxRows, kanji,
                    std::move(codeTables)) {
        renderer_.SetCutterDistance(cutterDots);
    }

    void Apply(const escpos::Command& command) override { renderer_.Apply(command); }
    void Mark(const std::string& text) override { renderer_.Mark(text); }

    PictureFile Finish() override {
        renderer_.Finish();
        return DrawPaper(renderer_, paper_);
    }

  private:
    PaperSize paper_;
    PictureRenderer renderer_;
};

}  // namespace

std::optional<std::string> PicturesUnavailable() {
    return GlyphRasterizer::MissingFont();
}

std::unique_ptr<JobPicture> StartJobPicture(const PaperSize& paper, escpos::KanjiEncoding kanji,
                                            escpos::CodeTableSet codeTables, int cutterDots) {
    return std::make_unique<DrawnJob>(paper, kanji, std::move(codeTables), cutterDots);
}

}  // namespace mox::picture
