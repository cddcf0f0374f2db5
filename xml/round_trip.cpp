// What the writer and the reader carry over unchanged, and the exact length of the written text.
//
// The writer (TXMLNode::ToText) puts each node below the document on lines of its own, indented
// by one TAB per level below the top-level nodes, each line ended by CR LF:
//   special node (Kind "?" or "!"): <K head K>
//   element without children or text: <head/>
//   element with text and no children: <head>text</Name>
//   element with children: <head>, the children one level deeper, then text</Name> at its own level
// where head is Kind, the trimmed name and, after one space, the attribute text (TXMLAttributeList::
// ToText: name="value" pairs, or "value" for an attribute without name, each value between its
// QuoteChar, separated by one space), and text is the trimmed Value.GetText(). It writes no
// text, value or child of a special node, nothing of the document node itself, and it turns every
// line break inside a piece written below the top level into CR LF plus indentation.
//
// The reader takes that text back unchanged under the rules below (the reasons follow the
// reader's rules as XMLLibLite.h gives them for TXMLNode::Parse and TXMLAttributeList::Parse):
//  - Line breaks appear nowhere in names, values or texts, so the indentation never reaches into
//    them, and the white space between tags trims away to nothing.
//  - Names of nodes and of attributes are not empty and hold no code unit up to U+0020 (the
//    writer trims names, the reader ends an element's name at the first space) and none of
//    < > " ' / = ? ! : a tag ends at the first ">" outside double quotes, "/" at either end makes
//    a tag an end tag or a closed one, "?" or "!" in front makes it a special node, "=" ends an
//    attribute's name. A tag thus reads back as the same kind of tag with the same name; an
//    element's end tag is "/" and its name, which closes the element.
//  - Attribute values hold no quote of either kind: a written value starts with its QuoteChar
//    (which must be '"' or '\'') and the reader takes it up to the next quote, so it reads back
//    as Text with that QuoteChar. A ">" is allowed only between double quotes, where the tag's
//    end is not looked for: the name and the pairs before the value hold '"' only as the two
//    quotes of a value, so the '"' that opens it opens a quoted stretch. "<" and "=" inside a
//    quoted value are plain text to the reader.
//  - Names of one tag differ from each other even when lower-cased (the reader gives a repeated
//    name the new value in the old place), as TXMLAttributeList::IndexOf compares them.
//  - An attribute without name is the tag's only attribute, and its value holds none of = < >
//    (besides no quote and no line break): the attribute text is then just "value" between its
//    QuoteChar, without any "=", which the reader takes as one attribute without name whose raw
//    value is that quoted text, so Text and QuoteChar come back. (A comment such as <!-- note -->
//    reads as such an attribute of a node named "--". A name of white space only, trimmed to
//    nothing, also makes an attribute without name, beside others: that one does not come back.)
//  - Attribute lists do not keep quotes (KeepQuotes false), as a list read from text does not.
//  - An element's text holds no "<", which would start a tag. Unquoted, it neither starts with a
//    quote (it would read back quoted) nor starts or ends with white space (it would be trimmed),
//    and its QuoteChar is '"', as the reader sets it; quoted, its QuoteChar is '"' or '\'' and
//    the written text is QuoteChar + Text + QuoteChar, which reads back as the same.
//  - A special node has no children and an empty value (not written), as has the document node
//    together with an empty name and kind and no attributes; a Kind is "", "?" or "!".
#include "xml/round_trip.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "sysinfo/platform.h"
#include "xml/XMLLibLite.h"

namespace {

bool IsQuote(char16_t c) { return c == u'"' || c == u'\''; }

bool CarriedName(std::u16string_view name) {
  if (name.empty()) return false;
  for (const char16_t c : name) {
    if (c > u'?') continue;  // past every code unit refused below
    if (c <= u' ') return false;
    switch (c) {
      case u'<': case u'>': case u'"': case u'\'': case u'/': case u'=': case u'?': case u'!':
        return false;
      default:
        break;
    }
  }
  return true;
}

// A value as the reader leaves a node without text: empty, unquoted, '"'.
bool IsEmptyValue(const TXMLValue& value) {
  return value.Text.empty() && !value.Quoted && value.QuoteChar == u'"';
}

bool CarriedElementValue(const TXMLValue& value) {
  const std::u16string_view text = value.Text;
  for (const char16_t c : text) {
    if (c > u'<') continue;
    if (c == u'<' || c == u'\r' || c == u'\n') return false;
  }
  if (value.Quoted) return IsQuote(value.QuoteChar);
  if (value.QuoteChar != u'"') return false;
  return text.empty() || (text.front() > u' ' && text.back() > u' ' && !IsQuote(text.front()));
}

bool CarriedAttributeValue(const TXMLValue& value, bool named) {
  const char16_t quote = value.QuoteChar;
  if (!IsQuote(quote)) return false;
  for (const char16_t c : std::u16string_view(value.Text)) {
    if (c > u'>') continue;  // past every code unit refused below
    if (IsQuote(c) || c == u'\r' || c == u'\n') return false;
    if (c == u'>' && (!named || quote != u'"')) return false;
    if (!named && (c == u'<' || c == u'=')) return false;
  }
  return true;
}

// Lists up to this many names are compared pair by pair as the reader compares them; longer ones
// by their lower-cased names in a set, so that a tag with very many attributes stays linear.
constexpr int kComparedPairwiseUpTo = 16;

bool NamesDistinct(TXMLAttributeList& list, std::unordered_set<std::u16string>& lowered) {
  const int count = list.Count();
  if (count <= kComparedPairwiseUpTo) {
    // The system's lower case has the length of the text (Platform::LowerCase): only names of
    // one length can be equal, and most tags have no two of them.
    for (int i = 1; i < count; ++i) {
      const std::size_t size = list.Get(i)->Name.size();
      bool sameSize = false;
      for (int j = 0; j < i && !sameSize; ++j) sameSize = list.Get(j)->Name.size() == size;
      if (sameSize && list.IndexOf(list.Get(i)->Name, true) != i) return false;
    }
    return true;
  }
  Platform& platform = Platform::Current();
  lowered.clear();
  for (int i = 0; i < count; ++i) {
    if (!lowered.insert(platform.LowerCase(std::u16string(std::u16string_view(list.Get(i)->Name)))).second) return false;
  }
  return true;
}

// The attributes of one node: whether they carry over, and the length of their written text
// (TXMLAttributeList::ToText) into length.
bool CarriedAttributes(TXMLAttributeList& list, std::unordered_set<std::u16string>& lowered,
                       std::uint64_t& length) {
  length = 0;
  if (list.KeepQuotes) return false;
  const int count = list.Count();
  for (int i = 0; i < count; ++i) {
    const TXMLAttribute& attribute = *list.Get(i);
    const bool named = !attribute.Name.empty();
    if (named ? !CarriedName(attribute.Name) : count != 1) return false;
    if (!CarriedAttributeValue(attribute.Value, named)) return false;
    // " " name "=" quote text quote; the first space is trimmed away.
    length += 3 + (named ? attribute.Name.size() + 1 : 0) + attribute.Value.Text.size();
  }
  if (count > 0) --length;
  return count < 2 || NamesDistinct(list, lowered);
}

}  // namespace

bool RereadsAsItself(TXMLNode& top, std::size_t limit) {
  if (top.Parent() != nullptr || !top.Name.empty() || !top.Kind.empty() || top.Attributes.Count() != 0 ||
      top.Attributes.KeepQuotes || !IsEmptyValue(top.Value))
    return false;
  std::unordered_set<std::u16string> lowered;  // reused by every long attribute list
  std::uint64_t total = 0;                     // code units written so far
  struct Step {
    TXMLNode* Node;
    std::size_t Depth;  // TABs in front of each of its lines
  };
  std::vector<Step> stack;
  for (int i = 0; i < top.ChildCount(); ++i) stack.push_back({top.Children.Get(i), 0});
  while (!stack.empty()) {
    const Step step = stack.back();
    stack.pop_back();
    TXMLNode& node = *step.Node;
    const std::u16string_view kind = node.Kind;
    const bool special = !kind.empty();
    if (special && kind != u"?" && kind != u"!") return false;
    if (!CarriedName(node.Name)) return false;
    std::uint64_t attributes = 0;
    if (!CarriedAttributes(node.Attributes, lowered, attributes)) return false;
    const std::uint64_t name = node.Name.size();
    const std::uint64_t head = 1 + kind.size() + name + (node.Attributes.Count() > 0 ? 1 + attributes : 0);
    const std::uint64_t lineEnd = 2;
    if (special) {
      if (node.HasChildren() || !IsEmptyValue(node.Value)) return false;
      total += step.Depth + head + kind.size() + 1 + lineEnd;
    } else {
      if (!CarriedElementValue(node.Value)) return false;
      const std::uint64_t text = node.Value.Text.size() + (node.Value.Quoted ? 2 : 0);
      const std::uint64_t endTag = 2 + name + 1;
      if (node.HasChildren()) {
        total += step.Depth + head + 1 + lineEnd + step.Depth + text + endTag + lineEnd;
        for (int i = node.ChildCount() - 1; i >= 0; --i) stack.push_back({node.Children.Get(i), step.Depth + 1});
      } else if (text == 0) {
        total += step.Depth + head + 2 + lineEnd;
      } else {
        total += step.Depth + head + 1 + text + endTag + lineEnd;
      }
    }
    if (total > limit) return false;
  }
  return true;
}
