#include "planner/lint/text_position.h"

#include <algorithm>
#include <limits>

namespace {

int Clamped(std::size_t n) {
  const auto most = static_cast<std::size_t>(std::numeric_limits<int>::max());
  return static_cast<int>(std::min(n, most));
}

bool IsTrailSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsLeadSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

LineIndex::LineIndex(std::u16string_view text) : text_(text) {
  starts_.push_back(0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r') {
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      starts_.push_back(i + 1);
    } else if (text[i] == u'\n') {
      starts_.push_back(i + 1);
    } else if (IsTrailSurrogate(text[i]) && i > 0 && IsLeadSurrogate(text[i - 1])) {
      seconds_.push_back(i);
    }
  }
}

TextPosition LineIndex::At(std::size_t offset) const {
  offset = std::min(offset, text_.size());
  // The last line start at or before offset.
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
  const std::size_t line = static_cast<std::size_t>(after - starts_.begin());  // >= 1: starts_[0] is 0
  const std::size_t start = starts_[line - 1];
  // The second half of a pair adds nothing: the pair was counted at its first half. A pair never
  // spans a line break, so the halves between start and offset are those of this line.
  const auto from = std::lower_bound(seconds_.begin(), seconds_.end(), start);
  const auto to = std::lower_bound(from, seconds_.end(), offset);
  const std::size_t halves = static_cast<std::size_t>(to - from);
  return {Clamped(line), Clamped(offset - start - halves + 1)};
}
