#include <gtest/gtest.h>

#include <cstdint>

#include "sysinfo/tick_count.h"

namespace {

struct Reading {
  const char* what;
  std::uint64_t previous;
  std::uint32_t now;
  std::uint64_t expected;
};

constexpr Reading kReadings[] = {
    {"first reading, at start-up", 0, 0, 0},
    {"first reading, later", 0, 1234, 1234},
    {"no time passed", 1000, 1000, 1000},
    {"time passed", 1000, 1500, 1500},
    {"time passed in a later round", 0x3'0000'1000, 0x2000, 0x3'0000'2000},
    {"exactly at the wrap", 0xFFFF'FFFF, 0, 0x1'0000'0000},
    {"across the wrap", 0xFFFF'FFF0, 0x10, 0x1'0000'0010},
    {"across the second wrap", 0x1'FFFF'FF00, 0x100, 0x2'0000'0100},
    {"a whole round but one millisecond", 0x5'0000'0005, 0x4, 0x6'0000'0004},
    {"a whole round but one, short of the wrap", 0x5'0000'0000, 0xFFFF'FFFF, 0x5'FFFF'FFFF},
};

TEST(ExtendTickCount, CarriesTheCounterOnPastItsWrap) {
  for (const Reading& r : kReadings) {
    EXPECT_EQ(ExtendTickCount(r.previous, r.now), r.expected) << r.what;
  }
}

TEST(ExtendTickCount, FollowsAClockThroughSeveralRoundsInUnevenSteps) {
  // A 64-bit clock from just before the first wrap to past the third, read in steps of up to
  // half a round: every reading of its low 32 bits, carried on, gives the clock back.
  constexpr std::uint64_t kRound = std::uint64_t{1} << 32;
  std::uint64_t clock = kRound - 5000;
  std::uint64_t count = clock;
  const std::uint64_t steps[] = {1, 4999, 0, 1, kRound / 2, 7, kRound / 2 - 1, 123456789, kRound / 3, 65536};
  for (int lap = 0; lap < 8; ++lap) {
    for (const std::uint64_t step : steps) {
      clock += step;
      count = ExtendTickCount(count, static_cast<std::uint32_t>(clock));
      ASSERT_EQ(count, clock) << "lap " << lap << ", step " << step;
    }
  }
  EXPECT_GT(clock, 3 * kRound);
}

}  // namespace
