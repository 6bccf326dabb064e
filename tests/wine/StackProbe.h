#pragma once
// Calls a function as a 32-bit caller does, pushing the arguments right to left, and measures
// the stack pointer across the call: a __stdcall function removes its own arguments, a __cdecl
// one leaves them for the caller.

#include <cstdint>
#include <span>

struct ProbedCall {
    std::int32_t result;
    // ESP after the call minus ESP before the arguments were pushed: 0 for __stdcall, -4 per
    // argument for __cdecl.
    std::int32_t stackShift;
};

ProbedCall CallMeasuringStack(const void* function, std::span<const std::uint32_t> arguments);
