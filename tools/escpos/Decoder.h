#pragma once
// Turns an ESC/POS byte stream into commands as its bytes arrive: a command cut across two
// pieces waits for the rest, and text comes out as soon as it is seen. Every byte is looked at
// a bounded number of times, and what waits for the rest of a command is bounded too.

#include <cstdint>
#include <span>
#include <vector>

#include "escpos/Command.h"
#include "escpos/CommandTable.h"

namespace mox::escpos {

// The most one command may hold. A longer command is received to its declared end and comes
// out as Truncated with its first bytes; one whose end is not found within this many bytes is
// cut off here, and what follows is new data.
inline constexpr std::size_t MaxCommandBytes = std::size_t{4} << 20;

class Decoder {
  public:
    Decoder() = default;
    // With `bodiesKept` false, a command keeps only the bytes that tell its length, and the rest
    // count as passed over: for a reader that wants to know where commands end, in the memory of
    // a few bytes whatever the commands' sizes.
    explicit Decoder(bool bodiesKept) : bodiesKept_(bodiesKept) {}

    // Appends to `out` every command completed by these bytes.
    void Feed(std::span<const std::uint8_t> bytes, std::vector<Command>& out);
    // The stream has ended: a command it ended inside comes out as Truncated.
    void Finish(std::vector<Command>& out);

    // The work done so far: bytes passed over plus questions asked of the command table.
    std::uint64_t Steps() const { return steps_; }
    // The bytes held for the command in progress.
    std::size_t PendingBytes() const { return pending_.size(); }

    // The caller is done with these commands: their byte buffers hold the commands to come, so
    // text and line feeds are decoded without an allocation each. Clears `commands`.
    void Recycle(std::vector<Command>& commands);
    void Recycle(std::vector<std::uint8_t>&& bytes);

  private:
    // Takes bytes of the command in progress from `bytes` at `at`; returns the new position.
    std::size_t ContinueCommand(std::span<const std::uint8_t> bytes, std::size_t at,
                                std::vector<Command>& out);
    // Asks the table how long the command is, from its selector and parameters so far.
    void AskLength();
    void Keep(std::span<const std::uint8_t> bytes);
    void Emit(CommandId id, std::vector<Command>& out);
    // The command ends before its last `excess` bytes held, which are decoded anew: they are
    // always among the bytes just taken from the piece in hand. Returns `excess`.
    std::size_t EmitBefore(CommandId id, std::size_t excess, std::vector<Command>& out);

    std::vector<std::uint8_t> pending_;
    std::vector<std::vector<std::uint8_t>> spares_;
    // Bytes of the command in progress taken so far, kept or passed over.
    std::uint64_t taken_ = 0;
    std::uint64_t dropped_ = 0;
    std::uint64_t offset_ = 0;
    const CommandRule* rule_ = nullptr;
    std::size_t headSize_ = 0;
    ParamExtent extent_;
    std::size_t scanned_ = 0;
    std::uint64_t steps_ = 0;
    bool bodiesKept_ = true;
};

// The commands of a whole stream.
std::vector<Command> DecodeAll(std::span<const std::uint8_t> bytes);

}  // namespace mox::escpos
