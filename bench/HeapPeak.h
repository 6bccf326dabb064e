#pragma once
// The most heap that C++ allocations (operator new) held at once, counted from a reset, for
// the benchmarks that report memory rather than time. Linking HeapPeak.cpp replaces the global
// operator new and delete of the program; C allocations (malloc in zlib, libpng) are not counted.

#include <cstddef>

namespace mox::bench {

// Starts counting again from what is held now.
void ResetHeapPeak();
// The most bytes held at once since the last reset, above what was held at that reset.
std::size_t HeapPeakSinceReset();

}  // namespace mox::bench
