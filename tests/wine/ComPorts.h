#pragma once
// The COM names that run-wine-tests.sh links to pseudo-terminals. Each pair is one "cable":
// bytes written on one end arrive on the other.

struct ComPair {
    const char* local;
    const char* remote;
};

inline constexpr ComPair ShortNamePair{"COM5", "COM6"};
// COM10 and up open only through the \\.\ device namespace, as on Windows.
inline constexpr ComPair LongNamePair{"COM12", "COM7"};

// No device stands behind this name.
inline constexpr const char* MissingComPort = "COM9";
