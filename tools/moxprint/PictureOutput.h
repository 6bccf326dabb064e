#pragma once
// The --png option of the commands that draw receipts: the paper a width stands for, whether
// this build draws at all, and the file each picture goes to.

#include <string>

#include "picture/JobPicture.h"

namespace mox::print {

// The paper a receipt of `columns` characters is printed on: 32 on 58 mm, 42 and 48 on 80 mm.
picture::PaperSize PaperOfColumns(int columns);

// Throws UsageError, naming `option`, when this build draws no pictures.
void RequirePictures(const std::string& option);

// Writes the picture to `path`; says where it went ("PATH, 640 x 1200 dots on 80 mm paper"),
// or why it could not be written.
std::string WritePicture(const std::string& path, const picture::PictureFile& file,
                         const picture::PaperSize& paper, bool& written);

}  // namespace mox::print
