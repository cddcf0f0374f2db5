// A file's text, the tree Korvel's reader makes of it, and where each node and attribute of
// that tree was written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "planner/lint/markup_scan.h"
#include "planner/lint/text_position.h"
#include "xml/XMLLibLite.h"

// Where one attribute of a node was written. A repeated name is one attribute to Korvel: the
// first pair gives its place in the list, the last its value.
struct AttributeSite {
  const ScannedPair* First = nullptr;  // nullptr when the place is not known
  const ScannedPair* Last = nullptr;
};

class LocatedDocument {
public:
  // Reads text with Korvel's reader and scans it for places. Never fails.
  explicit LocatedDocument(std::u16string text);
  LocatedDocument(const LocatedDocument&) = delete;
  LocatedDocument& operator=(const LocatedDocument&) = delete;

  const std::u16string& Text() const { return text_; }
  // The document node; its children are the top-level nodes Korvel sees.
  TXMLNode& Document() { return file_.Document; }
  const LineIndex& Lines() const { return lines_; }
  // The nodes and pairs as written, every one of them, in document order.
  const ScannedMarkup& Scan() const { return scan_; }

  // The scanned node of a node of the tree; nullptr when the scan and the tree disagree (they
  // do not for any text, but a place is then simply not known) or the node is not of this tree.
  const ScannedNode* Scanned(const TXMLNode* node) const;
  // The pairs written for attribute index of node (as TXMLAttributeList::IndexOf counts).
  AttributeSite Attribute(const TXMLNode* node, int index);

  // Positions: {0, 0} when not known.
  TextPosition At(std::size_t offset) const { return lines_.At(offset); }
  TextPosition TagOf(const TXMLNode* node) const;   // the node's "<"
  TextPosition NameOf(const TXMLNode* node) const;  // the node's name
  // The value ValueOf(name) reads, where it was written (its opening quote, or its one code
  // unit); the node's name when the attribute is absent.
  TextPosition ValueOf(const TXMLNode* node, std::u16string_view name);
  // The attribute's name as written (its first pair); the node's name when absent.
  TextPosition NameOfAttribute(const TXMLNode* node, std::u16string_view name);

private:
  // The groups of pairs of one scanned node, one per attribute of the tree's list, built when
  // first asked for; empty when they do not match the list.
  const std::vector<AttributeSite>& Groups(const TXMLNode* node);

  std::u16string text_;
  LineIndex lines_;
  TXMLFile file_;
  ScannedMarkup scan_;
  std::unordered_map<const TXMLNode*, std::size_t> scannedIndex_;
  std::unordered_map<const TXMLNode*, std::vector<AttributeSite>> groups_;
};
