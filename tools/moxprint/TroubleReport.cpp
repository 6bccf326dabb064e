#include "moxprint/TroubleReport.h"

#include <cstdio>

namespace mox::print {
namespace {

class TerminalReport final : public TroubleReport {
  public:
    void Waiting(std::optional<std::uint32_t>, const std::string& words) override { Say(words); }
    void GoingOn(const std::string& words) override { Say(words); }

  private:
    static void Say(const std::string& words) {
        std::fprintf(stderr, "moxprint: %s\n", words.c_str());
    }
};

}  // namespace

TroubleReport& TerminalTroubleReport() {
    static TerminalReport report;
    return report;
}

}  // namespace mox::print
