#pragma once
// The commands the decoder knows: the bytes that name each one and how long its parameters are.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "escpos/Command.h"

namespace mox::escpos {

inline constexpr std::uint8_t Dle = 0x10;
// DLE EOT n: a real-time status request.
inline constexpr std::uint8_t Eot = 0x04;
inline constexpr std::uint8_t Esc = 0x1B;
inline constexpr std::uint8_t Fs = 0x1C;
inline constexpr std::uint8_t Gs = 0x1D;

// How the parameter bytes after a command's selector are counted.
enum class ParamRule : std::uint8_t {
    Fixed,            // `fixed` bytes
    Counted16,        // `fixed` bytes, then pL pH and that many bytes
    Counted32,        // `fixed` bytes, then p1 p2 p3 p4 and that many bytes
    TabStops,         // rising positions, up to 32, ended by a NUL (taken) or a fall (not)
    BitImage,         // m nL nH, then n columns of 1 or 3 bytes
    Barcode,          // m, then data of the system's count and set (m 0-6) or n and n bytes
    Raster,           // `fixed` bytes, then xL xH yL yH and x * y bytes
    DownloadedImage,  // x y, then x * y * 8 bytes
    Cut,              // m, and n for the feed-and-cut modes
    UserCharacters,   // y c1 c2, then for each character x and y * x bytes
    NvImages,         // n, then n images of xL xH yL yH and x * y * 8 bytes
    RealTimeStatus,   // n, and a for n 7 and 8
    RealTimeCommand,  // fn and the parameters of that function
};

struct CommandRule {
    std::uint8_t prefix;
    // The bytes after the prefix that name the command: "@" for ESC @, "v0" for GS v 0.
    std::string_view selector;
    CommandId id;
    ParamRule rule;
    std::uint8_t fixed;
    std::string_view name;
};

bool IsCommandPrefix(std::uint8_t byte);

struct CommandMatch {
    enum class Outcome { Found, NeedMore, Unknown } outcome;
    const CommandRule* rule = nullptr;
};

// The command that begins with prefix followed by `rest`.
CommandMatch FindCommand(std::uint8_t prefix, std::span<const std::uint8_t> rest);

// What the parameter bytes present tell of their count.
struct ParamExtent {
    // The number of parameter bytes that follow the selector, once known.
    std::optional<std::uint64_t> length;
    // While not known: how many parameter bytes must be present before it is worth asking again.
    std::uint64_t needed = 0;
};

// Reads the count from `params`. The first `scanned` bytes were looked at by an earlier call
// that could not tell yet, so that a command ended by a byte value is read in linear time.
ParamExtent ParamLength(const CommandRule& rule, std::span<const std::uint8_t> params,
                        std::size_t scanned = 0);

// Of the ESC (, FS ( and GS ( families, whose functions carry their length: the function's name, by
// prefix and letter; empty for a function the printer does not know, which it passes over by its
// length.
std::string_view CountedFunctionName(std::uint8_t prefix, std::uint8_t letter);

}  // namespace mox::escpos
