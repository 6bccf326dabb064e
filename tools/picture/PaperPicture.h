#pragma once
// The printed dots on their paper: the print area in the middle of the roll's width, a margin
// above the first line, and each cut drawn where the knife went (a torn edge for a full cut, a
// dashed line for a partial one).

#include "picture/JobPicture.h"
#include "picture/PictureRenderer.h"

namespace mox::picture {

PictureFile DrawPaper(const PictureRenderer& printed, const PaperSize& paper);

}  // namespace mox::picture
