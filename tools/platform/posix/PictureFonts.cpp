#include "platform/PictureFonts.h"

namespace mox::tools {

// The build finds the files of Debian's fonts-dejavu-core and fonts-droid-fallback.
FontFile PictureFontFile(PictureFont font) {
    switch (font) {
        case PictureFont::Mono:
            return {MOX_MONO_FONT, "install Debian's fonts-dejavu-core"};
        case PictureFont::MonoBold:
            return {MOX_MONO_BOLD_FONT, "install Debian's fonts-dejavu-core"};
        case PictureFont::Cjk:
            break;
    }
    return {MOX_CJK_FONT, "install Debian's fonts-droid-fallback"};
}

}  // namespace mox::tools
