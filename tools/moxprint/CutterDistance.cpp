#include "moxprint/CutterDistance.h"

#include <cmath>

namespace mox::print {

int CutterDots(const profiles::PrinterProfile* profile) {
    constexpr double VirtualDotsPerMm = 8.0;
    const double dotsPerMm = profile != nullptr ? profile->dotsPerMm : VirtualDotsPerMm;
    const double mm = profile != nullptr && profile->cutterDistanceMm ? *profile->cutterDistanceMm
                                                                      : AssumedCutterDistanceMm;
    return static_cast<int>(std::lround(mm * dotsPerMm));
}

}  // namespace mox::print
