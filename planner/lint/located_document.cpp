/*
 * Pairs the tree the reader builds with the positions the markup scan records, so rules can report
 * where a node or attribute was written. The constructor matches tree nodes to scanned nodes by
 * depth-first order and keeps the match only when the counts and every name agree; otherwise every
 * lookup gives an unknown place. The attribute places of a node are grouped on first request and
 * cached. Each position query turns an offset into a line and column through the line index.
 */
#include "planner/lint/located_document.h"

#include <utility>

#include "sysinfo/platform.h"

namespace {

// Strips every code unit at or below space from both ends, TAB and line breaks included.
std::u16string_view Trimmed(std::u16string_view s) {
  while (!s.empty() && s.front() <= u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() <= u' ') s.remove_suffix(1);
  return s;
}

}  // namespace

// lines_ is built from text_, which already holds the moved-in text because text_ is declared
// before lines_.
LocatedDocument::LocatedDocument(std::u16string text) : text_(std::move(text)), lines_(text_) {
  file_.LoadFromText(text_);
  scan_ = ScanMarkup(text_);
  // The reader makes nodes in document order and only ever below the deepest open one, so the
  // tree read depth first, children in order, lists them in the order the scan met them.
  std::vector<const TXMLNode*> order;
  // An iterative depth-first walk: each stack entry keeps a node and the index of its next child,
  // so deep documents need no recursion.
  std::vector<std::pair<const TXMLNode*, int>> stack{{&file_.Document, 0}};
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    if (next >= node->ChildCount()) {
      stack.pop_back();
      continue;
    }
    const TXMLNode* child = node->Children.Get(next++);
    order.push_back(child);
    stack.emplace_back(child, 0);
  }
  // Any mismatch in count or in a name leaves scannedIndex_ empty, so no node gets a place rather
  // than some nodes getting wrong ones.
  if (order.size() != scan_.Nodes.size()) return;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (std::u16string_view(order[i]->Name) != scan_.Nodes[i].Name) return;
  }
  scannedIndex_.reserve(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) scannedIndex_.emplace(order[i], i);
}

const ScannedNode* LocatedDocument::Scanned(const TXMLNode* node) const {
  const auto found = scannedIndex_.find(node);
  return found == scannedIndex_.end() ? nullptr : &scan_.Nodes[found->second];
}

const std::vector<AttributeSite>& LocatedDocument::Groups(const TXMLNode* node) {
  const auto known = groups_.find(node);
  if (known != groups_.end()) return known->second;
  // The entry is created before it is filled, so a node whose groups come out empty is cached too;
  // the returned reference stays valid because unordered_map keeps element addresses across
  // insertions.
  std::vector<AttributeSite>& groups = groups_[node];
  const ScannedNode* scanned = Scanned(node);
  if (scanned == nullptr) return groups;
  // The reader merges a pair into the first attribute whose (trimmed) name equals the pair's
  // name as collected, ignoring case; otherwise the pair starts a new attribute.
  Platform& platform = Platform::Current();
  std::unordered_map<std::u16string, std::size_t> byName;
  for (std::size_t k = 0; k < scanned->PairCount; ++k) {
    const ScannedPair& pair = scan_.Pairs[scanned->FirstPair + k];
    // A pair without "=" always forms an attribute of its own and is never merged.
    if (pair.NoEquals) {
      groups.push_back({&pair, &pair});
      continue;
    }
    const auto hit = byName.find(platform.LowerCase(std::u16string(pair.Name)));
    if (hit != byName.end()) {
      // A repeat extends the earlier group: its first pair stays and its last becomes this one, so
      // a="1" A="2" gives one group whose value place is the second pair.
      groups[hit->second].Last = &pair;
      continue;
    }
    byName.emplace(platform.LowerCase(std::u16string(Trimmed(pair.Name))), groups.size());
    groups.push_back({&pair, &pair});
  }
  // A group count that differs from the tree's attribute count means the grouping does not match
  // the reader, so every place of this node becomes unknown.
  if (static_cast<int>(groups.size()) != node->Attributes.Count()) groups.clear();
  return groups;
}

AttributeSite LocatedDocument::Attribute(const TXMLNode* node, int index) {
  const std::vector<AttributeSite>& groups = Groups(node);
  if (index < 0 || static_cast<std::size_t>(index) >= groups.size()) return {};
  return groups[static_cast<std::size_t>(index)];
}

TextPosition LocatedDocument::TagOf(const TXMLNode* node) const {
  const ScannedNode* scanned = Scanned(node);
  return scanned ? lines_.At(scanned->TagOffset) : TextPosition{};
}

TextPosition LocatedDocument::NameOf(const TXMLNode* node) const {
  const ScannedNode* scanned = Scanned(node);
  return scanned ? lines_.At(scanned->NameOffset) : TextPosition{};
}

TextPosition LocatedDocument::ValueOf(const TXMLNode* node, std::u16string_view name) {
  const int index = node->Attributes.IndexOf(name, true);
  // An absent attribute points at the node's name, while a present one whose groups were cleared
  // gives {0, 0}.
  if (index < 0) return NameOf(node);
  const AttributeSite site = Attribute(node, index);
  return site.Last ? lines_.At(site.Last->RawOffset) : TextPosition{};
}

TextPosition LocatedDocument::NameOfAttribute(const TXMLNode* node, std::u16string_view name) {
  const int index = node->Attributes.IndexOf(name, true);
  if (index < 0) return NameOf(node);
  const AttributeSite site = Attribute(node, index);
  return site.First ? lines_.At(site.First->NameOffset) : TextPosition{};
}
