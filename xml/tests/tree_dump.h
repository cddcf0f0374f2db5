// A compact one-line picture of a tree, for comparing trees in table tests:
//   node      = Kind Name [attributes] (text) {children}
//   attribute = Name=QuoteChar Text QuoteChar
// Attributes show the quote they were read with; text shows Value.GetText (quotes included when
// the element text was quoted). Line breaks and TABs in names and text appear as \r \n \t.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sysinfo/errors.h"
#include "xml/XMLLibLite.h"

namespace xmltest {

inline std::string Visible(const std::u16string& text) {
  std::string out;
  for (char c : ToUtf8(text)) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else out += c;
  }
  return out;
}

inline std::string DumpNode(TXMLNode& node);

inline std::string DumpChildren(TXMLNode& node) {
  std::string out;
  for (int i = 0; i < node.ChildCount(); ++i) {
    if (i > 0) out += ",";
    out += DumpNode(*node.Children.Get(i));
  }
  return out;
}

inline std::string DumpNode(TXMLNode& node) {
  std::string out = Visible(node.Kind + node.Name);
  if (node.Attributes.Count() > 0) {
    out += "[";
    for (int i = 0; i < node.Attributes.Count(); ++i) {
      TXMLAttribute* a = node.Attributes.Get(i);
      if (i > 0) out += ",";
      out += Visible(a->Name + u"=" + a->Value.QuoteChar + a->Value.Text + a->Value.QuoteChar);
    }
    out += "]";
  }
  const std::u16string text = node.Value.GetText();
  if (!text.empty()) out += "(" + Visible(text) + ")";
  if (node.HasChildren()) out += "{" + DumpChildren(node) + "}";
  return out;
}

// Everything the library shows of a tree, top node included, for telling whether two trees are
// the same: per node its kind, name, attributes as Get gives them (name, Text, QuoteChar, Quoted)
// and its value (Text, QuoteChar, Quoted), then its children in braces. Each text is preceded by
// its length, so no content can pass for structure. Built without recursion: deep trees are fine.
inline std::u16string FullPicture(TXMLNode& top) {
  std::u16string out;
  const auto piece = [&out](std::u16string_view text) {
    for (char c : std::to_string(text.size())) out += static_cast<char16_t>(c);
    out += u':';
    out += text;
  };
  const auto value = [&out, &piece](const TXMLValue& v) {
    piece(v.Text);
    out += v.Quoted ? u'Q' : u'-';
    out += v.QuoteChar;
  };
  std::vector<std::pair<TXMLNode*, bool>> stack{{&top, false}};  // node, its children are done
  while (!stack.empty()) {
    auto [node, closing] = stack.back();
    stack.pop_back();
    if (closing) {
      out += u'}';
      continue;
    }
    out += u'{';
    piece(node->Kind);
    piece(node->Name);
    for (int i = 0; i < node->Attributes.Count(); ++i) {
      TXMLAttribute* a = node->Attributes.Get(i);
      out += u'[';
      piece(a->Name);
      value(a->Value);
      out += u']';
    }
    out += u'(';
    value(node->Value);
    out += u')';
    stack.push_back({node, true});
    for (int i = node->ChildCount() - 1; i >= 0; --i) stack.push_back({node->Children.Get(i), false});
  }
  return out;
}

// The top-level nodes of a text as read into a fresh document.
inline std::string Read(const std::u16string& text) {
  TXMLFile file;
  file.LoadFromText(text);
  return DumpChildren(file.Document);
}

}  // namespace xmltest
