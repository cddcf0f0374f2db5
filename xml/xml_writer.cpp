// The writer: a node and its subtree to text (TXMLNode::ToText), attributes to the attribute
// text of a tag (TXMLAttributeList::ToText).
//
// A node's text is defined level by level: a parent writes each line of each child's text
// behind one more TAB, where a line ends at CR LF, at a lone CR or at a lone LF, and every line
// written ends with CR LF. Doing that literally re-splits the same text once per level. The
// writer instead walks the tree with an explicit stack and writes every piece once, at the
// depth of the node it belongs to, through a sink that applies the indentation and line-end
// rule on the fly. The bytes are the same.
//
// A limit on the length lets a caller stop the writer early: every piece goes through the sink,
// which refuses to grow the text past the limit and from then on writes nothing, so the walk
// ends after the node at hand.
#include <algorithm>
#include <limits>

#include "xml/XMLLibLite.h"
#include "xml/node_arena.h"
#include "xml/text_util.h"

using xmllite::FindEither;
using xmllite::IsTrimmed;
using xmllite::Trim;
using xmllite::TrimLeft;

namespace {

// Appends text at a given depth. At depth 0 text goes out unchanged: the node whose ToText was
// called writes its own lines as they are. Deeper, each line break (CR LF, CR or LF) becomes
// CR LF and each line, empty ones included, starts with depth TABs. Nothing is appended that
// would take the text past limit code units; once that happened, Full() is true and every
// further piece is dropped.
class IndentingSink {
public:
  IndentingSink(std::u16string& out, std::size_t limit) : out_(out), limit_(limit) {}

  void SetDepth(std::size_t depth) { depth_ = depth; }
  bool Full() const { return full_; }

  void Put(std::u16string_view text) {
    if (depth_ == 0) {
      Append(text);
      return;
    }
    for (std::size_t i = 0; i < text.size() && !full_; ++i) {
      const char16_t c = text[i];
      if (pendingCr_) {
        pendingCr_ = false;
        EndLine();
        if (c == u'\n') continue;
      }
      if (c == u'\r') {
        pendingCr_ = true;
      } else if (c == u'\n') {
        EndLine();
      } else {
        // Copy the run of ordinary code units in one go.
        const std::size_t end = FindEither(text.data(), i + 1, text.size(), u'\r', u'\n');
        StartLine();
        Append(text.substr(i, end - i));
        i = end - 1;
      }
    }
  }

  // Every piece the writer puts ends a line with CR LF; a pending CR is settled here so the
  // next piece, perhaps at another depth, starts on a fresh line.
  void PutLineEnd() {
    if (depth_ == 0) {
      Append(u"\r\n");
      return;
    }
    if (pendingCr_) {
      // "...\r" + "\r\n": the lone CR ended one line, the CR LF ends an empty one.
      pendingCr_ = false;
      EndLine();
    }
    EndLine();
  }

private:
  bool Room(std::size_t count) {
    if (full_ || count > limit_ - out_.size()) full_ = true;
    return !full_;
  }
  void Append(std::u16string_view text) {
    if (Room(text.size())) out_.append(text);
  }
  void StartLine() {
    if (atLineStart_) {
      if (Room(depth_)) out_.append(depth_, u'\t');
      atLineStart_ = false;
    }
  }
  void EndLine() {
    StartLine();
    Append(u"\r\n");
    atLineStart_ = true;
  }

  std::u16string& out_;
  const std::size_t limit_;
  bool full_ = false;
  std::size_t depth_ = 0;
  bool atLineStart_ = true;
  bool pendingCr_ = false;
};

// Whether Attributes.ToText of list is " " + each attribute's " name=" + quoted value, less the
// first space: true unless a name or quote at either end is white space that trimming would take.
bool WritesAttributesAsTheyAre(TXMLAttributeList& list) {
  const TXMLAttribute* first = list.Get(0);
  const TXMLAttribute* last = list.Get(list.Count() - 1);
  return first && (first->Name.empty() || !IsTrimmed(first->Name.front())) && !IsTrimmed(first->Value.QuoteChar) &&
         !IsTrimmed(last->Value.QuoteChar);
}

// Appends " name=" + quoted value for every attribute (" " + quoted value for an empty name), less
// the first space, and sets Value.Quoted of each to true: Attributes.ToText before its trimming,
// which a list that WritesAttributesAsTheyAre does not need.
void AppendAttributes(std::u16string& out, TXMLAttributeList& list) {
  for (int i = 0; i < list.Count(); ++i) {
    TXMLAttribute& attribute = *list.Get(i);
    attribute.Value.Quoted = true;
    if (i > 0) out += u' ';
    if (!attribute.Name.empty()) {
      out += attribute.Name;
      out += u'=';
    }
    out += attribute.Value.QuoteChar;
    out += attribute.Value.Text;
    out += attribute.Value.QuoteChar;
  }
}

// Appends "<" + Kind + trimmed (Name + " " + attribute text).
void AppendHead(std::u16string& line, TXMLNode& node) {
  line += u'<';
  line += node.Kind;
  const std::u16string_view name = node.Name;
  if (WritesAttributesAsTheyAre(node.Attributes)) {  // a text that is not empty
    if (!Trim(name).empty()) {
      line += TrimLeft(name);
      line += u' ';
    }
    AppendAttributes(line, node.Attributes);
    return;
  }
  const std::u16string attributes = node.Attributes.ToText();  // already trimmed
  if (Trim(name).empty()) {
    line += attributes;
  } else if (attributes.empty()) {
    line += Trim(name);
  } else {
    line += TrimLeft(name);
    line += u' ';
    line += attributes;
  }
}

// Trim(node.Value.GetText()), in view without building it where the quotes are not white space.
std::u16string_view BodyOf(const TXMLValue& value, std::u16string& room) {
  if (!value.Quoted) return Trim(value.Text);
  if (!IsTrimmed(value.QuoteChar)) {
    room.assign(1, value.QuoteChar);
    room.append(value.Text);
    room.push_back(value.QuoteChar);
    return room;
  }
  room = value.GetText();
  return Trim(room);
}

// Appends body + "</" + Name + ">".
void AppendEndTag(std::u16string& line, const TXMLNode& node, std::u16string_view body) {
  line += body;
  line += u"</";
  line += node.Name;
  line += u'>';
}

struct Step {
  TXMLNode* Node;
  std::size_t Depth;
  bool Closing;  // write the body and end tag of a node whose children are done
};

// False when the text would pass limit code units; out then holds the part written so far.
// expected is about how long the text will be (0: not known).
bool WriteTree(TXMLNode& top, std::u16string& out, std::size_t limit, std::size_t expected) {
  // Room for the text from the start, rather than growing to it by doubling (which copies it and,
  // for a large document, has fresh pages faulted in): a read tree is written out about as long
  // as the text it was read from, or else a usual package description.
  const std::size_t room = expected == 0 ? 2048 : expected + expected / 8 + 64;
  out.reserve(out.size() + std::min(limit, room));
  IndentingSink sink(out, limit);
  // Room for a usual document's depth and tags from the start, rather than growing to it.
  std::vector<Step> stack;
  stack.reserve(32);
  std::u16string line, bodyRoom;  // a line's text; a quoted element text, with its quotes
  line.reserve(256);
  const auto pushChildren = [&stack](TXMLNode& node, std::size_t depth) {
    for (int i = node.ChildCount() - 1; i >= 0; --i) stack.push_back({node.Children.Get(i), depth, false});
  };
  if (top.Parent()) {
    stack.push_back({&top, 0, false});
  } else {
    pushChildren(top, 0);
  }
  // Each line goes to the sink in one piece, built in line: the sink reads a text the same
  // whether it comes in one piece or in several.
  while (!stack.empty() && !sink.Full()) {
    const Step step = stack.back();
    stack.pop_back();
    TXMLNode& node = *step.Node;
    sink.SetDepth(step.Depth);
    const std::u16string_view body = BodyOf(node.Value, bodyRoom);
    line.clear();
    if (step.Closing) {
      AppendEndTag(line, node, body);
    } else {
      AppendHead(line, node);
      if (!node.Kind.empty()) {
        line += node.Kind;
        line += u'>';
      } else if (!node.HasChildren() && body.empty()) {
        line += u"/>";
      } else if (!node.HasChildren()) {
        line += u'>';
        AppendEndTag(line, node, body);
      } else {
        line += u'>';
        stack.push_back({&node, step.Depth, true});
        pushChildren(node, step.Depth + 1);
      }
    }
    sink.Put(line);
    sink.PutLineEnd();
  }
  return !sink.Full();
}

}  // namespace

std::u16string TXMLAttributeList::ToText() {
  std::size_t size = 0;
  for (const TXMLAttribute& attribute : items_)
    size += 3 + (attribute.Name.empty() ? 0 : attribute.Name.size() + 1) + attribute.Value.Text.size();
  std::u16string out;
  out.reserve(size);  // built in one piece
  out += u' ';
  AppendAttributes(out, *this);
  // Trimmed in place: the text starts with the space before the first attribute.
  const std::u16string_view trimmed = Trim(out);
  if (trimmed.empty()) return {};
  const std::size_t front = static_cast<std::size_t>(trimmed.data() - out.data());
  out.erase(front + trimmed.size());
  out.erase(0, front);
  return out;
}

// A whole document read into this node is written out about as long as it was read.
std::size_t TXMLNode::ExpectedTextLength() const { return parent_ == nullptr && arena_ ? arena_->UnitsRead() : 0; }

std::u16string TXMLNode::ToText() {
  std::u16string out;
  WriteTree(*this, out, std::numeric_limits<std::size_t>::max(), ExpectedTextLength());
  return out;
}

std::optional<std::u16string> TXMLNode::ToText(std::size_t limit) {
  std::u16string out;
  if (!WriteTree(*this, out, limit, ExpectedTextLength())) return std::nullopt;
  return out;
}
