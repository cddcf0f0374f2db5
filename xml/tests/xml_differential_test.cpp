// XMLLibLite held to the reference model (reference_xml.h) on many texts: texts drawn unit by
// unit from the syntax, documents built from pieces of documents (broken ones included), and
// the fuzz seeds with random edits. For every text the tree read, LoadFromText's answer, the
// text written (the document, a node below the top, with limits), reloading and reading a
// second time into the same document must be what the model gives; for pairs of attribute
// texts, the list the second merges into.
//
// All texts come from fixed seeds, so a failure repeats; it shows the text as a u"" literal
// and both sides. Trees are compared in every field the reader sets (but an attribute's
// Quoted, which every fetch of an attribute resets).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "sysinfo/errors.h"
#include "sysinfo/fake/fake_platform.h"
#include "xml/XMLLibLite.h"
#include "xml/tests/reference_xml.h"

using xmlreference::RefAttribute;
using xmlreference::RefNode;
using xmlreference::RefValue;

namespace {

// ---- Pictures ----

bool IsHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The body of a u"" literal of text: printable ASCII as it is, everything else escaped.
std::string Escaped(std::u16string_view text) {
  std::string out;
  bool afterHex = false;  // a hex escape is closed ("u") before a hex digit
  for (const char16_t c : text) {
    if (afterHex && IsHexDigit(c)) out += "\"u\"";
    afterHex = false;
    switch (c) {
      case u'\\': out += "\\\\"; break;
      case u'"': out += "\\\""; break;
      case u'\r': out += "\\r"; break;
      case u'\n': out += "\\n"; break;
      case u'\t': out += "\\t"; break;
      default:
        if (c >= 0x20 && c < 0x7F) {
          out += static_cast<char>(c);
        } else {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%04X", static_cast<unsigned>(c));
          out += hex;
          afterHex = true;
        }
    }
  }
  return out;
}

std::string Quoted(std::u16string_view text) { return "\"" + Escaped(text) + "\""; }

std::string QuotePicture(char16_t quote) { return " quote " + Quoted(std::u16string(1, quote)); }

void AddAttributeLines(std::string& out, const std::vector<RefAttribute>& attributes, std::size_t indent) {
  for (const RefAttribute& a : attributes)
    out += std::string(indent, ' ') + "@" + Quoted(a.Name) + " = " + Quoted(a.Text) + QuotePicture(a.QuoteChar) + "\n";
}

std::string AttributesPicture(const std::vector<RefAttribute>& attributes) {
  std::string out;
  AddAttributeLines(out, attributes, 0);
  return out;
}

// One line per node and per attribute, indented by depth, the top node first.
std::string Picture(const RefNode& top) {
  std::string out;
  std::vector<std::pair<const RefNode*, std::size_t>> stack{{&top, 0}};
  while (!stack.empty()) {
    const auto [node, depth] = stack.back();
    stack.pop_back();
    out += std::string(2 * depth, ' ') + "node kind " + Quoted(node->Kind) + " name " + Quoted(node->Name) +
           " value " + Quoted(node->Value.Text) + QuotePicture(node->Value.QuoteChar) +
           (node->Value.Quoted ? " quoted" : " plain") + "\n";
    AddAttributeLines(out, node->Attributes, 2 * depth + 2);
    for (auto child = node->Children.rbegin(); child != node->Children.rend(); ++child) stack.push_back({&*child, depth + 1});
  }
  return out;
}

std::vector<RefAttribute> FromLibrary(TXMLAttributeList& list) {
  std::vector<RefAttribute> out;
  for (int i = 0; i < list.Count(); ++i) {
    const TXMLAttribute& a = *list.Get(i);
    out.push_back({a.Name, a.Value.Text, a.Value.QuoteChar});
  }
  return out;
}

// The library's tree in the model's types.
RefNode FromLibrary(TXMLNode& top) {
  RefNode out;
  std::vector<std::pair<TXMLNode*, RefNode*>> stack{{&top, &out}};
  while (!stack.empty()) {
    const auto [from, to] = stack.back();
    stack.pop_back();
    to->Name = from->Name;
    to->Kind = from->Kind;
    to->Value = {from->Value.Text, from->Value.QuoteChar, from->Value.Quoted};
    to->Attributes = FromLibrary(from->Attributes);
    to->Children.resize(static_cast<std::size_t>(from->ChildCount()));  // sized once: the pointers below stay
    for (int i = 0; i < from->ChildCount(); ++i) stack.push_back({from->Children.Get(i), &to->Children[i]});
  }
  return out;
}

std::string TextPicture(const std::optional<std::u16string>& text) { return text ? Quoted(*text) : "nothing"; }

std::string FirstDifference(const std::string& a, const std::string& b) {
  const std::size_t at = static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
  const std::size_t lineStart = at == 0 ? 0 : a.rfind('\n', at - 1) + 1;  // npos + 1 is 0
  const auto line = std::count(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
  return "first difference: line " + std::to_string(line) + ", column " + std::to_string(at - lineStart + 1);
}

// ---- Texts ----

// A generator of fixed seed; the same on every platform.
class Dice {
public:
  explicit Dice(std::uint32_t seed) : rng_(seed) {}
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(rng_() % n); }
  bool OneIn(std::size_t n) { return Below(n) == 0; }
  template <class T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(N)];
  }

private:
  std::mt19937 rng_;
};

std::u16string Number(std::size_t n) { return FromUtf8(std::to_string(n)); }

// One unit (or a surrogate pair) of a text drawn from the syntax: half markup, quotes and white
// space; the rest letters of a few kinds in both cases, digits and some others.
std::u16string SyntaxUnit(Dice& dice) {
  static constexpr std::u16string_view kSyntax[] = {u"<", u">", u"/", u"?", u"!", u"\"", u"'", u"=", u" ", u"\t", u"\r", u"\n"};
  static constexpr std::u16string_view kOther[] = {u"%", u"&", u";", u"-", u":", u"\u00C4", u"\u00E4", u"\U0001F600", u"\u0001", u"\u00A0"};
  const std::size_t roll = dice.Below(100);
  if (roll < 50) return std::u16string(dice.Pick(kSyntax));
  if (roll < 80) {
    const std::size_t letters = dice.OneIn(4) ? 26 : 4;  // few letters mostly, so names repeat
    return std::u16string(1, static_cast<char16_t>((dice.OneIn(2) ? u'a' : u'A') + dice.Below(letters)));
  }
  if (roll < 88) return std::u16string(1, static_cast<char16_t>(u'0' + dice.Below(10)));
  return std::u16string(dice.Pick(kOther));
}

std::u16string SyntaxText(Dice& dice, std::size_t maxUnits) {
  std::u16string text;
  for (std::size_t n = dice.Below(maxUnits + 1); n > 0; --n) text += SyntaxUnit(dice);
  return text;
}

constexpr std::u16string_view kElementNames[] = {u"a", u"b", u"item", u"Package", u"ns:x", u"Gr\u00F6\u00DFe", u"A", u"\u00C4"};
constexpr std::u16string_view kTexts[] = {
    u"text", u"  spaced out  ", u"one\r\ntwo", u"'quoted'", u"\"double\"", u"\"open", u"a\rb", u"x\n\ny",
    u"\u00C4\u00E4\U0001F600", u"&lt;&amp;", u"\t", u" \r\n ", u"last\r", u"\u0001ctl\u0001",
    u"\u00A0nbsp\u00A0", u"%programfiles%\\R", u"'"};

// Attribute text: pairs whose names repeat in another case or with spaces or a TAB before "=",
// values of every form the reader knows, and now and then text without "=" or a broken end.
std::u16string AttributeText(Dice& dice) {
  static constexpr std::u16string_view kNames[] = {u"id", u"ID", u"Id", u"x", u"X", u"name", u"Name",
                                                  u"gr\u00F6\u00DFe", u"GR\u00D6\u00DFE", u"\u00C4", u"\u00E4", u"k1", u"ns:k"};
  static constexpr std::u16string_view kNameEnds[] = {u"", u"", u"", u"", u"", u" ", u"\t", u"  "};
  static constexpr std::u16string_view kBetween[] = {u" ", u" ", u" ", u"  ", u"\t", u"\r\n", u"\r\n\t", u""};
  static constexpr std::u16string_view kEquals[] = {u"=", u"=", u"=", u"=", u"==", u"= ", u"=\t"};
  static constexpr std::u16string_view kValues[] = {
      u"\"1\"", u"'v'", u"\"\"", u"''", u"7", u"12", u"\"it's\"", u"'say\"hi'", u"\"a b\"", u"\"x\r\ny\"",
      u"\"&amp;\"", u"\"1>2\"", u"'\u00C4'", u"\" padded \"", u"\"\t\"", u" ", u"\t", u"\"'"};
  static constexpr std::u16string_view kFree[] = {u"some words", u"'w'", u" ", u"  spaced  ", u"\"q\"", u"\t", u"/"};
  if (dice.OneIn(10)) return std::u16string(dice.Pick(kFree));
  std::u16string out = dice.OneIn(4) ? u"  " : u"";
  const std::size_t pairs = dice.Below(7);
  for (std::size_t i = 0; i < pairs; ++i) {
    if (i > 0) out += dice.Pick(kBetween);
    out += dice.Pick(kNames);
    out += dice.Pick(kNameEnds);
    out += dice.Pick(kEquals);
    out += dice.Pick(kValues);
  }
  if (dice.OneIn(12)) out += u" y=\"unterminated";
  if (dice.OneIn(12)) out += u" dangling";
  if (dice.OneIn(16)) out += u" =\"nameless\" z=\"1\"";
  return out;
}

// Many pairs whose names repeat: enough for the reader's paths for tags with many attributes.
std::u16string ManyPairs(Dice& dice) {
  std::u16string out;
  for (std::size_t i = 10 + dice.Below(30); i > 0; --i)
    out += (dice.OneIn(2) ? u" k" : u" K") + Number(dice.Below(24)) + u"='" + Number(i) + u"'";
  return out;
}

// What follows an element's name in a tag.
std::u16string TagTail(Dice& dice) {
  std::u16string out;
  if (dice.OneIn(15)) out = ManyPairs(dice);
  else if (!dice.OneIn(3)) out = u" " + AttributeText(dice);
  if (dice.OneIn(6)) out += u" ";
  return out;
}

// A document put together from pieces: elements with attributes, end tags of the right name,
// of another one and too many, text, comments, declarations, broken tags, runs of dozens of
// nested elements, and now and then an unclosed tag at the end.
std::u16string BuiltDocument(Dice& dice) {
  static constexpr std::u16string_view kSpecials[] = {
      u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", u"<?pi data?>", u"<!DOCTYPE root>", u"<!-- note -->",
      u"<!-- a > b -->", u"<!-- say \"hi -->", u"<!x!>", u"<?>", u"<!!>", u"<?\?>", u"<>", u"</>", u"<?/>",
      u"<//>", u"<?x?/>", u"<!a/!>", u"<a/ >", u"<a >", u"<a  >", u"</a x=\"1\">"};
  static constexpr std::u16string_view kBreaks[] = {u"\r\n", u"\n\t", u"  ", u"\r", u"\r\n\r\n"};
  static constexpr std::u16string_view kUnfinished[] = {u"<a x=\"1\"", u"<b", u"<", u"<c x=\"odd>", u"</"};
  std::u16string out;
  std::vector<std::u16string> open;  // names of the elements left open
  bool deep = false;
  if (dice.OneIn(3)) out += dice.Pick(kTexts);
  for (std::size_t pieces = 1 + dice.Below(30); pieces > 0; --pieces) {
    switch (dice.Below(11)) {
      case 0:
      case 1: {
        const std::u16string name(dice.Pick(kElementNames));
        out += u"<" + name + TagTail(dice) + u">";
        open.push_back(name);
        break;
      }
      case 2:
        out += u"<" + std::u16string(dice.Pick(kElementNames)) + TagTail(dice) + u"/>";
        break;
      case 3:
      case 4: {
        std::u16string name = dice.OneIn(5) || open.empty() ? std::u16string(dice.Pick(kElementNames)) : open.back();
        if (!open.empty()) open.pop_back();
        out += u"</" + name + u">";
        break;
      }
      case 5:
      case 6:
        out += dice.Pick(kTexts);
        break;
      case 7:
        out += dice.Pick(kSpecials);
        break;
      case 8:
        out += dice.Pick(kBreaks);
        break;
      case 9:
        if (!deep && dice.OneIn(2)) {  // one run at most: the written text grows with the square of the depth
          deep = true;
          for (std::size_t depth = 10 + dice.Below(40); depth > 0; --depth) {
            out += u"<d" + Number(depth) + (dice.OneIn(3) ? u" k='" + Number(depth) + u"'" : u"") + u">";
            if (dice.OneIn(4)) out += dice.Pick(kTexts);
            open.push_back(u"d" + Number(depth));
          }
        }
        break;
      default:
        out += SyntaxText(dice, 6);
    }
  }
  if (dice.OneIn(2)) {
    for (; !open.empty(); open.pop_back()) {
      if (dice.OneIn(4)) out += dice.Pick(kTexts);
      out += u"</" + open.back() + u">";
    }
  }
  if (dice.OneIn(8)) out += dice.Pick(kUnfinished);
  if (dice.OneIn(3)) out += dice.Pick(kTexts);
  return out;
}

// text with a few units inserted, deleted or replaced.
std::u16string Mutated(std::u16string text, Dice& dice) {
  for (std::size_t edits = 1 + dice.Below(6); edits > 0; --edits) {
    const std::size_t at = dice.Below(text.size() + 1);
    switch (dice.Below(3)) {
      case 0:
        text.insert(at, SyntaxUnit(dice));
        break;
      case 1:
        if (at < text.size()) text.erase(at, 1);
        break;
      default:
        if (at < text.size()) text.replace(at, 1, SyntaxUnit(dice));
    }
  }
  return text;
}

// The fuzz seeds of the XML reader, decoded as files are, in name order.
std::vector<std::pair<std::string, std::u16string>> XmlSeeds() {
  std::vector<std::pair<std::string, std::u16string>> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(KORVEL_FUZZ_SEEDS_DIR)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("xml_", 0) != 0 || entry.path().extension() != ".xml") continue;
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    seeds.emplace_back(name, DecodeTextFile(bytes));
  }
  std::sort(seeds.begin(), seeds.end());
  return seeds;
}

// ---- Comparison ----

class XmlDifferential : public ::testing::Test {
protected:
  FakePlatform os;
  ScopedPlatform scope{os};

  // True once a few mismatches are reported: the rest would mostly repeat them.
  bool Stop() const { return failures_ >= 5; }

  // Reads, writes and reads again, the library beside the model.
  void CheckDocument(const std::u16string& text, const std::string& origin) {
    origin_ = &origin;
    text_ = &text;
    second_ = nullptr;
    const RefNode model = xmlreference::Parse(text);
    const std::string answer = model.Children.empty() ? "false" : "true";
    Tally(model);

    TXMLFile file;
    if (!Same("LoadFromText's answer", answer, file.LoadFromText(text) ? "true" : "false")) return;
    if (!SameTree("the tree read", model, file.Document)) return;
    if (!Same("LoadFromText's answer on reloading", answer, file.LoadFromText(text) ? "true" : "false")) return;
    if (!SameTree("the tree reloaded", model, file.Document)) return;
    reused_.LoadFromText(text);
    if (!SameTree("the tree read into the document of the text before", model, reused_.Document)) return;

    const std::u16string written = xmlreference::WriteDocument(model);
    if (!SameText("SaveToText", written, file.SaveToText())) return;
    for (const std::size_t limit : {std::size_t{0}, written.size() / 2, written.size() - 1, written.size(), written.size() + 1}) {
      if (!SameText("SaveToText(" + std::to_string(limit) + ")", xmlreference::WithinLimit(written, limit), file.SaveToText(limit)))
        return;
    }
    if (!CheckNodesBelowTheTop(model, file.Document)) return;

    // Writing changed nothing in the tree; a second read appends to it.
    RefNode appended = model;
    xmlreference::ParseInto(text, appended);
    TXMLNode::Parse(text, file.Document);
    SameTree("the tree after writing and reading the text again into it", appended, file.Document);
  }

  // Merges second into the list that first gave.
  void CheckAttributeMerge(const std::u16string& first, const std::u16string& second, const std::string& origin) {
    origin_ = &origin;
    text_ = &first;
    second_ = &second;
    std::vector<RefAttribute> model, alone;
    xmlreference::ParseAttributes(model, first);
    xmlreference::ParseAttributes(alone, second);
    const std::size_t apart = model.size() + alone.size();
    xmlreference::ParseAttributes(model, second);
    seen_.Merged += model.size() < apart;

    TXMLAttributeList list(first);
    list.Parse(second);
    const std::vector<RefAttribute> merged = FromLibrary(list);
    if (merged != model && !Same("the attribute list", AttributesPicture(model), AttributesPicture(merged))) return;
    SameText("the attribute text", xmlreference::WriteAttributes(model), list.ToText());
  }

  // How often the texts checked so far gave each sort of tree, so that a test can make sure
  // that its texts reach the reader's corners.
  struct Variety {
    int Nodes = 0;        // a node at all
    int RootValue = 0;    // text between top-level nodes, kept in the document's value
    int Special = 0;      // a node of Kind "?" or "!"
    int Deep = 0;         // 30 levels or more
    int Nameless = 0;     // an attribute without name
    int QuotedText = 0;   // an element text in quotes
    int BelowTheTop = 0;  // a node with a parent written on its own
    int Merged = 0;       // attribute texts: a name of the second was in the list already
  };
  const Variety& Seen() const { return seen_; }

  // Each sort of tree turned up at least that often.
  void ExpectEverySort(int atLeast, bool deep) const {
    EXPECT_GE(seen_.Nodes, atLeast);
    EXPECT_GE(seen_.RootValue, atLeast);
    EXPECT_GE(seen_.Special, atLeast);
    EXPECT_GE(seen_.Nameless, atLeast);
    EXPECT_GE(seen_.QuotedText, atLeast);
    EXPECT_GE(seen_.BelowTheTop, atLeast);
    if (deep) {
      EXPECT_GE(seen_.Deep, atLeast);
    }
  }

private:
  // ToText, whole and with limits, of nodes with a parent: the first child of the first
  // top-level node, and the last node of the chain of first children below it.
  bool CheckNodesBelowTheTop(const RefNode& model, TXMLNode& document) {
    if (model.Children.empty() || model.Children.front().Children.empty()) return true;
    const RefNode* modelNode = &model.Children.front().Children.front();
    TXMLNode* node = document.Children.Get(0)->Children.Get(0);
    for (int depth = 1;; ++depth) {
      const bool last = modelNode->Children.empty();
      if (depth == 1 || last) {
        ++seen_.BelowTheTop;
        const std::u16string written = xmlreference::WriteNode(*modelNode);
        const std::string where = "ToText of the node at depth " + std::to_string(depth);
        if (!SameText(where, written, node->ToText())) return false;
        for (const std::size_t limit : {written.size() - 1, written.size()}) {
          if (!SameText(where + " (" + std::to_string(limit) + ")", xmlreference::WithinLimit(written, limit), node->ToText(limit)))
            return false;
        }
      }
      if (last) return true;
      modelNode = &modelNode->Children.front();
      node = node->Children.Get(0);
    }
  }

  void Tally(const RefNode& document) {
    bool special = false, nameless = false, quoted = false;
    std::size_t deepest = 0;
    std::vector<std::pair<const RefNode*, std::size_t>> stack{{&document, 0}};
    while (!stack.empty()) {
      const auto [node, depth] = stack.back();
      stack.pop_back();
      deepest = std::max(deepest, depth);
      special = special || !node->Kind.empty();
      quoted = quoted || (node != &document && node->Value.Quoted);
      for (const RefAttribute& a : node->Attributes) nameless = nameless || a.Name.empty();
      for (const RefNode& child : node->Children) stack.push_back({&child, depth + 1});
    }
    seen_.Nodes += !document.Children.empty();
    seen_.RootValue += !document.Value.Text.empty() || document.Value.Quoted;
    seen_.Special += special;
    seen_.Deep += deepest >= 30;
    seen_.Nameless += nameless;
    seen_.QuotedText += quoted;
  }

  bool Same(const std::string& what, const std::string& model, const std::string& library) {
    if (model == library) return true;
    ++failures_;
    ADD_FAILURE() << *origin_ << ": " << what << " differs from the model\n"
                  << (second_ ? "first text: u\"" : "text: u\"") << Escaped(*text_) << "\"\n"
                  << (second_ ? "second text: u\"" + Escaped(*second_) + "\"\n" : "")
                  << "model:\n" << model << "\nlibrary:\n" << library << "\n" << FirstDifference(model, library);
    return false;
  }

  // Trees and texts are pictured only when they differ.
  bool SameTree(const std::string& what, const RefNode& model, TXMLNode& library) {
    const RefNode read = FromLibrary(library);
    return read == model || Same(what, Picture(model), Picture(read));
  }

  bool SameText(const std::string& what, const std::optional<std::u16string>& model,
                const std::optional<std::u16string>& library) {
    return model == library || Same(what, TextPicture(model), TextPicture(library));
  }

  int failures_ = 0;
  Variety seen_;
  const std::string* origin_ = nullptr;
  const std::u16string* text_ = nullptr;
  const std::u16string* second_ = nullptr;  // the text merged second, for attribute texts
  TXMLFile reused_;                         // reads every text in turn, holding the tree of the one before
};

TEST_F(XmlDifferential, TextsDrawnFromTheSyntax) {
  Dice dice(20240611);
  for (int i = 0; i < 4000 && !Stop(); ++i) CheckDocument(SyntaxText(dice, 160), "syntax text " + std::to_string(i));
  ExpectEverySort(100, false);
}

TEST_F(XmlDifferential, DocumentsBuiltFromPieces) {
  Dice dice(7771);
  for (int i = 0; i < 1000 && !Stop(); ++i) CheckDocument(BuiltDocument(dice), "built document " + std::to_string(i));
  ExpectEverySort(100, true);
}

TEST_F(XmlDifferential, FuzzSeedsAndEditsOfThem) {
  const auto seeds = XmlSeeds();
  ASSERT_GE(seeds.size(), 4u) << "the XML seeds in " << KORVEL_FUZZ_SEEDS_DIR;
  Dice dice(99);
  for (const auto& [name, text] : seeds) {
    CheckDocument(text, name);
    for (int i = 0; i < 250 && !Stop(); ++i) CheckDocument(Mutated(text, dice), name + " edit " + std::to_string(i));
  }
  ExpectEverySort(50, false);
}

TEST_F(XmlDifferential, AttributeTextsMergedIntoAList) {
  Dice dice(4242);
  for (int i = 0; i < 3000 && !Stop(); ++i) {
    const std::u16string first = dice.OneIn(8) ? ManyPairs(dice) : AttributeText(dice);
    const std::u16string second = dice.OneIn(8) ? SyntaxText(dice, 40) : dice.OneIn(8) ? ManyPairs(dice) : AttributeText(dice);
    CheckAttributeMerge(first, second, "attribute texts " + std::to_string(i));
  }
  EXPECT_GE(Seen().Merged, 300) << "the texts hardly ever repeat a name";
}

}  // namespace
