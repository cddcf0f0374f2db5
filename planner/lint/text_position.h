// Lines and columns of places in a decoded text, for reporting.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

struct TextPosition {
  int Line = 0;    // 1-based; 0: no position
  int Column = 0;  // 1-based
};

// The line starts of one text, found once. A line ends at CR LF, at a lone CR or at a lone LF.
// Columns count characters from the line's start: a surrogate pair is one column, a TAB one.
// The index keeps a view of the text, which must outlive it.
class LineIndex {
public:
  explicit LineIndex(std::u16string_view text);
  // The position of the code unit at offset; an offset at or past the end gives the position
  // just after the last character. Counts above the int range are held at its maximum.
  TextPosition At(std::size_t offset) const;

private:
  std::u16string_view text_;
  std::vector<std::size_t> starts_;  // offset of each line's first code unit, ascending
  std::vector<std::size_t> seconds_;  // offset of the second half of each surrogate pair, ascending
};
