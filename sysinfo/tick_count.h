// GetTickCount counts milliseconds since the system started in 32 bits and wraps to 0 every
// 2^32 ms (49.7 days). Carried on in 64 bits, the count grows across the wrap instead.
#pragma once

#include <cstdint>

// The 64-bit count at a reading now of the 32-bit counter, given the 64-bit count previous at an
// earlier reading: previous plus the counter's advance since then, modulo 2^32. Right when less
// than 2^32 ms passed between the two readings, and never below previous; a reading just below
// the previous one is taken as almost a whole round later, never as a step back.
constexpr std::uint64_t ExtendTickCount(std::uint64_t previous, std::uint32_t now) {
  return previous + static_cast<std::uint32_t>(now - static_cast<std::uint32_t>(previous));
}
