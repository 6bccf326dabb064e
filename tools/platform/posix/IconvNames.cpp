/*
 * Gives iconv's own names for a few code pages and puts CP before the number of the others, so
 * 1252 becomes CP1252.
 */
#include "platform/posix/IconvNames.h"

namespace mox::tools {

std::string IconvName(unsigned codePage) {
    switch (codePage) {
        case 28592:
            return "ISO-8859-2";
        case 28597:
            return "ISO-8859-7";
        case 28605:
            return "ISO-8859-15";
        case 65001:
            return "UTF-8";
        default:
            return "CP" + std::to_string(codePage);
    }
}

}  // namespace mox::tools
