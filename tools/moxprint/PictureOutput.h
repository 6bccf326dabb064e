#pragma once
// The --png option of the commands that draw receipts: the paper a width stands for, whether
// this build draws at all, and the files each picture goes to.

#include <string>

#include "picture/JobPicture.h"

namespace mox::print {

// The paper a receipt of `columns` characters is printed on: 32 on 58 mm, 42 and 48 on 80 mm.
picture::PaperSize PaperOfColumns(int columns);

// Throws UsageError, naming `option`, when this build draws no pictures.
void RequirePictures(const std::string& option);

// File `number` of a picture asked for at `path`: `path` itself for the first; a receipt taller
// than one file holds goes on beside it, receipt.png in receipt-2.png, receipt-3.png, ...
std::string PicturePath(const std::string& path, int number);

// The files of a picture asked for at `path`. Each is written under a passing name and gets its
// own once it is whole, so a reader never sees half a picture; an unfinished one is removed.
picture::PngFiles PictureFilesAt(const std::string& path);

// Says where the finished picture went ("PATH, 640 x 1200 dots on 80 mm paper"), or why it
// could not be written.
std::string DescribePicture(const std::string& path, const picture::DrawnPicture& drawn,
                            const picture::PaperSize& paper, bool& written);

}  // namespace mox::print
