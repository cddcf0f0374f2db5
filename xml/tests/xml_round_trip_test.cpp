// RereadsAsItself against the real round trip: whenever it says a tree comes back unchanged,
// writing the tree and reading the text again must give the same tree (everything the library
// shows of it), and the text must be as long as the answer allowed, to the code unit.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "sysinfo/errors.h"
#include "sysinfo/fake/fake_platform.h"
#include "xml/XMLLibLite.h"
#include "xml/round_trip.h"
#include "xml/tests/random_documents.h"
#include "xml/tests/tree_dump.h"

using xmltest::FullPicture;
using xmltest::RandomDocuments;
using xmltest::Visible;

namespace {

// The largest size_t, so every written length fits. Passing it as the limit means no text is too
// long.
constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

// Members are constructed in declaration order, so os exists before scope is built from it. Each
// test runs with the fake platform installed for its whole lifetime.
class XmlRoundTrip : public ::testing::Test {
protected:
  FakePlatform os;
  ScopedPlatform scope{os};
};

// What one round trip showed. Written is the length in code units of the unlimited text, and it is
// filled even when the answer is false.
struct Outcome {
  bool Said = false;  // RereadsAsItself's answer
  bool Same = false;  // the tree read from the written text equals the tree written
  std::size_t Written = 0;
  std::string Fault;  // empty when the answer holds
};

// Asks about file's document with limit, then writes it, reads the text again and compares.
Outcome Examine(TXMLFile& file, std::size_t limit) {
  // The order of steps matters. The tree is pictured before the question, so the same picture can
  // both show that asking left the tree alone and be compared with the tree read back.
  Outcome outcome;
  const std::u16string before = FullPicture(file.Document);
  outcome.Said = RereadsAsItself(file.Document, limit);
  if (FullPicture(file.Document) != before) outcome.Fault = "asking changed the tree";
  // The tree is written and read back even when the answer is false, so the tests of false answers
  // can still check Same and Written.
  const std::u16string written = file.SaveToText();
  outcome.Written = written.size();
  TXMLFile again;
  again.LoadFromText(written);
  outcome.Same = FullPicture(again.Document) == before;
  // A false answer, or a tree changed by asking, ends the checks here. Only the first broken claim
  // below is reported.
  if (!outcome.Said || !outcome.Fault.empty()) return outcome;
  if (!outcome.Same) {
    outcome.Fault = "said true, but the tree changed; written: " + Visible(written);
  } else if (written.size() > limit) {
    outcome.Fault = "said true, but the text is longer than the limit";
  } else if (!RereadsAsItself(file.Document, written.size())) {
    outcome.Fault = "says false with the written length as the limit";
  } else if (!written.empty() && RereadsAsItself(file.Document, written.size() - 1)) {
    outcome.Fault = "says true with a limit below the written length";
  }
  return outcome;
}

// Reads text into a fresh file and examines it, by default with no limit.
Outcome ExamineText(const std::u16string& text, std::size_t limit = kNoLimit) {
  TXMLFile file;
  file.LoadFromText(text);
  return Examine(file, limit);
}

// Builds depth start tags, then as many end tags. Nested(2) is "<x><x></x></x>", 7 code units per
// level.
std::u16string Nested(int depth) {
  std::u16string text;
  for (int i = 0; i < depth; ++i) text += u"<x>";
  for (int i = 0; i < depth; ++i) text += u"</x>";
  return text;
}

// Twenty distinct names, and the same again with one name repeated in another case and with a
// space before its "=" (so that the first reading keeps both): longer lists than the pairwise
// comparison takes.
std::u16string ManyAttributes(bool repeated) {
  std::u16string text = u"<x";
  // Names run from a0 to a19, all with the value "v". The repeated case adds A7, which differs
  // from a7 only in case.
  for (int i = 0; i < 20; ++i) text += u" a" + FromUtf8(std::to_string(i)) + u"=\"v\"";
  if (repeated) text += u" A7 =\"w\"";
  return text + u"/>";
}

// A package file with CR LF line ends, an unquoted value (checked=1), a "<" inside quotes,
// apostrophe-quoted values, a declaration and a comment. The first row expects all of it to come
// back unchanged.
const std::u16string kPackage =
    u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    u"<!-- Paket f\u00fcr die Werkstatt -->\r\n"
    u"<package id=\"legacy\" priority=\"50\" name=\"Nur f\u00fcr Windows XP\" group=\"Updates\" checked=1\r\n"
    u"         desc=\"Erscheint nur auf Windows XP (Referenzversion unter 6.0).\">\r\n"
    u"\t<check type=\"os\" condition=\"<\" value=\"6.0\"/>\r\n"
    u"\t<check type=\"os\" condition=\">=\" value=\"5.1\"/>\r\n"
    u"\t<variable name='setup' value='setup.exe'/>\r\n"
    u"\t<install>\r\n"
    u"\t\t<cmd path=\"setup.exe\" param=\"/exit 0\" arch=\"x86\">\r\n"
    u"\t\t\t<check type=\"file\" condition=\"notexist\" path=\"C:\\Windows\\system32\\x.dll\"/>\r\n"
    u"\t\t</cmd>\r\n"
    u"\t</install>\r\n"
    u"</package>\r\n";

// Every row must be said to come back unchanged with no limit, and none of the checks in Examine
// may find a fault.
TEST_F(XmlRoundTrip, SaysTrueForTreesThatComeBackAsTheyAre) {
  const struct {
    const char* label;
    std::u16string text;
  } rows[] = {
      {"a package file with a declaration and a comment", kPackage},
      {"no node at all", u""},
      {"white space only", u"  \r\n "},
      {"an empty element", u"<a/>"},
      {"a comment reads as a nameless attribute of \"--\"", u"<!-- some words -->"},
      {"a comment with a pair in it", u"<!-- x=1 -->"},
      {"a document type", u"<!DOCTYPE html>"},
      {"quoted element text", u"<a>\"it is\"</a>"},
      {"element text with quotes, > and & inside", u"<a>a > b, \"c\" &amp; 'd'</a>"},
      {"text after the children", u"<a><b/>tail</a>"},
      {"> and < inside double quotes", u"<a b=\"x>y\" c='<'/>"},
      {"a value of one code unit gains quotes", u"<a b=1/>"},
      {"an empty nameless attribute", u"<a  />"},
      {"a nameless attribute in quotes", u"<a 'x y'/>"},
      {"names in other scripts", u"<\u00e4\u00f6 \u00fc=\"\u00df\">\u20ac</\u00e4\u00f6>"},
      {"repeated names the first reading merged", u"<a b=\"1\" B=\"2\"/>"},
      {"several top-level nodes", u"<?xml v=\"1\"?><a/><b>x</b>"},
      {"a thousand levels", Nested(1000)},
      {"twenty distinct attributes", ManyAttributes(false)},
  };
  for (const auto& row : rows) {
    const Outcome outcome = ExamineText(row.text);
    EXPECT_TRUE(outcome.Said) << row.label;
    EXPECT_EQ(outcome.Fault, "") << row.label;
  }
}

// Every row must be answered false. The test also confirms that false is warranted: the tree must
// really change, or the written text must exceed the row's limit.
TEST_F(XmlRoundTrip, SaysFalseForTextsThatChangeOrGrowPastTheLimit) {
  const struct {
    const char* label;
    std::u16string text;
    std::size_t limit;
  } rows[] = {
      {"a line break in nested text", u"<a><b>x\ny</b></a>", kNoLimit},
      {"a line break in a value", u"<r><a v=\"1\n2\"/></r>", kNoLimit},
      {"names repeated once trimmed", u"<x a=1 a =2/>", kNoLimit},
      {"names repeated in another case once trimmed", u"<x a=\"1\" A =\"2\"/>", kNoLimit},
      {"names repeated in a long list", ManyAttributes(true), kNoLimit},
      {"a name of white space only, trimmed to none, beside another", u"<a b=\"1\" \t=\"2\"/>", kNoLimit},
      {"> inside double quotes in a comment", u"<!-- say \"a>b\" -->", kNoLimit},
      {"a TAB in a name", u"<a\t>x</a>", kNoLimit},
      {"a name ending in /", u"<a/ ><b/></a>", kNoLimit},
      {"an element without name", u"< b/>", kNoLimit},
      {"a declaration without name", u"<? a?>", kNoLimit},
      {"text beside the top-level nodes is the document's", u"<a/>junk<b/>", kNoLimit},
      // Unchanged, but each level is indented: about 9 million code units against 8 times 7000.
      {"3000 levels past the limit", Nested(3000), 8 * Nested(3000).size()},
      {"one code unit short", u"<a/>", 5},
  };
  for (const auto& row : rows) {
    const Outcome outcome = ExamineText(row.text, row.limit);
    EXPECT_FALSE(outcome.Said) << row.label;
    // A false answer for a tree that came back whole and within its limit would mean the predicate
    // refuses a case it could accept.
    EXPECT_TRUE(!outcome.Same || outcome.Written > row.limit) << row.label << ": the case should change or be too long";
  }
}

// Creates an element directly below the document node and names it. The reference lets a row go on
// changing it.
TXMLNode& AddElement(TXMLFile& file, std::u16string_view name) {
  TXMLNode& node = TXMLNode::Create(file.Document);
  node.Name = name;
  return node;
}

void AddAttribute(TXMLNode& node, std::u16string_view name, std::u16string_view text, char16_t quote) {
  // Adds a placeholder pair, then overwrites the name, text and quote character of the attribute
  // that Get finds at what Add returned. This way a row can set values no reading would produce.
  TXMLAttribute& added = *node.Attributes.Get(node.Attributes.Add(u"n", u"v"));
  added.Name = name;
  added.Value.Text = text;
  added.Value.QuoteChar = quote;
}

// Trees no text reads to, made through the API: each would change on the way through the text.
TEST_F(XmlRoundTrip, SaysFalseForBuiltTreesThatChange) {
  const struct {
    const char* label;
    void (*build)(TXMLFile&);
  } rows[] = {
      {"> in a value between apostrophes", [](TXMLFile& f) { AddAttribute(AddElement(f, u"a"), u"b", u"x>y", u'\''); }},
      {"a value quoted with another character", [](TXMLFile& f) { AddAttribute(AddElement(f, u"a"), u"b", u"x", u'x'); }},
      {"a list that keeps quotes",
       [](TXMLFile& f) {
         TXMLNode& node = AddElement(f, u"a");
         AddAttribute(node, u"b", u"x", u'"');
         node.Attributes.KeepQuotes = true;
       }},
      {"a nameless attribute beside a named one",
       [](TXMLFile& f) {
         TXMLNode& node = AddElement(f, u"a");
         AddAttribute(node, u"", u"x", u'"');
         AddAttribute(node, u"b", u"y", u'"');
       }},
      {"a nameless attribute holding =", [](TXMLFile& f) { AddAttribute(AddElement(f, u"a"), u"", u"x=y", u'"'); }},
      {"a kind that is neither ? nor !", [](TXMLFile& f) { AddElement(f, u"a").Kind = u"x"; }},
      {"a special node with a child",
       [](TXMLFile& f) {
         TXMLNode& node = AddElement(f, u"a");
         node.Kind = u"?";
         TXMLNode::Create(node).Name = u"b";
       }},
      {"a special node with text",
       [](TXMLFile& f) {
         TXMLNode& node = AddElement(f, u"a");
         node.Kind = u"!";
         node.Value.Text = u"t";
       }},
      {"a document node with a name",
       [](TXMLFile& f) {
         f.Document.Name = u"d";
         AddElement(f, u"a");
       }},
      {"a document node with text",
       [](TXMLFile& f) {
         f.Document.Value.Text = u"t";
         AddElement(f, u"a");
       }},
      {"unquoted text remembering an apostrophe", [](TXMLFile& f) { AddElement(f, u"a").Value.QuoteChar = u'\''; }},
      {"text quoted with another character",
       [](TXMLFile& f) {
         TXMLValue& value = AddElement(f, u"a").Value;
         value.Text = u"t";
         value.Quoted = true;
         value.QuoteChar = u'x';
       }},
      {"text holding <", [](TXMLFile& f) { AddElement(f, u"a").Value.Text = u"a<b"; }},
      {"text with a space in front", [](TXMLFile& f) { AddElement(f, u"a").Value.Text = u" t"; }},
      {"unquoted text starting with a quote", [](TXMLFile& f) { AddElement(f, u"a").Value.Text = u"'t'"; }},
  };
  for (const auto& row : rows) {
    TXMLFile file;
    // A fresh file per row, so no row's nodes reach the next.
    row.build(file);
    const Outcome outcome = Examine(file, kNoLimit);
    EXPECT_FALSE(outcome.Said) << row.label;
    EXPECT_FALSE(outcome.Same) << row.label << ": the case should change";
  }
}

// A node below the document is no document: the writer would write the node itself.
TEST_F(XmlRoundTrip, SaysFalseForANodeWithAParent) {
  // The same reading is answered true for the document node, and false for its first child, which
  // has a parent.
  TXMLFile file;
  file.LoadFromText(u"<a><b/></a>");
  EXPECT_TRUE(RereadsAsItself(file.Document, kNoLimit));
  EXPECT_FALSE(RereadsAsItself(*file.Document.Children.Get(0), kNoLimit));
}

// Totals over one group of outcomes. SaidOfNodes counts only true answers whose text is not empty,
// so empty documents do not inflate the share.
struct Tally {
  int Count = 0, Said = 0, SaidOfNodes = 0, Same = 0;
  void Add(const Outcome& outcome) {
    ++Count;
    Said += outcome.Said;
    SaidOfNodes += outcome.Said && outcome.Written > 0;
    Same += outcome.Same;
  }
  // The share said to come back unchanged among documents that hold nodes or not, and among
  // all documents.
  double ShareOfNodes() const { return Count == 0 ? 0 : static_cast<double>(SaidOfNodes) / Count; }
  // With no outcomes both shares are 0 rather than a division by zero.
  double Share() const { return Count == 0 ? 0 : static_cast<double>(Said) / Count; }
  // The tests assert that a true answer never comes with a changed tree. So Same - Said counts the
  // trees that came back unchanged but were still refused.
  void Print(const char* what) const {
    std::printf("%s: %d documents; %d said to come back unchanged (%d of them holding nodes); %d came back unchanged "
                "(%d of those too long for their limit or not recognised)\n",
                what, Count, Said, SaidOfNodes, Same, Same - Said);
  }
};

// A limit for a randomised case: mostly none, sometimes anything up to a few times the text.
std::size_t SomeLimit(RandomDocuments& random, std::size_t textSize) {
  // A quarter of the cases get a drawn limit. The +16 keeps the bound above zero for an empty
  // text.
  return random.Chance(0.75) ? kNoLimit : random.Below(3 * textSize + 16);
}

TEST_F(XmlRoundTrip, HoldsForRandomTexts) {
  RandomDocuments random(20240611);
  Tally soup, mixed;
  // Syntax soup first. The ASSERT stops at the first fault and shows the offending text through
  // Visible.
  for (int i = 0; i < 4000; ++i) {
    const std::u16string text = random.SyntaxSoup();
    const Outcome outcome = ExamineText(text, SomeLimit(random, text.size()));
    ASSERT_EQ(outcome.Fault, "") << "soup " << i << ": " << Visible(text);
    soup.Add(outcome);
  }
  for (int i = 0; i < 4000; ++i) {
    // Even and odd cases alternate between two parameters of MixedDocument, so both kinds of
    // document are drawn.
    const std::u16string text = random.MixedDocument(i % 2 == 0 ? 0.1 : 0.4);
    const Outcome outcome = ExamineText(text, SomeLimit(random, text.size()));
    ASSERT_EQ(outcome.Fault, "") << "mixed " << i << ": " << Visible(text);
    mixed.Add(outcome);
  }
  soup.Print("syntax soup");
  mixed.Print("mixed documents");
  // Both answers are common, so both sides of the predicate are put to the test.
  for (const Tally* tally : {&soup, &mixed}) {
    EXPECT_GT(tally->ShareOfNodes(), 0.2);
    EXPECT_LT(tally->Share(), 0.8);
  }
}

// Every fourth package file (i % 4 == 3) carries a slip. Every file without a slip must be
// accepted, not merely left without faults.
TEST_F(XmlRoundTrip, HoldsForRandomPackageFilesAndTakesMostOfThem) {
  RandomDocuments random(7);
  Tally clean, slipped;
  for (int i = 0; i < 3000; ++i) {
    const bool slip = i % 4 == 3;
    const std::u16string text = random.PackageFile(slip);
    const Outcome outcome = ExamineText(text);
    ASSERT_EQ(outcome.Fault, "") << "package " << i << ": " << Visible(text);
    if (!slip) {
      ASSERT_TRUE(outcome.Said) << "a package without slips: " << Visible(text);
    }
    (slip ? slipped : clean).Add(outcome);
  }
  clean.Print("package files");
  slipped.Print("package files with a slip");
  // Half or more of the slipped files being accepted would fail this.
  EXPECT_LT(slipped.Share(), 0.5) << "most slips change the file";
}

// Random trees built through the API, with parts no text reads to: other kinds and quote
// characters, quoted lists, special nodes with children, a document node with a name or text.
class TreeBuilder {
public:
  // Holds the generator by reference. It must outlive the builder.
  explicit TreeBuilder(RandomDocuments& random) : random_(random) {}

  // The top node is the document node. In rare cases it is given a name or text, both of which the
  // built-tree rows show change, and then one or more top-level nodes are grown below it.
  void Build(TXMLNode& top) {
    if (random_.Chance(0.03)) top.Name = u"d";
    if (random_.Chance(0.03)) top.Value.Text = u"t";
    for (std::size_t i = 1 + random_.Below(2); i > 0; --i) Node(top, 0);
  }

private:
  // The two real quote characters are listed twice each, so a pick lands on 'x' less often than on
  // either of them.
  static constexpr char16_t kQuotes[] = {u'"', u'"', u'\'', u'\'', u'x'};

  // Four in a hundred. This gates each form that is known to change on the way through the text.
  bool Rare() { return random_.Chance(0.04); }

  // The rough names are empty or hold a space, "=", a leading "?", a trailing "/" or ">", or a
  // TAB. These are forms the text cannot give back as they are.
  std::u16string Name() {
    static const char16_t* const plain[] = {u"a", u"B", u"cmd", u"\u00e4"};
    static const char16_t* const rough[] = {u"", u"a b", u"a=b", u"?a", u"a/", u"a>", u"a\t"};
    return Rare() ? random_.Pick(rough) : random_.Pick(plain);
  }

  std::u16string Text() {
    static const char16_t* const texts[] = {u"", u"t", u"a b", u">", u"<", u"=", u"\"", u"'", u"a\nb", u" t", u"t "};
    return random_.Pick(texts);
  }

  void Node(TXMLNode& parent, int depth) {
    TXMLNode& node = TXMLNode::Create(parent);
    node.Name = Name();
    // One node in five gets a kind. Of those, 'x' is rare and the rest are split between "?" and
    // "!".
    if (random_.Chance(0.2)) node.Kind = Rare() ? u"x" : random_.Chance(0.5) ? u"?" : u"!";
    const std::size_t attributes = random_.Below(4);
    for (std::size_t i = 0; i < attributes; ++i) {
      TXMLAttribute& added = *node.Attributes.Get(node.Attributes.Add(u"n", u"v"));
      const bool nameless = random_.Chance(0.1);
      // Names drawn from two numbers, in rare cases, force duplicate names within one node.
      // Nameless attributes always get a drawn text, which may hold "=".
      added.Name = nameless ? u"" : Rare() ? Name() : u"k" + FromUtf8(std::to_string(random_.Below(Rare() ? 2 : 50)));
      added.Value.Text = nameless || random_.Chance(0.2) ? Text() : u"v";
      added.Value.QuoteChar = random_.Chance(0.2) ? random_.Pick(kQuotes) : u'"';
    }
    if (Rare()) node.Attributes.KeepQuotes = true;
    // A special node gets text only rarely, because text or children on one are known to change
    // it.
    if (node.Kind.empty() || Rare()) {
      node.Value.Text = random_.Chance(0.6) ? u"" : random_.Chance(0.3) ? Text() : u"t";
      node.Value.Quoted = random_.Chance(0.1);
      node.Value.QuoteChar = Rare() ? random_.Pick(kQuotes) : node.Value.Quoted && random_.Chance(0.5) ? u'\'' : u'"';
    }
    // The depth check stops recursion at depth 4, so there are at most five levels below the
    // document node.
    if (depth < 4 && (node.Kind.empty() || Rare())) {
      for (std::size_t i = random_.Below(3); i > 0; --i) Node(node, depth + 1);
    }
  }

  RandomDocuments& random_;
};

TEST_F(XmlRoundTrip, HoldsForRandomBuiltTrees) {
  RandomDocuments random(99);
  TreeBuilder builder(random);
  Tally built;
  for (int i = 0; i < 3000; ++i) {
    TXMLFile file;
    builder.Build(file.Document);
    // The picture is taken before Examine, so a failure shows the tree as built.
    const std::string picture = Visible(FullPicture(file.Document));
    // A built tree has no source text, so the drawn limit is based on a nominal size of 40.
    const Outcome outcome = Examine(file, SomeLimit(random, 40));
    ASSERT_EQ(outcome.Fault, "") << "tree " << i << ": " << picture;
    built.Add(outcome);
  }
  built.Print("built trees");
  EXPECT_GT(built.ShareOfNodes(), 0.2);
  EXPECT_LT(built.Share(), 0.8);
}

}  // namespace
