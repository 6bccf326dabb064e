#pragma once
// Ctrl+C (and a request to end) noticed instead of ending the program at once, for as long as
// this lives, so that a command can undo what it asked of the printer first.

#include <csignal>

namespace mox::print {

class Interruption {
  public:
    Interruption();
    ~Interruption();
    Interruption(const Interruption&) = delete;
    Interruption& operator=(const Interruption&) = delete;

    bool Asked() const;

  private:
    using Handler = void (*)(int);
    Handler previousInterrupt_;
    Handler previousTerminate_;
};

}  // namespace mox::print
