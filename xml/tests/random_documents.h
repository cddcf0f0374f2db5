// Seeded generators of document texts for randomised tests of reading and writing:
//  - SyntaxSoup: short runs of tags, pieces of tags and syntax characters, often malformed;
//  - MixedDocument: well-formed nesting of elements, special nodes and text, with a share of
//    the shapes that change when written out and read again (names with white space or markup,
//    repeated names, quotes, line breaks, nameless attributes, text beside top-level nodes);
//  - PackageFile: package descriptions as they are written by hand, without placeholders, and
//    with one of the slips such files hold when asked for.
// Each takes the generator by reference, so one seed gives one sequence of documents.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace xmltest {

class RandomDocuments {
public:
  explicit RandomDocuments(std::uint32_t seed) : rng_(seed) {}

  std::mt19937& Rng() { return rng_; }
  bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  std::size_t Below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
  template <typename T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(N)];
  }

  // Pieces of tags and single syntax characters in random order; each document takes its own
  // share of single characters, from none to all.
  std::u16string SyntaxSoup() {
    static const std::u16string_view tags[] = {
        u"<a>", u"</a>", u"<b/>", u"<a x=\"1\">", u"<c y='2' z=3/>", u"<!-- c -->", u"<?p q=\"r\"?>", u"t",
        u" ",   u"\r\n", u"\t",  u"<B>",         u"</B>",           u"<x a=\"&amp;\"/>", u"<!DOCTYPE d>",   u"\"q\"",
    };
    static const std::u16string_view syntax[] = {
        u"<",  u">",   u"/",    u"?",    u"!",     u"=",     u"\"",   u"'",     u" ",  u"\t",     u"\r",  u"\n",
        u"a",  u"B",   u"\u00e4", u"-",  u"<a",    u"</",    u"<!--", u"-->",   u"/>", u"=\"v\"", u"='w'", u" c=1",
        u" y=\"1\"", u" Y=\"2\"", u" Y =\"2\"", u"\"q\"",
    };
    const double rough = std::uniform_real_distribution<double>(0, 1)(rng_);
    std::u16string text;
    const std::size_t count = Below(40);
    for (std::size_t i = 0; i < count; ++i) text += Chance(rough) ? Pick(syntax) : Pick(tags);
    return text;
  }

  // hazard: the rough chance of each place taking a shape that may change.
  std::u16string MixedDocument(double hazard) {
    hazard_ = hazard;
    std::u16string text;
    if (Chance(0.3)) {
      text += u"<?xml version=\"1.0\"" + std::u16string(Chance(hazard_) ? u" encoding='x' " : u"") + u"?>";
      text += Break();
    }
    const std::size_t tops = 1 + Below(Chance(hazard_) ? 3 : 1);
    for (std::size_t i = 0; i < tops; ++i) {
      if (i > 0 && Chance(hazard_)) text += u"stray";  // text beside top-level nodes
      Element(text, 0);
    }
    return text;
  }

  // A package description; with a slip, one thing in it is written as people sometimes write it
  // and the writer does not carry over.
  std::u16string PackageFile(bool slip) {
    const std::u16string_view lineEnd = Chance(0.7) ? u"\r\n" : u"\n";
    const std::u16string_view indent = Chance(0.7) ? u"\t" : u"  ";
    const auto line = [&](std::u16string& out, int depth, const std::u16string& content) {
      for (int i = 0; i < depth; ++i) out += indent;
      out += content;
      out += lineEnd;
    };
    const std::size_t slipKind = slip ? Below(7) : 99;
    std::u16string out;
    if (Chance(0.5)) line(out, 0, u"<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    if (Chance(0.3)) line(out, 0, u"<!-- Paket f\u00fcr die Werkstatt, gepflegt von der IT -->");
    if (slipKind == 0) line(out, 0, u"<!-- alter Name: \"Werkzeug\" -->");
    if (slipKind == 1) line(out, 0, u"<!-- checked=0 zum Abw\u00e4hlen -->");

    static const char16_t* const ids[] = {u"runtime", u"tools", u"viewer", u"office2010", u"vc_redist_x64"};
    static const char16_t* const names[] = {u"Laufzeit", u"Beispielwerkzeuge", u"B\u00fcro 2010", u"Visual C++ 2015-2022"};
    static const char16_t* const groups[] = {u"Updates", u"Werkzeuge", u"Laufzeitbibliotheken", u"B\u00fcro"};
    static const char16_t* const descs[] = {u"Verlangt nach der Installation einen Neustart (Exitcode 3010).",
                                            u"Nur auf 64-Bit-Windows.", u"", u"Werkzeuge & Hilfen <intern>"};
    std::vector<std::u16string> attributes{Attribute(u"id", Pick(ids)), Attribute(u"name", Pick(names)),
                                           Attribute(u"group", Pick(groups)),
                                           Attribute(u"priority", std::u16string(1, char16_t(u'1' + Below(9))))};
    if (slipKind == 2) attributes.push_back(u"desc=\"Erste Zeile" + std::u16string(lineEnd) + u"zweite Zeile\"");
    else if (slipKind == 3) attributes.push_back(u"desc=\"Paul's Werkzeug\"");
    else if (Chance(0.7)) attributes.push_back(Attribute(u"desc", Pick(descs)));
    if (Chance(0.3)) attributes.push_back(Attribute(u"prereq", Pick(ids)));
    if (Chance(0.3)) attributes.push_back(Chance(0.5) ? u"checked=0" : Attribute(u"checked", u"1"));
    if (slipKind == 4) attributes.push_back(u"Name=\"Doppelt\"");
    std::shuffle(attributes.begin(), attributes.end(), rng_);
    std::u16string head = u"<package";
    for (const std::u16string& attribute : attributes) head += u" " + attribute;
    if (slipKind == 5) head += u" timeout = \"60\"";
    line(out, 0, head + u">");

    static const char16_t* const conditions[] = {u">=", u"<", u"==", u">", u"<="};
    static const char16_t* const files[] = {u"C:\\Windows\\system32\\kernel32.dll", u"C:\\Programme\\Beispiel\\a.txt"};
    const auto check = [&](int depth) {
      if (Chance(0.5)) {
        line(out, depth, u"<check type=\"os\" condition=\"" + std::u16string(Pick(conditions)) + u"\" value=\"6.1\"/>");
      } else {
        line(out, depth, u"<check type=\"file\" condition=\"" + std::u16string(Chance(0.5) ? u"exist" : u"notexist") +
                             u"\" path=\"" + Pick(files) + u"\"/>");
      }
    };
    for (std::size_t i = Below(3); i > 0; --i) check(1);
    if (Chance(0.3)) line(out, 1, u"<variable name=\"setup\" value=\"setup.exe\"/>");
    if (Chance(0.2)) line(out, 1, u"<note>Nur f\u00fcr die Werkstatt</note>");
    if (slipKind == 6) line(out, 1, u"<note>Zeile eins" + std::u16string(lineEnd) + u"Zeile zwei</note>");
    if (Chance(0.05)) {
      line(out, 1, u"<install/>");
    } else {
      line(out, 1, u"<install>");
      static const char16_t* const paths[] = {u"setup.exe", u"x64\\setup.exe", u"C:\\Tools\\t.exe", u"update.msi"};
      static const char16_t* const params[] = {u"/q /norestart", u"/exit 3010", u"", u"/S"};
      static const char16_t* const arches[] = {u"x64", u"x86", u"*"};
      for (std::size_t i = 1 + Below(3); i > 0; --i) {
        std::u16string cmd = u"<cmd path=\"" + std::u16string(Pick(paths)) + u"\" param=\"" + Pick(params) + u"\"";
        if (Chance(0.3)) cmd += u" arch=\"" + std::u16string(Pick(arches)) + u"\"";
        if (Chance(0.3)) cmd += u" name='Teil " + std::u16string(1, char16_t(u'1' + Below(9))) + u"'";
        if (Chance(0.2)) cmd += u" sha256=\"00ff\"";
        if (Chance(0.3)) {
          line(out, 2, cmd + u">");
          check(3);
          line(out, 2, u"</cmd>");
        } else {
          line(out, 2, cmd + u"/>");
        }
      }
      line(out, 1, u"</install>");
    }
    line(out, 0, u"</package>");
    return out;
  }

private:
  std::u16string Attribute(std::u16string_view name, std::u16string_view value) {
    // Apostrophes do not hide a ">" from the reader: such values stay in double quotes.
    const char16_t quote = value.find(u'>') == std::u16string_view::npos && Chance(0.1) ? u'\'' : u'"';
    return std::u16string(name) + u"=" + quote + std::u16string(value) + quote;
  }

  static std::u16string Number(std::size_t n) {
    std::u16string out;
    for (char c : std::to_string(n)) out += static_cast<char16_t>(c);
    return out;
  }

  std::u16string_view Break() {
    static const std::u16string_view breaks[] = {u"", u"\r\n", u"\n", u"\r\n\t", u" "};
    return Pick(breaks);
  }

  std::u16string Name() {
    static const char16_t* const plain[] = {u"a", u"b", u"Item", u"x1", u"\u00e4\u00f6", u"n-s:q", u"cmd"};
    static const char16_t* const rough[] = {u"a\tb", u"a/", u"?a", u"!b", u"a=b", u"a\"b", u"a'b", u"a>b", u"a<b"};
    return Chance(hazard_ / 4) ? Pick(rough) : Pick(plain);
  }

  std::u16string Value() {
    static const char16_t* const plain[] = {u"", u"1", u"v", u"a b", u" padded ", u"x=y", u"<tag>", u"\u00e4", u"%x%"};
    static const char16_t* const rough[] = {u"it's", u"a\nb", u"a\r\nb", u"q\"", u"'"};
    return Chance(hazard_ / 4) ? Pick(rough) : Pick(plain);
  }

  std::u16string Attributes() {
    std::u16string out;
    if (Chance(hazard_ / 4)) return u" some words";  // no "=": one attribute without name
    if (Chance(0.05)) {
      // A long list of distinct names, sometimes with one of them again in another case and with a
      // space before its "=", which the first reading keeps apart.
      const std::size_t count = 17 + Below(8);
      for (std::size_t i = 0; i < count; ++i) out += u" k" + Number(i) + u"=\"v\"";
      if (Chance(0.5)) out += u" K" + Number(Below(count)) + u" =\"w\"";
      return out;
    }
    const std::size_t count = Below(4);
    std::vector<std::u16string> used;
    for (std::size_t i = 0; i < count; ++i) {
      std::u16string name = Name();
      if (!used.empty() && Chance(hazard_ / 3)) name = used[Below(used.size())] + (Chance(0.5) ? u"" : u" ");
      used.push_back(name);
      const std::u16string value = Value();
      const char16_t quote = Chance(0.3) ? u'\'' : u'"';
      out += u" " + name + u"=";
      if (Chance(0.1) && value.size() == 1) out += value;  // unquoted, one code unit
      else out += quote + value + quote;
    }
    return out;
  }

  std::u16string Text() {
    static const char16_t* const plain[] = {u"t", u"some text", u"a > b", u"\"q\"", u"'single'", u"it's", u"&amp;"};
    static const char16_t* const rough[] = {u"line\none", u"two\r\nlines", u"\"open", u"x\ry"};
    return Chance(hazard_ / 4) ? Pick(rough) : Pick(plain);
  }

  void Special(std::u16string& out) {
    if (Chance(0.5)) {
      static const char16_t* const comments[] = {u" note ", u" a -> b ", u"", u" x=1 ", u" say \"a>b\" ", u"---"};
      out += u"<!--" + std::u16string(Chance(hazard_) ? Pick(comments) : u" note ") + u"-->";
    } else {
      out += u"<?" + Name() + Attributes() + u"?>";
    }
  }

  // Nesting is bounded (depth below 6), so the generator may call itself.
  void Element(std::u16string& out, int depth) {
    const std::u16string name = Name();
    out += u"<" + name + Attributes();
    const std::size_t children = depth < 5 ? Below(4) : 0;
    const bool text = Chance(0.4);
    if (children == 0 && !text) {
      out += u"/>";
      out += Break();
      return;
    }
    out += u">";
    out += Break();
    for (std::size_t i = 0; i < children; ++i) {
      if (Chance(0.15)) Special(out);
      else Element(out, depth + 1);
      if (Chance(hazard_ / 4)) out += u"between";  // text between children: the last piece wins
      out += Break();
    }
    if (text) out += Text();
    out += u"</" + name + u">";
  }

  std::mt19937 rng_;
  double hazard_ = 0;
};

}  // namespace xmltest
