// Where the nodes and attributes of a package or translation file stand in its text.
//
// Korvel's reader (TXMLNode::Parse) keeps no positions. This scanner walks the text by the same
// rules, step for step, and records for every node it makes, in the order the reader makes
// them, where its tag and name begin and where each attribute pair was written. It builds no
// values: what a node or attribute means is read from the tree Korvel's own reader gives, and the
// scan only says where it came from (located_document.h pairs the two).
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// One name "=" value pair as written in a tag, before the reader merges repeated names. Views
// point into the scanned text.
struct ScannedPair {
  std::u16string_view Name;   // as collected: not trimmed, may hold TABs and line breaks
  std::size_t NameOffset = 0;
  std::u16string_view Raw;    // the value as written: with its quotes, or its one code unit
  std::size_t RawOffset = 0;
  // For a value without quotes: what follows its one code unit up to the next white space or the
  // end of the tag's attribute text, which the author meant as part of the value and Korvel
  // does not take. Empty when nothing is cut off.
  std::u16string_view CutOff;
  bool NoEquals = false;  // the whole attribute text, which holds no "=" (an attribute without name)
};

struct ScannedNode {
  std::size_t TagOffset = 0;   // the "<"
  std::size_t NameOffset = 0;  // the name's first code unit (after a kind character)
  std::u16string_view Name;    // as the reader takes it
  char16_t Kind = 0;           // 0 for an element, u'?' or u'!' for a special node
  int Parent = -1;             // index of the parent node; -1 for a top-level node
  std::size_t FirstPair = 0;   // the node's pairs are Pairs[FirstPair, FirstPair + PairCount)
  std::size_t PairCount = 0;
};

struct ScannedMarkup {
  std::vector<ScannedNode> Nodes;  // in the reader's order of creation, which is document order
  std::vector<ScannedPair> Pairs;
};

// Scans text as TXMLNode::Parse reads it. One pass; never fails; no recursion. The result holds
// views into text, which must outlive it.
ScannedMarkup ScanMarkup(std::u16string_view text);
