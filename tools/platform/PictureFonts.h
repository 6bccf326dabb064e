#pragma once
// Where the font files that pictures are drawn with are: fixed Debian paths on Linux, the fonts
// folder beside moxprint.exe on Windows.

#include <string>

namespace mox::tools {

enum class PictureFont { Mono, MonoBold, Cjk };

struct FontFile {
    // As fopen takes it.
    std::string path;
    // What gets the file back when it is missing.
    std::string remedy;
};

FontFile PictureFontFile(PictureFont font);

}  // namespace mox::tools
