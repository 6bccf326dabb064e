#pragma once
// A job's bytes decoded a bounded piece at a time, each command handed on as soon as it is
// complete: what is held is one piece's commands and the command in progress, whatever the
// job's size.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "escpos/Decoder.h"
#include "moxprint/InputFiles.h"

namespace mox::print {

class CommandStream {
  public:
    using Take = std::function<void(const escpos::Command&)>;

    explicit CommandStream(Take take, std::size_t pieceBytes = InputPieceBytes);

    // Bytes of any length: they are decoded `pieceBytes` at a time.
    void Feed(std::span<const std::uint8_t> bytes);
    // Every piece of `input`.
    void FeedAll(InputPieces& input);
    // The job has ended: a command it ended inside is handed on as Truncated.
    void Finish();

  private:
    void HandOn();

    Take take_;
    std::size_t pieceBytes_;
    escpos::Decoder decoder_;
    std::vector<escpos::Command> decoded_;
};

}  // namespace mox::print
