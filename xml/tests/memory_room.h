// Whether this process has room for a test's large documents.
//
// A 32-bit test program that runs here as a WOW64 process under Wine, through qemu's user-mode
// emulation, can hold only about a hundred megabytes at once, where 32-bit Windows gives it two
// gigabytes. Tests that need more than that ask first and say why they did not run.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

// True when `largest` bytes in one piece and `total` bytes in all can be had at the same time.
inline bool RoomFor(std::size_t largest, std::size_t total) {
  std::vector<std::unique_ptr<char[]>> pieces;
  pieces.emplace_back(new (std::nothrow) char[largest]);
  if (!pieces.back()) return false;
  constexpr std::size_t kPiece = std::size_t{16} << 20;
  for (std::size_t held = largest; held < total; held += kPiece) {
    pieces.emplace_back(new (std::nothrow) char[kPiece]);
    if (!pieces.back()) return false;
  }
  return true;
}

#define SKIP_WITHOUT_ROOM_FOR(largest, total)                                                      \
  if (!RoomFor(largest, total))                                                                    \
  GTEST_SKIP() << "this process cannot hold " << (total >> 20)                                     \
               << " MB at once (a 32-bit program under emulation); 32-bit Windows can"
