#include "moxprint/Interruption.h"

namespace mox::print {
namespace {

volatile std::sig_atomic_t asked = 0;

extern "C" void NoteInterruption(int) {
    asked = 1;
}

}  // namespace

Interruption::Interruption()
    : previousInterrupt_(std::signal(SIGINT, NoteInterruption)),
      previousTerminate_(std::signal(SIGTERM, NoteInterruption)) {
    asked = 0;
}

Interruption::~Interruption() {
    std::signal(SIGINT, previousInterrupt_);
    std::signal(SIGTERM, previousTerminate_);
}

bool Interruption::Asked() const {
    return asked != 0;
}

}  // namespace mox::print
