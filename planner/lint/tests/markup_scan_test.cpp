// The scanner must place exactly the nodes and attributes Korvel's reader makes.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "planner/lint/located_document.h"
#include "planner/lint/markup_scan.h"
#include "sysinfo/errors.h"
#include "sysinfo/fake/fake_platform.h"

namespace {

// "name@offset^parent" per node and "name@offset=raw@offset" per pair, one per line.
std::string Outline(std::u16string_view text) {
  const ScannedMarkup scan = ScanMarkup(text);
  std::string out;
  for (const ScannedNode& node : scan.Nodes) {
    out += std::string(node.Kind ? std::string(1, static_cast<char>(node.Kind)) : "") +
           ToUtf8(std::u16string(node.Name)) + "@" + std::to_string(node.TagOffset) + "^" +
           std::to_string(node.Parent) + "\n";
    for (std::size_t k = 0; k < node.PairCount; ++k) {
      const ScannedPair& pair = scan.Pairs[node.FirstPair + k];
      out += " " + ToUtf8(std::u16string(pair.Name)) + "@" + std::to_string(pair.NameOffset) + "=" +
             ToUtf8(std::u16string(pair.Raw)) + "@" + std::to_string(pair.RawOffset);
      if (!pair.CutOff.empty()) out += "+" + ToUtf8(std::u16string(pair.CutOff));
      if (pair.NoEquals) out += " (no =)";
      out += "\n";
    }
  }
  return out;
}

TEST(ScanMarkup, PlacesNodesAndPairsAsTheReaderReadsThem) {
  struct Row {
    std::u16string text;
    std::string outline;
  };
  const Row rows[] = {
      {u"", ""},
      {u"no tags", ""},
      {u"<", ""},
      {u"<a", ""},                      // no ">": dropped
      {u"<a x=\">\"", ""},
      {u"<a/>", "a@0^-1\n"},
      {u"<a x=\"1\" y='2'/>", "a@0^-1\n x@3=\"1\"@5\n y@9='2'@11\n"},
      {u"<a x=10 y=\"2\">", "a@0^-1\n x@3=1@5+0\n 0 y@6=\"2\"@10\n"},  // the rest starts the next name
      {u"<a x= \"1\">", "a@0^-1\n x@3= @5+\"1\"\n"},
      {u"<a  x==\"1\">", "a@0^-1\n x@4=\"1\"@7\n"},
      {u"<a text>", "a@0^-1\n @3=text@3 (no =)\n"},
      {u"<a x=\"1' y=\"2\"\">", "a@0^-1\n x@3=\"1'@5\n y@9=\"2\"@11\n"},  // a quote of either kind ends a value
      {u"<a x=\"1>", ""},                             // the '"' hides the ">": the tag never ends
      {u"<?xml version=\"1.0\"?><p><c/></p>", "?xml@0^-1\n version@6=\"1.0\"@14\np@21^-1\nc@24^1\n"},
      {u"<!-- c --><p/>", "!--@0^-1\n @5=c --@5 (no =)\np@10^-1\n"},
      {u"<p>\n<a>\n<b/></x></y><c/>", "p@0^-1\na@4^0\nb@8^1\nc@20^-1\n"},
      {u"</z><p/><>< /><?>", "p@4^-1\n@10^-1\n"},
      {u"<p\tx=\"1\" y=\"2\">", "p\tx=\"1\"@0^-1\n y@9=\"2\"@11\n"},
      {u"<p x=\"1\" X=\"2\" \nx=\"3\">", "p@0^-1\n x@3=\"1\"@5\n X@9=\"2\"@11\n \nx@15=\"3\"@18\n"},
  };
  for (const Row& row : rows) EXPECT_EQ(Outline(row.text), row.outline) << "text \"" << ToUtf8(row.text) << "\"";
}

// Random texts from the characters that steer the reader: every node the reader makes must have
// its scanned place, and every attribute its pairs, whose last value is the one the reader kept.
TEST(ScanMarkup, AgreesWithTheReaderOnRandomTexts) {
  FakePlatform machine;
  ScopedPlatform use(machine);
  const std::u16string alphabet = u"<<>>//?!\"\"''== \t\naAbB-";
  std::mt19937 random(20240611);
  for (int round = 0; round < 20000; ++round) {
    std::u16string text;
    const std::size_t length = random() % 48;
    for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    LocatedDocument document(text);
    std::vector<TXMLNode*> nodes;
    std::vector<TXMLNode*> pending{&document.Document()};
    while (!pending.empty()) {
      TXMLNode* node = pending.back();
      pending.pop_back();
      for (int i = 0; i < node->ChildCount(); ++i) {
        nodes.push_back(node->Children.Get(i));
        pending.push_back(node->Children.Get(i));
      }
    }
    for (TXMLNode* node : nodes) {
      const ScannedNode* scanned = document.Scanned(node);
      ASSERT_NE(scanned, nullptr) << "text \"" << ToUtf8(text) << "\"";
      EXPECT_EQ(text.substr(scanned->NameOffset, node->Name.size()), std::u16string(node->Name)) << ToUtf8(text);
      for (int k = 0; k < node->Attributes.Count(); ++k) {
        const AttributeSite site = document.Attribute(node, k);
        ASSERT_NE(site.Last, nullptr) << "text \"" << ToUtf8(text) << "\" attribute " << k;
        TXMLValue kept;
        std::u16string_view raw = site.Last->Raw;
        // The reader trims the value of a new attribute, not one that replaces an earlier value.
        while (site.First == site.Last && !raw.empty() && raw.front() <= u' ') raw.remove_prefix(1);
        while (site.First == site.Last && !raw.empty() && raw.back() <= u' ') raw.remove_suffix(1);
        kept.SetText(raw);
        EXPECT_EQ(std::u16string(kept.Text), std::u16string(node->Attributes.Get(k)->Value.Text))
            << "text \"" << ToUtf8(text) << "\" attribute " << k;
        EXPECT_EQ(text.substr(site.Last->RawOffset, site.Last->Raw.size()), std::u16string(site.Last->Raw));
      }
    }
  }
}

}  // namespace
