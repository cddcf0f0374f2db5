// A reference model of the XML reader and writer, on plain types of its own.
//
// It restates the rules of XMLLibLite's reader and writer (TXMLNode::Parse,
// TXMLAttributeList::Parse, TXMLValue::SetText, the ToText functions) as plainly as it can, one
// step after another and without regard to speed, so that a faster library can be held to them
// on any text. It shares no code with xml/*.cpp; only the case-insensitive comparison of
// attribute names asks the installed platform, as the library does.
//
// Reading and writing work without recursion; comparing, copying and destroying a RefNode
// recurse over its tree, which is fine for the documents of a test (a few hundred levels at
// most).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xmlreference {

// TXMLValue: a text with the quote it was written with.
struct RefValue {
  std::u16string Text;
  char16_t QuoteChar = u'"';
  bool Quoted = false;

  bool operator==(const RefValue&) const = default;
};

// An attribute holds its value's text and quote. Whether the value reads with its quotes is
// left out: writing sets it and every fetch resets it, so nobody sees what the reader made it.
struct RefAttribute {
  std::u16string Name;
  std::u16string Text;
  char16_t QuoteChar = u'"';

  bool operator==(const RefAttribute&) const = default;
};

// An element, a special node (Kind "?" or "!") or a document (no parent: its Children are the
// top-level nodes).
struct RefNode {
  std::u16string Name;
  std::u16string Kind;
  RefValue Value;
  std::vector<RefAttribute> Attributes;
  std::vector<RefNode> Children;

  bool operator==(const RefNode&) const = default;
};

// TXMLValue::SetText(raw).
RefValue ValueFromRaw(std::u16string_view raw);

// TXMLAttributeList::Parse(text) on a list that holds list already.
void ParseAttributes(std::vector<RefAttribute>& list, std::u16string_view text);

// TXMLNode::Parse(text, root): appends below root, which it does not clear.
void ParseInto(std::u16string_view text, RefNode& root);

// The document TXMLFile::LoadFromText(text) builds (LoadFromText returns whether it has
// children).
RefNode Parse(std::u16string_view text);

// TXMLAttributeList::ToText.
std::u16string WriteAttributes(const std::vector<RefAttribute>& attributes);

// TXMLNode::ToText of a node with a parent.
std::u16string WriteNode(const RefNode& node);

// TXMLFile::SaveToText: the texts of the document's children, one after the other.
std::u16string WriteDocument(const RefNode& document);

// What a writer with a limit gives for text: the text, or nothing when it is longer.
std::optional<std::u16string> WithinLimit(std::u16string text, std::size_t limit);

}  // namespace xmlreference
