/*
 * Walks the text once, tag by tag, and rebuilds the node list and attribute pairs the reader
 * makes, with their offsets into the text. One index tracks the open element: a start tag makes
 * its node the parent of what follows, a self-closed or special tag does not, and an end tag moves
 * one level up without checking its name. Each node's pairs go into one shared list as a
 * contiguous range, so nodes and pairs both stay in document order. Scanning stops at the first
 * "<" that has no ">" after it.
 */
#include "planner/lint/markup_scan.h"

namespace {

constexpr int kRoot = -1;     // the document: top-level nodes attach here
constexpr int kNothing = -2;  // no element open (the reader's Current is nothing)

bool IsWhite(char16_t c) { return c <= u' '; }

std::size_t Find(std::u16string_view text, std::size_t from, char16_t a, char16_t b) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] == a || text[i] == b) return i;
  }
  return text.size();
}

// The first ">" at or after from outside double quotes, or the end of the text.
std::size_t FindTagEnd(std::u16string_view text, std::size_t from) {
  // Only double quotes hide a ">": in b=">" the inner one is skipped, a single-quoted one ends the
  // tag, and an unclosed double quote runs to the end of the text.
  std::size_t i = from;
  for (;;) {
    i = Find(text, i, u'>', u'"');
    if (i == text.size() || text[i] == u'>') return i;
    i = Find(text, i + 1, u'"', u'"');
    if (i == text.size()) return i;
    ++i;
  }
}

// The pairs of one attribute text, which starts at base in the whole text, as
// TXMLAttributeList::Parse collects them: each pair recorded here is one the reader completes.
void ScanPairs(std::u16string_view a, std::size_t base, std::vector<ScannedPair>& pairs) {
  const std::size_t n = a.size();
  std::size_t i = 0;
  while (i < n && a[i] == u' ') ++i;
  std::size_t equals = Find(a, i, u'=', u'=');
  if (equals == n) {
    // With no "=" at all, the whole text trimmed of blanks becomes one nameless pair; an empty
    // text records nothing.
    std::size_t b = 0, e = n;
    while (b < e && IsWhite(a[b])) ++b;
    while (e > b && IsWhite(a[e - 1])) --e;
    if (n == 0) return;
    ScannedPair pair;
    pair.NoEquals = true;
    pair.Raw = a.substr(b, e - b);
    pair.RawOffset = pair.NameOffset = base + b;
    pairs.push_back(pair);
    return;
  }
  for (;;) {
    ScannedPair pair;
    pair.Name = a.substr(i, equals - i);
    pair.NameOffset = base + i;
    i = equals + 1;
    // An empty name, as in =x, ends the collection without a pair, and so does an "=" at the end
    // of the text.
    if (pair.Name.empty()) break;
    while (i < n && a[i] == u'=') ++i;
    if (i == n) break;
    const char16_t first = a[i];
    std::size_t end;
    if (first == u'"' || first == u'\'') {
      // Either quote character closes the value, whatever opened it, so a="it's" ends at the
      // apostrophe; a value that is never closed ends the collection without a pair.
      end = Find(a, i + 1, u'"', u'\'');
      if (end == n) break;
      ++end;
    } else {
      // An unquoted value is a single code unit: in a=xyz b="1" the value is x, CutOff is yz, and
      // the next pair's name becomes "yz b".
      end = i + 1;
      std::size_t rest = end;
      while (rest < n && !IsWhite(a[rest])) ++rest;
      pair.CutOff = a.substr(end, rest - end);
    }
    pair.Raw = a.substr(i, end - i);
    pair.RawOffset = base + i;
    pairs.push_back(pair);
    i = end;
    while (i < n && a[i] == u' ') ++i;
    if (i == n) break;
    equals = Find(a, i, u'=', u'=');
    // Text after the last value that holds no further "=" adds no pair.
    if (equals == n) break;
  }
}

}  // namespace

ScannedMarkup ScanMarkup(std::u16string_view text) {
  ScannedMarkup out;
  const std::size_t length = text.size();
  int current = kNothing;
  std::size_t next = 0;
  while (next < length) {
    const std::size_t open = Find(text, next, u'<', u'<');
    // Also stops when there is no "<" or when it is the last code unit.
    if (open + 1 >= length) break;
    const std::size_t close = FindTagEnd(text, open + 1);
    if (close == length) break;
    next = close + 1;
    std::size_t tagStart = open + 1;
    std::u16string_view tag = text.substr(tagStart, close - tagStart);

    char16_t kind = 0;
    if (!tag.empty() && (tag.front() == u'?' || tag.front() == u'!')) {
      kind = tag.front();
      tag.remove_prefix(1);
      ++tagStart;
      // Drops the matching closing mark, so <?xml v="1"?> yields the name xml.
      if (!tag.empty() && tag.back() == kind) tag.remove_suffix(1);
    }
    bool closed = kind != 0;
    if (!tag.empty() && tag.back() == u'/') {
      tag.remove_suffix(1);
      closed = true;
    }
    if (!closed && !tag.empty() && tag.front() == u'/') {
      // The end tag's name is not compared: it closes whatever is open and moves to its parent,
      // the document level for a top-level element; with nothing open it changes nothing.
      if (current != kNothing) current = current == kRoot ? kNothing : out.Nodes[static_cast<std::size_t>(current)].Parent;
      continue;
    }
    const int parent = current == kNothing ? kRoot : current;
    // An empty tag such as <> and an empty special tag make no node.
    if (tag.empty() && (close == open + 1 || kind != 0)) continue;

    // The name ends at the first plain space only, and the attribute text starts after that space.
    const std::size_t space = Find(tag, 0, u' ', u' ');
    ScannedNode node;
    node.TagOffset = open;
    node.NameOffset = tagStart;
    node.Name = tag.substr(0, space);
    node.Kind = kind;
    node.Parent = parent;
    node.FirstPair = out.Pairs.size();
    if (space < tag.size()) ScanPairs(tag.substr(space + 1), tagStart + space + 1, out.Pairs);
    node.PairCount = out.Pairs.size() - node.FirstPair;
    out.Nodes.push_back(node);
    const int index = static_cast<int>(out.Nodes.size() - 1);
    // A self-closed or special node never becomes the parent of what follows.
    current = closed ? parent : index;
  }
  return out;
}
