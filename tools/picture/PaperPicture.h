#pragma once
// The printed dots on their paper: the print area in the middle of the roll's width, a margin
// above the first line, and each cut drawn where the knife went (a torn edge for a full cut, a
// dashed line for a partial one). Rows are written out as soon as no later command can change
// them, and the renderer then forgets them.

#include <memory>

#include "picture/JobPicture.h"
#include "picture/PictureRenderer.h"

namespace mox::picture {

class PaperWriter {
  public:
    PaperWriter(PictureRenderer& printed, const PaperSize& paper, PngFiles files);
    ~PaperWriter();
    PaperWriter(const PaperWriter&) = delete;
    PaperWriter& operator=(const PaperWriter&) = delete;

    // Writes the rows that are done, after each command.
    void WriteDone();
    // The end of the job: writes the rest.
    DrawnPicture Finish();

  private:
    class Sheet;
    void WriteUpTo(int end);

    PictureRenderer& printed_;
    std::unique_ptr<Sheet> sheet_;
    PngParts parts_;
    std::vector<std::uint8_t> row_;
    int written_ = 0;
};

}  // namespace mox::picture
