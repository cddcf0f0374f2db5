// The writer: the exact text of a tree, and reading that text back.
#include <gtest/gtest.h>

#include <random>

#include "sysinfo/fake/fake_platform.h"
#include "xml/XMLLibLite.h"
#include "xml/tests/tree_dump.h"

using xmltest::DumpChildren;
using xmltest::Read;

namespace {

// Members are constructed in declaration order, so the fake platform exists before ScopedPlatform
// installs it for the test.
class XmlWriter : public ::testing::Test {
protected:
  FakePlatform os;
  ScopedPlatform scope{os};
};

// Reads the text and writes it back with no limit.
std::u16string Written(const std::u16string& text) {
  TXMLFile file;
  file.LoadFromText(text);
  return file.SaveToText();
}

TEST_F(XmlWriter, WritesEachNodeInItsForm) {
  struct Row {
    const char* Label;
    std::u16string Text;
    std::u16string Expected;
  };
  // Expected texts are exact. Every node ends in CR LF, and an empty document writes nothing.
  const Row rows[] = {
      {"empty document", u"", u""},
      {"empty element", u"<a/>", u"<a/>\r\n"},
      {"start and end tag become the empty form", u"<a></a>", u"<a/>\r\n"},
      {"text on one line", u"<a>  t  </a>", u"<a>t</a>\r\n"},
      {"attributes in double quotes", u"<a x=\"1\" y=\"\"/>", u"<a x=\"1\" y=\"\"/>\r\n"},
      {"apostrophes are kept", u"<a x='1'/>", u"<a x='1'/>\r\n"},
      {"unquoted values gain double quotes", u"<a x=1/>", u"<a x=\"1\"/>\r\n"},
      {"nameless attribute", u"<a  some words />", u"<a \"some words\"/>\r\n"},
      {"children indented by one TAB per level", u"<a><b><c/></b><d/></a>",
       u"<a>\r\n\t<b>\r\n\t\t<c/>\r\n\t</b>\r\n\t<d/>\r\n</a>\r\n"},
      {"text with children goes on its own line before the end tag", u"<a>t<b/></a>",
       u"<a>\r\n\t<b/>\r\nt</a>\r\n"},
      {"quoted element text keeps its quotes", u"<a>'q'</a>", u"<a>'q'</a>\r\n"},
      {"declaration", u"<?xml version=\"1.0\"?>", u"<?xml version=\"1.0\"?>\r\n"},
      {"comment gains ! and quotes", u"<!-- note -->", u"<!-- \"note --\"!>\r\n"},
      {"doctype", u"<!DOCTYPE root>", u"<!DOCTYPE \"root\"!>\r\n"},
      {"top-level nodes are concatenated", u"<a/><b>x</b>", u"<a/>\r\n<b>x</b>\r\n"},
      {"references unchanged", u"<a t=\"&amp;\">&lt;</a>", u"<a t=\"&amp;\">&lt;</a>\r\n"},
      {"end tag uses the name as written", u"<a\t>x</a>", u"<a>x</a\t>\r\n"},
      {"a top-level text keeps its own line breaks", u"<a>x\ny\rz</a>", u"<a>x\ny\rz</a>\r\n"},
      {"nested line breaks become CR LF with the indentation", u"<r><a>x\ny\rz\r\nw</a></r>",
       u"<r>\r\n\t<a>x\r\n\ty\r\n\tz\r\n\tw</a>\r\n</r>\r\n"},
      {"empty lines are indented too", u"<r><s><a>x\n\ny</a></s></r>",
       u"<r>\r\n\t<s>\r\n\t\t<a>x\r\n\t\t\r\n\t\ty</a>\r\n\t</s>\r\n</r>\r\n"},
      {"CR CR LF is two line ends", u"<r><a>x\r\r\ny</a></r>", u"<r>\r\n\t<a>x\r\n\t\r\n\ty</a>\r\n</r>\r\n"},
      {"line breaks in attribute values", u"<r><a v=\"1\n2\"/></r>", u"<r>\r\n\t<a v=\"1\r\n\t2\"/>\r\n</r>\r\n"},
  };
  // The label names the failing row, since the rows share one assertion.
  for (const Row& row : rows) EXPECT_EQ(Written(row.Text), row.Expected) << "row: " << row.Label;
}

// A node with a parent is written from depth zero: a's own lines start unindented and b is
// indented once.
TEST_F(XmlWriter, WritesANodeWithParentAtDepthZero) {
  TXMLFile file;
  file.LoadFromText(u"<r><a><b>x\ny</b></a></r>");
  TXMLNode* a = file.Document.Children.Get(0)->Children.Get(0);
  EXPECT_EQ(a->ToText(), u"<a>\r\n\t<b>x\r\n\ty</b>\r\n</a>\r\n");
}

// Saving marks the unquoted value as quoted, yet its text still reads "1" by both ways of fetching
// it.
TEST_F(XmlWriter, WritingMarksAttributeValuesQuoted) {
  TXMLFile file;
  file.LoadFromText(u"<a x=1/>");
  TXMLNode& a = *file.Document.Children.Get(0);
  file.SaveToText();
  EXPECT_EQ(a.Attributes.Get(0)->Value.GetText(), u"1") << "a fetch clears the mark";
  EXPECT_EQ(a.Attributes.ValueOf(u"x"), u"1");
}

// The text a parent writes for its children, done the long way: every line of every child's
// text is split out and indented again at every level.
std::u16string Reference(TXMLNode& node);

// Splits on CR, LF or CR LF, and writes each line with one TAB in front and CR LF after. A last
// line with no line end is added only if it is not empty. For example "x\r\r\ny" gives
// "\tx\r\n\t\r\n\ty\r\n": the lone CR ends one line and CR LF ends the next.
std::u16string IndentLines(const std::u16string& text) {
  std::u16string out, line;
  std::size_t i = 0;
  bool any = false;
  while (i < text.size()) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      out += u"\t" + line + u"\r\n";
      line.clear();
      i += (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
      any = false;
      continue;
    }
    line += c;
    any = true;
    ++i;
  }
  if (any) out += u"\t" + line + u"\r\n";
  return out;
}

// Trims every code unit up to the space character from both ends, so TAB, CR and LF go too.
std::u16string TrimCopy(const std::u16string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return s.substr(b, e - b);
}

// For the document node, the children's texts are joined with no indentation. The head is "<",
// then the kind, then the name and the attribute text trimmed together.
std::u16string Reference(TXMLNode& node) {
  if (!node.Parent()) {
    std::u16string out;
    for (int i = 0; i < node.ChildCount(); ++i) out += Reference(*node.Children.Get(i));
    return out;
  }
  const std::u16string head = u"<" + node.Kind + TrimCopy(node.Name + u" " + node.Attributes.ToText());
  const std::u16string body = TrimCopy(node.Value.GetText());
  // A special node ends with its kind and ">", and its text and children are dropped. For example
  // "<!-- note -->" gives "<!-- \"note --\"!>".
  if (!node.Kind.empty()) return head + node.Kind + u">\r\n";
  if (!node.HasChildren() && body.empty()) return head + u"/>\r\n";
  if (!node.HasChildren()) return head + u">" + body + u"</" + node.Name + u">\r\n";
  std::u16string out = head + u">\r\n";
  // Each child's whole text, including its own nested lines, is re-indented by one more TAB. The
  // parent's trimmed text follows the children, just before the end tag.
  for (int i = 0; i < node.ChildCount(); ++i) out += IndentLines(Reference(*node.Children.Get(i)));
  return out + body + u"</" + node.Name + u">\r\n";
}

// Random trees with the awkward parts the writer has to get right: line breaks of every kind in
// names, values and text, white space at the ends, special nodes, nameless attributes.
void Grow(TXMLNode& parent, std::mt19937& rng, int depth) {
  static const std::u16string pieces[] = {u"a", u"b c", u"\r", u"\n", u"\r\n", u"\t", u" ", u"'", u"x\r", u"\ny"};
  const auto text = [&rng](int maxPieces) {
    std::u16string s;
    // A text holds from none up to maxPieces pieces, so empty names after "n", empty values and
    // empty texts all occur.
    const int n = static_cast<int>(rng() % (maxPieces + 1));
    for (int i = 0; i < n; ++i) s += pieces[rng() % std::size(pieces)];
    return s;
  };
  // Levels deeper than 4 get no children, which bounds the tree.
  const int children = depth > 4 ? 0 : static_cast<int>(rng() % 4);
  for (int i = 0; i < children; ++i) {
    TXMLNode& node = TXMLNode::Create(parent);
    node.Name = u"n" + text(2);
    if (rng() % 6 == 0) node.Kind = rng() % 2 ? u"?" : u"!";
    // Three in four attributes are named "k" plus a drawn text, and the rest are nameless.
    for (int k = static_cast<int>(rng() % 3); k > 0; --k) node.Attributes.Add(rng() % 4 ? u"k" + text(1) : u"", text(3));
    node.Value.SetText(text(4));
    Grow(node, rng, depth + 1);
  }
}

// Both the whole tree and its first node alone must match, because a node with a parent is written
// from depth zero.
TEST_F(XmlWriter, IndentsExactlyLikeReIndentingEveryLevel) {
  std::mt19937 rng(20261211);
  for (int round = 0; round < 300; ++round) {
    TXMLNode root;
    Grow(root, rng, 0);
    EXPECT_EQ(root.ToText(), Reference(root)) << "round " << round;
    if (root.HasChildren()) {
      TXMLNode& first = *root.Children.Get(0);
      EXPECT_EQ(first.ToText(), Reference(first)) << "round " << round << ", first node alone";
    }
  }
}

// With a limit the writer gives the whole text when it fits and nothing when it is one code unit
// too long, at every depth and in every form the random trees produce.
TEST_F(XmlWriter, ALimitGivesTheWholeTextOrNothing) {
  // The full length and one more must give the whole text. One less, half and zero must give
  // nothing, never a cut piece.
  std::mt19937 rng(20261212);
  int cut = 0;
  for (int round = 0; round < 300; ++round) {
    TXMLNode root;
    Grow(root, rng, 0);
    const std::u16string full = root.ToText();
    EXPECT_EQ(root.ToText(full.size()), full) << "round " << round;
    EXPECT_EQ(root.ToText(full.size() + 1), full) << "round " << round;
    // An empty text fits every limit, so it has no limit below its length to test.
    if (full.empty()) continue;
    ++cut;
    EXPECT_EQ(root.ToText(full.size() - 1), std::nullopt) << "round " << round;
    EXPECT_EQ(root.ToText(full.size() / 2), std::nullopt) << "round " << round;
    EXPECT_EQ(root.ToText(0), std::nullopt) << "round " << round;
  }
  EXPECT_GT(cut, 100);  // most random trees have text to cut
}

TEST_F(XmlWriter, SaveToTextWithALimitIsTheDocumentsTextOrNothing) {
  TXMLFile empty;
  // The limited SaveToText gives an optional, which holds the text when it fits and nothing when
  // it does not.
  EXPECT_EQ(empty.SaveToText(0), u"");  // an empty document fits every limit
  TXMLFile file;
  file.LoadFromText(u"<a x=\"1\"><b>text</b></a><c/>");
  const std::u16string full = file.SaveToText();
  ASSERT_EQ(full, u"<a x=\"1\">\r\n\t<b>text</b>\r\n</a>\r\n<c/>\r\n");
  EXPECT_EQ(file.SaveToText(full.size()), full);
  EXPECT_EQ(file.SaveToText(full.size() - 1), std::nullopt);
  // The limited calls above leave the unlimited writer's text as it was.
  EXPECT_EQ(file.Document.ToText(), full);  // the unlimited writer is unchanged
}

TEST_F(XmlWriter, ReadingTheTextGivesBackTheSameTree) {
  const std::u16string documents[] = {
      u"<package id=\"p\" priority=\"100\" name=\"Laufzeit für Werkzeuge\" checked=\"1\">"
      u"<check type=\"file\" condition=\"notexist\" path=\"%programfiles%\\R\\r.txt\"/>"
      u"<install><cmd path=\"%package%\\r.msi\" param=\"/qn\"/></install></package>",
      u"<?xml version='1.0'?><settings RebootWhenFinish=\"1\"><timer>10</timer><!-- c --></settings>",
      u"<a>'quoted text'<b x='1' y=\"2\" \"free\"/>after<c>inner</c></a><second/>",
      u"<a><b><c><d><e>deep</e></d></c></b></a>",
      u"<a Größe=\"ÄÖÜ\">ß</a>",
  };
  // The tree read from the written text must equal the tree read from the source. Writing the
  // written text again must also give it unchanged.
  for (const auto& text : documents) {
    const std::string label = ToUtf8(text);
    const std::string tree = Read(text);
    const std::u16string once = Written(text);
    EXPECT_EQ(Read(once), tree) << label;
    EXPECT_EQ(Written(once), once) << label;
  }
}

TEST_F(XmlWriter, RoundTripDiffersOnlyWhereDocumented) {
  // An unquoted value comes back quoted (its text unchanged); shown through the raw value.
  TXMLFile file;
  // The raw value keeps its text "1", and after the round trip its quote character is the double
  // quote.
  file.LoadFromText(Written(u"<a x=1/>"));
  TXMLAttribute& x = *file.Document.Children.Get(0)->Attributes.Get(0);
  EXPECT_EQ(x.Value.Text, u"1");
  EXPECT_EQ(x.Value.QuoteChar, u'"');

  // Text spanning lines gains one TAB per level with every cycle.
  std::u16string text = u"<r><a>x\r\ny</a></r>";
  text = Written(text);
  // Each write re-indents nested lines, so the second line of a gains one more TAB per cycle.
  EXPECT_EQ(Read(text), "r{a(x\\r\\n\\ty)}");
  text = Written(text);
  EXPECT_EQ(Read(text), "r{a(x\\r\\n\\t\\ty)}");
}

TEST_F(XmlWriter, SpecialNodesComeBackAsTheSameTree) {
  // Comments, instructions, document types and a plain "!" node are written in a different form,
  // but must read back to the same tree.
  for (const std::u16string text : {u"<!-- note -->", u"<?pi a=\"1\" b='2'?>", u"<!DOCTYPE x>", u"<!x!>"}) {
    const std::u16string once = Written(text);
    EXPECT_EQ(Read(once), Read(text)) << ToUtf8(text) << " written as " << ToUtf8(once);
  }
}

}  // namespace
