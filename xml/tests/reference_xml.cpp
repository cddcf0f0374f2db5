#include "xml/tests/reference_xml.h"

#include <algorithm>

#include "sysinfo/platform.h"

namespace xmlreference {

namespace {

constexpr std::size_t npos = std::u16string_view::npos;

// Trimming takes away every code unit up to U+0020: space, TAB, CR, LF and the other controls.
bool IsBlank(char16_t c) { return c <= u' '; }

std::u16string Trimmed(std::u16string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return std::u16string(text.substr(begin, end - begin));
}

bool IsQuote(char16_t c) { return c == u'"' || c == u'\''; }

// Names compare ignoring case as the system lower-cases them.
bool SameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  Platform& system = Platform::Current();
  return system.LowerCase(std::u16string(a)) == system.LowerCase(std::u16string(b));
}

// The first ">" at or after from that lies outside double quotes: each '"' opens or closes a
// quoted stretch, apostrophes do nothing. Nothing when the text ends first.
std::optional<std::size_t> TagEnd(std::u16string_view text, std::size_t from) {
  bool quoted = false;
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] == u'"') quoted = !quoted;
    else if (text[i] == u'>' && !quoted) return i;
  }
  return std::nullopt;
}

// The node at path (child indices) below root.
RefNode& At(RefNode& root, const std::vector<std::size_t>& path) {
  RefNode* node = &root;
  for (std::size_t index : path) node = &node->Children[index];
  return *node;
}

// The attribute's value after TXMLValue::SetText(raw).
void SetRaw(RefAttribute& attribute, std::u16string_view raw) {
  const RefValue value = ValueFromRaw(raw);
  attribute.Text = value.Text;
  attribute.QuoteChar = value.QuoteChar;
}

std::u16string Shown(const RefValue& value) {
  if (!value.Quoted) return value.Text;
  return value.QuoteChar + value.Text + value.QuoteChar;
}

// Every line of text behind one TAB. A line ends at CR LF, at a lone CR or at a lone LF; every
// line is written with CR LF, a last one without an end of its own too.
std::u16string Indented(std::u16string_view text) {
  std::u16string out;
  std::size_t start = 0, i = 0;
  while (i < text.size()) {
    if (text[i] != u'\r' && text[i] != u'\n') {
      ++i;
      continue;
    }
    out += u'\t';
    out += text.substr(start, i - start);
    out += u"\r\n";
    i += (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
    start = i;
  }
  if (start < text.size()) {
    out += u'\t';
    out += text.substr(start);
    out += u"\r\n";
  }
  return out;
}

// A node's text around the text of its children (each already indented one level).
std::u16string NodeText(const RefNode& node, const std::u16string& children) {
  const std::u16string head = u"<" + node.Kind + Trimmed(node.Name + u" " + WriteAttributes(node.Attributes));
  const std::u16string body = Trimmed(Shown(node.Value));
  const std::u16string endTag = u"</" + node.Name + u">\r\n";
  if (!node.Kind.empty()) return head + node.Kind + u">\r\n";
  if (node.Children.empty() && body.empty()) return head + u"/>\r\n";
  if (node.Children.empty()) return head + u">" + body + endTag;
  return head + u">\r\n" + children + body + endTag;
}

}  // namespace

RefValue ValueFromRaw(std::u16string_view raw) {
  RefValue value;
  if (raw.empty() || !IsQuote(raw.front())) {
    value.Text = raw;
    return value;
  }
  // Quoted: the first code unit is the quote, the last one goes whatever it is.
  value.Quoted = true;
  value.QuoteChar = raw.front();
  if (raw.size() >= 2) value.Text = raw.substr(1, raw.size() - 2);
  return value;
}

void ParseAttributes(std::vector<RefAttribute>& list, std::u16string_view text) {
  if (text.empty()) return;
  if (text.find(u'=') == npos) {
    // One nameless attribute of the whole text, appended without looking for another.
    SetRaw(list.emplace_back(), Trimmed(text));
    return;
  }
  std::size_t i = 0;
  for (;;) {
    // Only spaces before a name are skipped; the name is everything else up to "=".
    while (i < text.size() && text[i] == u' ') ++i;
    const std::size_t equals = text.find(u'=', i);
    if (equals == npos) return;  // a name without "=": dropped
    const std::u16string_view name = text.substr(i, equals - i);
    if (name.empty()) return;  // "=" with no name ends reading
    i = equals + 1;
    while (i < text.size() && text[i] == u'=') ++i;  // further "=" are dropped
    if (i == text.size()) return;                      // no value: dropped
    std::size_t end = i + 1;                           // an unquoted value is one code unit
    if (IsQuote(text[i])) {
      // A quoted value ends at the next quote of either kind.
      const std::size_t close = text.find_first_of(u"\"'", i + 1);
      if (close == npos) return;  // unterminated: dropped
      end = close + 1;
    }
    const std::u16string_view raw = text.substr(i, end - i);
    i = end;
    // A name already there (as written, untrimmed, against the stored names) gets the raw value
    // in its place; a new one is appended with name and value trimmed.
    const auto same = std::find_if(list.begin(), list.end(),
                                   [name](const RefAttribute& a) { return SameIgnoringCase(a.Name, name); });
    if (same != list.end()) {
      SetRaw(*same, raw);
    } else {
      RefAttribute& added = list.emplace_back();
      added.Name = Trimmed(name);
      SetRaw(added, Trimmed(raw));
    }
  }
}

void ParseInto(std::u16string_view text, RefNode& root) {
  // The element that is current: none (before the first tag, and after an end tag too many),
  // root (the empty path) or a node below root. New nodes go below it, or below root when there
  // is none.
  std::optional<std::vector<std::size_t>> current;
  std::size_t next = 0;
  for (;;) {
    const std::size_t open = text.find(u'<', next);
    if (open == npos) return;  // text after the last tag is dropped
    const std::optional<std::size_t> close = TagEnd(text, open + 1);
    if (!close) return;  // an unfinished tag ends reading, and the text before it is dropped
    const std::u16string segment = Trimmed(text.substr(next, open - next));
    std::u16string_view tag = text.substr(open + 1, *close - open - 1);
    next = *close + 1;

    std::u16string kind;
    if (!tag.empty() && (tag.front() == u'?' || tag.front() == u'!')) {
      kind = tag.front();
      tag.remove_prefix(1);
      if (!tag.empty() && tag.back() == kind.front()) tag.remove_suffix(1);
    }
    bool closed = !kind.empty();
    if (!tag.empty() && tag.back() == u'/') {
      tag.remove_suffix(1);
      closed = true;
    }

    // The text before a tag goes to the current element; the last piece that is not empty wins.
    if (current && !segment.empty()) At(root, *current).Value = ValueFromRaw(segment);

    if (!closed && !tag.empty() && tag.front() == u'/') {
      // An end tag, whatever its name, makes the parent current; above root there is none.
      if (current) {
        if (current->empty()) current.reset();
        else current->pop_back();
      }
      continue;
    }
    // "<>", and a special tag with nothing but its kind, make no node.
    if (tag.empty() && (*close == open + 1 || !kind.empty())) continue;

    RefNode node;
    const std::size_t space = tag.find(u' ');
    node.Name = tag.substr(0, space);
    node.Kind = kind;
    if (space != npos) ParseAttributes(node.Attributes, tag.substr(space + 1));
    if (!current) current.emplace();
    RefNode& parent = At(root, *current);
    parent.Children.push_back(std::move(node));
    if (!closed) current->push_back(parent.Children.size() - 1);
  }
}

RefNode Parse(std::u16string_view text) {
  RefNode document;
  ParseInto(text, document);
  return document;
}

std::u16string WriteAttributes(const std::vector<RefAttribute>& attributes) {
  std::u16string out;
  for (const RefAttribute& a : attributes) {
    out += u' ';
    if (!a.Name.empty()) out += a.Name + u"=";
    out += a.QuoteChar + a.Text + a.QuoteChar;
  }
  return Trimmed(out);
}

std::u16string WriteNode(const RefNode& top) {
  // Depth first; a node's text is made once the texts of all its children are in.
  struct Frame {
    const RefNode* Node;
    std::size_t NextChild = 0;
    std::u16string Children;  // the children's texts so far, indented
  };
  std::vector<Frame> stack{{&top}};
  for (;;) {
    Frame& frame = stack.back();
    // A special node's children are not written.
    if (frame.Node->Kind.empty() && frame.NextChild < frame.Node->Children.size()) {
      const RefNode* child = &frame.Node->Children[frame.NextChild++];
      stack.push_back({child});
      continue;
    }
    std::u16string text = NodeText(*frame.Node, frame.Children);
    stack.pop_back();
    if (stack.empty()) return text;
    stack.back().Children += Indented(text);
  }
}

std::u16string WriteDocument(const RefNode& document) {
  std::u16string out;
  for (const RefNode& node : document.Children) out += WriteNode(node);
  return out;
}

std::optional<std::u16string> WithinLimit(std::u16string text, std::size_t limit) {
  if (text.size() > limit) return std::nullopt;
  return text;
}

}  // namespace xmlreference
