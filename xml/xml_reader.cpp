// The reader: XML text to nodes (TXMLNode::Parse) and attribute text to attributes
// (TXMLAttributeList::Parse). Both make one pass over their text and copy only the pieces
// they keep.
#include <algorithm>
#include <cstdint>
#include <memory_resource>
#include <new>
#include <optional>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "xml/XMLLibLite.h"
#include "xml/arena_text.h"
#include "xml/case_folding.h"
#include "xml/node_arena.h"
#include "xml/text_util.h"

using xmllite::CaseFolder;
using xmllite::FindEither;
using xmllite::Trim;

namespace {

// Position of the first ">" at or after from that lies outside double quotes (a tag starts
// outside; every '"' switches), or npos when the text ends first.
std::size_t FindTagEnd(std::u16string_view text, std::size_t from) {
  const char16_t* data = text.data();
  const std::size_t n = text.size();
  std::size_t i = from;
  for (;;) {
    i = FindEither(data, i, n, u'>', u'"');
    if (i == n) return std::u16string_view::npos;
    if (data[i] == u'>') return i;
    // A quoted stretch: the next '"' closes it, whatever lies between.
    i = FindEither(data, i + 1, n, u'"', u'"');
    if (i == n) return std::u16string_view::npos;
    ++i;
  }
}

std::size_t FindOpen(std::u16string_view text, std::size_t from) {
  const std::size_t at = FindEither(text.data(), from, text.size(), u'<', u'<');
  return at == text.size() ? std::u16string_view::npos : at;
}

// Number of code units equal to c in [from, n).
std::size_t CountOf(const char16_t* data, std::size_t from, std::size_t n, char16_t c) {
  std::size_t count = 0, i = from;
#if defined(__SSE2__)
  // Each 16-bit lane counts its matches (a match compares as -1); lanes are summed before
  // they could overflow.
  const __m128i vc = _mm_set1_epi16(static_cast<short>(c));
  while (i + 8 <= n) {
    __m128i lanes = _mm_setzero_si128();
    for (unsigned round = 0; round < 0x8000 && i + 8 <= n; ++round, i += 8) {
      lanes = _mm_sub_epi16(lanes, _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)), vc));
    }
    alignas(16) std::uint16_t sums[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(sums), lanes);
    for (std::uint16_t sum : sums) count += sum;
  }
#endif
  for (; i < n; ++i) count += data[i] == c;
  return count;
}

}  // namespace

// Adds the pairs of one attribute text to a list, merging repeated names. Small lists are
// searched directly; once a list grows past a handful of names an index by lower-cased name
// keeps a tag with very many attributes linear. Texts are kept in arena, or on the heap when it
// is nullptr.
class AttributeMerger {
public:
  AttributeMerger(TXMLAttributeList& list, CaseFolder& folder, xmllite::NodeArena* arena)
      : list_(list), folder_(folder), arena_(arena) {}

  void Parse(std::u16string_view text);

private:
  static constexpr std::size_t kIndexFrom = 16;
  static constexpr std::size_t kPending = 16;  // pairs collected before the list grows

  void Complete(std::u16string_view name, std::u16string_view raw);
  int Lookup(std::u16string_view name);
  int LookupIndexed(std::u16string_view name);  // Lookup of a list with many names

  TXMLAttributeList& list_;
  CaseFolder& folder_;
  xmllite::NodeArena* arena_;
  // Lower-cased name -> first position; made only for a list that grows past kIndexFrom.
  std::optional<std::unordered_map<std::u16string, int>> index_;
};

void AttributeMerger::Parse(std::u16string_view text) {
  const char16_t* const data = text.data();
  const std::size_t n = text.size();
  // The name: spaces before it are skipped; everything else up to "=" belongs to it, quotes,
  // TABs and line breaks included.
  std::size_t i = 0;
  while (i < n && data[i] == u' ') ++i;
  std::size_t equals = FindEither(data, i, n, u'=', u'=');
  if (equals == n) {
    // No "=" anywhere (the skipped spaces hold none either).
    if (n != 0) {
      // As Add does, with the text kept in the arena.
      list_.items_.reserve(list_.items_.size() + 1);
      list_.items_.emplace_back(&list_).Value.SetText(Trim(text), arena_);
    }
    return;
  }
  // The pairs of a usual tag are collected first, so that the list grows once by exactly their
  // number. A tag with more pairs than that makes room for every "=" still to come instead.
  struct Pair {  // left uninitialised: only the first count are set
    const char16_t* name;
    std::size_t nameSize;
    const char16_t* raw;
    std::size_t rawSize;
  };
  Pair pending[kPending];
  std::size_t count = 0;
  bool counted = false;
  for (;;) {
    const std::u16string_view name(data + i, equals - i);
    i = equals + 1;
    // Nothing can complete a pair without a name: all that follows would only ever be value.
    if (name.empty()) break;
    // Further "=" before the value are dropped.
    while (i < n && data[i] == u'=') ++i;
    if (i == n) break;
    const char16_t first = data[i];
    std::size_t end;
    if (first == u'"' || first == u'\'') {
      // A quoted value ends at the next quote of either kind.
      end = FindEither(data, i + 1, n, u'"', u'\'');
      if (end == n) break;  // unterminated: dropped
      ++end;
    } else {
      end = i + 1;  // an unquoted value is one code unit long
    }
    const std::u16string_view raw(data + i, end - i);
    i = end;
    if (counted) {
      Complete(name, raw);
    } else if (count < kPending) {
      pending[count++] = {name.data(), name.size(), raw.data(), raw.size()};
    } else {
      list_.items_.reserve(list_.items_.size() + count + 1 + CountOf(data, i, n, u'='));
      for (std::size_t k = 0; k < count; ++k) Complete({pending[k].name, pending[k].nameSize}, {pending[k].raw, pending[k].rawSize});
      Complete(name, raw);
      count = 0;
      counted = true;
    }
    while (i < n && data[i] == u' ') ++i;
    if (i == n) break;
    equals = FindEither(data, i, n, u'=', u'=');
    if (equals == n) break;  // a name without "=": dropped
  }
  if (count == 0) return;
  list_.items_.reserve(list_.items_.size() + count);
  for (std::size_t k = 0; k < count; ++k) Complete({pending[k].name, pending[k].nameSize}, {pending[k].raw, pending[k].rawSize});
}

inline int AttributeMerger::Lookup(std::u16string_view name) {
  auto& items = list_.items_;
  if (!index_ && items.size() < kIndexFrom) {
    for (std::size_t k = 0; k < items.size(); ++k) {
      // Lower-casing keeps the length: names of another length never match.
      if (items[k].Name.size() == name.size() && folder_.Equal(items[k].Name, name)) return static_cast<int>(k);
    }
    return -1;
  }
  return LookupIndexed(name);
}

int AttributeMerger::LookupIndexed(std::u16string_view name) {
  auto& items = list_.items_;
  if (!index_) {
    index_.emplace();
    for (std::size_t k = 0; k < items.size(); ++k) index_->emplace(folder_.Lower(items[k].Name), static_cast<int>(k));
  }
  const auto hit = index_->find(folder_.Lower(name));
  return hit == index_->end() ? -1 : hit->second;
}

void AttributeMerger::Complete(std::u16string_view name, std::u16string_view raw) {
  const int existing = Lookup(name);
  if (existing >= 0) {
    list_.items_[existing].Value.SetText(raw, arena_);
    return;
  }
  // As Add does, with the texts kept in the arena.
  TXMLAttribute& added = list_.items_.emplace_back(&list_);
  added.Name.Keep(Trim(name), arena_);
  added.Value.SetText(Trim(raw), arena_);
  if (index_) index_->emplace(folder_.Lower(added.Name), static_cast<int>(list_.items_.size() - 1));
}

void TXMLAttributeList::Parse(std::u16string_view text) {
  if (text.empty()) return;
  CaseFolder folder;
  AttributeMerger(*this, folder, nullptr).Parse(text);
}


namespace {

// Code units that end a name in a plain tag (below): white space and control characters, the
// quotes, "=", "/" and ">". All lie below 64, so one mask tells them.
constexpr std::uint64_t kPlainNameEnds = ((std::uint64_t{1} << 33) - 1) | (std::uint64_t{1} << u'"') |
                                         (std::uint64_t{1} << u'\'') | (std::uint64_t{1} << u'/') |
                                         (std::uint64_t{1} << u'=') | (std::uint64_t{1} << u'>');

inline bool EndsPlainName(char16_t c) { return c < 64 && ((kPlainNameEnds >> c) & 1) != 0; }

// Position of the first code unit at or after from that ends a plain name, or n. (Names are
// short: a plain loop beats vector compares here.)
inline std::size_t PlainNameEnd(const char16_t* data, std::size_t from, std::size_t n) {
  std::size_t i = from;
  while (i < n && !EndsPlainName(data[i])) ++i;
  return i;
}

// Whether two names could be equal ignoring case: the same length, and first code units that are
// equal, or not both ASCII, or ASCII that differ in the case bit only. Names that fail are
// different in every locale (see CaseFolder::Equal), which settles most pairs without a call.
inline bool MayBeSameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  const char16_t x = a.front(), y = b.front();
  return x == y || x >= 128 || y >= 128 || (x | 0x20) == (y | 0x20);
}

}  // namespace

// Reads one text into the nodes below a root (TXMLNode::Parse).
//
// Most tags are plain: a name, then name="value" pairs separated by spaces, then ">" or "/>",
// where the names hold no white space, quote, "=", "/" or ">", the values are in double quotes
// and hold no quote of either kind, and no two names are equal ignoring case. For such a tag the
// general rules (the end at the first ">" outside double quotes, the name up to the first space,
// AttributeMerger on the rest) find exactly these pairs, untrimmed and unmerged, so one pass reads
// the tag and its attributes together. Any other tag is read by the general rules.
//
// The children of an open element are collected on one list, and each element takes them at once
// when it closes, in an array of exactly their number from the arena. So reading a tree costs no
// heap allocation per node.
class DocumentReader {
public:
  DocumentReader(std::u16string_view text, TXMLNode& root) : text_(text), root_(root) {}
  void Read();

private:
  static constexpr std::size_t kPlainPairs = 16;  // a tag with more is read by the general rules
  struct Pair {
    std::u16string_view name, raw;
  };
  struct PlainTag {
    std::size_t close;  // its ">"
    bool closed;        // ended by "/>"
    std::u16string_view name;
    std::size_t pairCount;
    Pair pairs[kPlainPairs];  // the first pairCount are set
  };
  struct Open {
    TXMLNode* node;
    std::size_t firstChild;  // where its children start in pending_
  };

  bool ReadPlainTag(std::size_t from, PlainTag& tag);
  // A node for parent, not yet named.
  TXMLNode& NewNode(TXMLNode& parent);
  // Names node and gives it its attributes, from a plain tag.
  void AddPlainTag(TXMLNode& node, const PlainTag& tag);
  // Gives the top open element its children and closes it.
  void CloseTop();
  void CloseAll();

  std::u16string_view text_;
  TXMLNode& root_;
  xmllite::NodeArena* arena_ = nullptr;  // taken with the first node: an empty read makes none
  CaseFolder folder_;
  // Room for the lists of a usual package file without the heap.
  alignas(std::max_align_t) std::byte scratchRoom_[2048];
  std::pmr::monotonic_buffer_resource scratch_{scratchRoom_, sizeof scratchRoom_};
  std::pmr::vector<TXMLNode*> pending_{&scratch_};  // children not yet given to their element
  std::pmr::vector<Open> open_{&scratch_};          // root, then each open element down to current
};

bool DocumentReader::ReadPlainTag(std::size_t from, PlainTag& tag) {
  const char16_t* const data = text_.data();
  const std::size_t n = text_.size();
  std::size_t i = PlainNameEnd(data, from, n);
  if (i == from || i == n) return false;
  // A name starting with "?" or "!" is a special node's; "/" starts an end tag and ends a name.
  if (data[from] == u'?' || data[from] == u'!') return false;
  tag.name = text_.substr(from, i - from);
  tag.pairCount = 0;
  if (data[i] == u' ') {
    const std::size_t attributesFrom = i + 1;
    for (;;) {
      while (i < n && data[i] == u' ') ++i;
      if (i == n) return false;
      if (data[i] == u'>' || data[i] == u'/') break;
      const std::size_t nameFrom = i;
      i = PlainNameEnd(data, i, n);
      if (i + 1 >= n || i == nameFrom || data[i] != u'=' || data[i + 1] != u'"') return false;
      const std::size_t valueEnd = FindEither(data, i + 2, n, u'"', u'\'');
      if (valueEnd == n || data[valueEnd] != u'"' || tag.pairCount == kPlainPairs) return false;
      const Pair pair{text_.substr(nameFrom, i - nameFrom), text_.substr(i + 1, valueEnd - i)};
      for (std::size_t k = 0; k < tag.pairCount; ++k) {
        if (MayBeSameName(tag.pairs[k].name, pair.name) && folder_.Equal(tag.pairs[k].name, pair.name)) return false;
      }
      tag.pairs[tag.pairCount++] = pair;
      i = valueEnd + 1;
      if (i == n) return false;
      if (data[i] != u' ' && data[i] != u'>' && data[i] != u'/') return false;
    }
    // Spaces and nothing else after the name: the general rules make a nameless attribute of them.
    if (tag.pairCount == 0 && i > attributesFrom) return false;
  }
  if (data[i] == u'>') {
    tag.closed = false;
  } else if (data[i] == u'/' && i + 1 < n && data[i + 1] == u'>') {
    tag.closed = true;
    ++i;
  } else {
    return false;
  }
  tag.close = i;
  return true;
}

TXMLNode& DocumentReader::NewNode(TXMLNode& parent) {
  // A read tree takes about three bytes for each byte of its text: one block holds a usual package
  // file's.
  if (!arena_) {
    arena_ = &root_.TreeArena(text_.size() * sizeof(char16_t) * 3);
    arena_->CountRead(text_.size());
  }
  // The place on the list first: once the node exists, it is sure to be given to its parent.
  pending_.push_back(nullptr);
  TXMLNode& node = *new (arena_->TakeNode(sizeof(TXMLNode), alignof(TXMLNode))) TXMLNode(arena_);
  node.parent_ = &parent;
  pending_.back() = &node;
  return node;
}

void DocumentReader::AddPlainTag(TXMLNode& node, const PlainTag& tag) {
  // The name, the attribute names and the values lie in the tag's text up to the last closing
  // quote: copied into the arena in one piece, which the texts then share.
  const char16_t* const from = tag.name.data();
  const std::u16string_view last = tag.pairCount == 0 ? tag.name : tag.pairs[tag.pairCount - 1].raw;
  const std::size_t units = static_cast<std::size_t>(last.data() + last.size() - from);
  char16_t* const copy = arena_->TakeText(units);
  xmllite::CopyUnits(copy, from, units);
  const auto inCopy = [&](std::u16string_view piece) { return copy + (piece.data() - from); };
  node.Name.ShareArenaFresh(copy, tag.name.size());
  if (tag.pairCount == 0) return;
  TXMLAttributeList& list = node.Attributes;
  list.items_.reserve(tag.pairCount);
  for (std::size_t k = 0; k < tag.pairCount; ++k) {
    const Pair& pair = tag.pairs[k];
    TXMLAttribute& added = list.items_.emplace_back(&list);
    added.Name.ShareArenaFresh(inCopy(pair.name), pair.name.size());
    added.Value.Quoted = true;  // QuoteChar is '"' already
    added.Value.Text.ShareArenaFresh(inCopy(pair.raw) + 1, pair.raw.size() - 2);
  }
}

void DocumentReader::CloseTop() {
  const Open top = open_.back();
  auto& children = top.node->Children.items_;
  const auto first = pending_.begin() + static_cast<std::ptrdiff_t>(top.firstChild);
  if (first != pending_.end()) {
    children.reserve(children.size() + static_cast<std::size_t>(pending_.end() - first));
    children.insert(children.end(), first, pending_.end());
    pending_.erase(first, pending_.end());
  }
  open_.pop_back();
}

void DocumentReader::CloseAll() {
  if (!pending_.empty() && pending_.back() == nullptr) pending_.pop_back();  // a node never made
  while (!open_.empty()) CloseTop();
}

void DocumentReader::Read() {
  const std::size_t length = text_.size();
  open_.push_back({&root_, 0});
  // The element that text goes to: nullptr while none is open, root after an end tag or a
  // closed tag at the top level, else the last of open_.
  TXMLNode* current = nullptr;
  std::size_t next = 0;  // first code unit not yet consumed
  PlainTag plain;
  try {
    while (next < length) {
      // Text up to the next "<". A "<" as the last code unit starts no tag.
      const std::size_t open = FindOpen(text_, next);
      if (open == std::u16string_view::npos || open + 1 >= length) break;
      const std::u16string_view segment = Trim(text_.substr(next, open - next));
      TXMLNode& parent = current ? *current : root_;

      if (ReadPlainTag(open + 1, plain)) {
        next = plain.close + 1;
        if (current && !segment.empty()) current->Value.SetText(segment, current == &root_ ? nullptr : arena_);
        TXMLNode& node = NewNode(parent);
        AddPlainTag(node, plain);
        if (plain.closed) {
          current = &parent;
        } else {
          open_.push_back({&node, pending_.size()});
          current = &node;
        }
        continue;
      }

      const std::size_t close = FindTagEnd(text_, open + 1);
      if (close == std::u16string_view::npos) break;  // unfinished tag: dropped with its text
      next = close + 1;
      std::u16string_view tag = text_.substr(open + 1, close - open - 1);

      std::u16string_view kind;
      if (!tag.empty() && (tag.front() == u'?' || tag.front() == u'!')) {
        kind = tag.substr(0, 1);
        tag.remove_prefix(1);
        if (!tag.empty() && tag.back() == kind.front()) tag.remove_suffix(1);
      }
      bool closed = !kind.empty();
      if (!tag.empty() && tag.back() == u'/') {
        tag.remove_suffix(1);
        closed = true;
      }

      if (!closed && !tag.empty() && tag.front() == u'/') {
        // An end tag closes the current element whatever name it gives. Text before it with no
        // element open has nowhere to go and is dropped.
        if (current) {
          if (!segment.empty()) current->Value.SetText(segment, current == &root_ ? nullptr : arena_);
          if (current == &root_) {
            current = nullptr;
          } else {
            CloseTop();
            current = open_.back().node;
          }
        }
        continue;
      }

      // Texts of the nodes made here go to the arena; root, which may belong to none, keeps its
      // own on the heap.
      if (current && !segment.empty()) current->Value.SetText(segment, current == &root_ ? nullptr : arena_);
      // "<>", and a special tag with nothing but its kind ("<?>", "<!!>", "<?/>"), name nothing
      // and make no node.
      if (tag.empty() && (close == open + 1 || !kind.empty())) continue;

      const std::size_t space = FindEither(tag.data(), 0, tag.size(), u' ', u' ');
      const std::u16string_view attributes = space == tag.size() ? std::u16string_view() : tag.substr(space + 1);
      TXMLNode& node = NewNode(parent);
      node.Name.Keep(tag.substr(0, space), arena_);
      if (!kind.empty()) node.Kind.KeepStatic(kind.front() == u'?' ? std::u16string_view(u"?") : std::u16string_view(u"!"));
      if (!attributes.empty()) AttributeMerger(node.Attributes, folder_, arena_).Parse(attributes);
      if (closed) {
        current = &parent;
      } else {
        open_.push_back({&node, pending_.size()});
        current = &node;
      }
    }
  } catch (...) {
    // What was read so far joins the tree, which owns and frees it.
    CloseAll();
    throw;
  }
  CloseAll();
}

void TXMLNode::Parse(std::u16string_view text, TXMLNode& root) { DocumentReader(text, root).Read(); }
