// Small text helpers shared by the reader and the writer.
#pragma once

#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xmllite {

// Everything up to and including U+0020 counts as white space when trimming: the space, TAB,
// CR, LF and every other control character.
constexpr bool IsTrimmed(char16_t c) { return c <= u' '; }

constexpr std::u16string_view TrimLeft(std::u16string_view s) {
  std::size_t b = 0;
  while (b < s.size() && IsTrimmed(s[b])) ++b;
  return s.substr(b);
}

constexpr std::u16string_view TrimRight(std::u16string_view s) {
  std::size_t e = s.size();
  while (e > 0 && IsTrimmed(s[e - 1])) --e;
  return s.substr(0, e);
}

constexpr std::u16string_view Trim(std::u16string_view s) { return TrimRight(TrimLeft(s)); }

// Position of the first a or b at or after from, or n. Scanning for "<", ">", quotes and line
// breaks is most of the reader's and the writer's own work: where SSE2 is there (every 64-bit
// build) eight code units are tested at a time, and a plain loop finishes the rest.
inline std::size_t FindEither(const char16_t* data, std::size_t from, std::size_t n, char16_t a, char16_t b) {
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi16(static_cast<short>(a)), vb = _mm_set1_epi16(static_cast<short>(b));
  while (i + 8 <= n) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(units, va), _mm_cmpeq_epi16(units, vb)));
    if (mask != 0) return i + static_cast<unsigned>(__builtin_ctz(static_cast<unsigned>(mask))) / 2;
    i += 8;
  }
#endif
  for (; i < n; ++i) {
    if (data[i] == a || data[i] == b) return i;
  }
  return n;
}

}  // namespace xmllite
