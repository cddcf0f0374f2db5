// A package file's document with and without the round trip through the written text: the loader
// skips it where it changes nothing, so both ways must give the same document and reasons, and
// the same rows and trace when whole files are loaded.
#include "installer/startup/package_document.h"

#include <cstdio>
#include <optional>
#include <string>

#include "installer/startup/not_offered.h"
#include "installer/startup/package_loader.h"
#include "installer/startup/tests/loader_fixture.h"
#include "xml/XMLLibLite.h"
#include "xml/round_trip.h"
#include "xml/tests/random_documents.h"
#include "xml/tests/tree_dump.h"

namespace {

using PackageDocumentTest = LoaderTest;

// The package directory passed to each read, with its trailing backslash.
const std::u16string kDirectory = u"C:\\Setup\\p\\";

// Builds depth opening tags and then as many closing ones: Nested(2) is "<x><x></x></x>". Large
// depths make a document too deep to write out.
std::u16string Nested(int depth) {
  std::u16string text;
  for (int i = 0; i < depth; ++i) text += u"<x>";
  for (int i = 0; i < depth; ++i) text += u"</x>";
  return text;
}

// One read's outcome: Why holds the reason text when ReadPackageDocument returns one, and Picture
// holds a full dump of the tree. The defaulted == compares both fields, so a test sees a
// difference in either.
struct Reading {
  std::optional<std::u16string> Why;
  std::u16string Picture;
  bool operator==(const Reading&) const = default;
};

Reading Read(const std::u16string& source, PackageRoundTrip roundTrip) {
  TXMLFile document;
  Reading reading;
  if (const auto why = ReadPackageDocument(source, kDirectory, document, roundTrip)) reading.Why = std::u16string(*why);
  // The picture is taken even when a reason was returned, so whatever document is left also has to
  // match.
  reading.Picture = xmltest::FullPicture(document.Document);
  return reading;
}

// Whether the loader would take the document as first read.
bool Skips(const std::u16string& source) {
  TXMLFile document;
  document.LoadFromText(source);
  // Both conditions must hold: a '%' anywhere rules the skip out, because placeholders must be
  // replaced, and the tree must read back as itself within the limit for this source length.
  return source.find(u'%') == std::u16string::npos && RereadsAsItself(document.Document, PackageTextLimit(source.size()));
}

// The rows cover edge cases for both ways: empty and blank text, a lone declaration, names that
// collide only after trimming and case folding, a line break inside a nested value, text beside
// the root, and depths of 1000 and 100000.
TEST_F(PackageDocumentTest, EitherWayGivesTheSameDocumentAndReason) {
  const struct {
    const char* label;
    std::u16string source;
  } rows[] = {
      {"empty", u""},
      {"white space", u" \r\n\t"},
      {"a declaration only", u"<?xml version=\"1.0\"?>"},
      {"a plain package", u"<package id=\"p\"><install><cmd path=\"s.exe\"/></install></package>"},
      {"a variable without placeholder", u"<package><variable name=\"v\" value=\"x\"/><install/></package>"},
      {"placeholders", u"<package><variable name=\"v\" value=\"%arch%\"/><cmd path=\"%v%\\%package%\\a\"/></package>"},
      {"names repeated once trimmed", u"<package NAME=\"x\" name =\"y\"/>"},
      {"a line break in a nested value", u"<package><install><cmd name=\"a\nb\"/></install></package>"},
      {"text beside the package", u"<package/>text<other/>"},
      {"a thousand levels", u"<package>" + Nested(1000) + u"</package>"},
      {"too deep to write out", u"<package>" + Nested(100000) + u"</package>"},
  };
  for (const auto& row : rows) {
    // WhenItCanChange may skip the round trip, while Always takes it every time; both the reason
    // and the tree must agree.
    EXPECT_EQ(Read(row.source, PackageRoundTrip::WhenItCanChange), Read(row.source, PackageRoundTrip::Always))
        << row.label;
  }
}

TEST_F(PackageDocumentTest, EitherWayGivesTheSameForRandomFiles) {
  // The fixed seed makes every run draw the same 3000 files.
  xmltest::RandomDocuments random(4711);
  int skipped = 0, count = 0;
  for (int i = 0; i < 3000; ++i, ++count) {
    std::u16string source;
    // By i % 4, one file in four is syntax soup, one is a mixed document, and two are package
    // files.
    switch (i % 4) {
      case 0: source = random.SyntaxSoup(); break;
      case 1: source = random.MixedDocument(0.3); break;
      default: source = random.PackageFile(random.Chance(0.3)); break;
    }
    // Some with a placeholder, which the round trip must replace.
    if (random.Chance(0.2)) {
      const std::size_t at = source.find(u"setup.exe");
      // A zero-length replace inserts "%package%\\" before the first "setup.exe", which forces the
      // round trip for that file.
      if (at != std::u16string::npos) source.replace(at, 0, u"%package%\\");
    }
    // This counts the files the loader would take as first read, so it can show that the skipping
    // path was exercised.
    skipped += Skips(source);
    // ASSERT stops at the first differing file and prints its index and source, so it can be
    // reproduced from the seed.
    ASSERT_EQ(Read(source, PackageRoundTrip::WhenItCanChange), Read(source, PackageRoundTrip::Always))
        << i << ": " << xmltest::Visible(source);
  }
  std::printf("%d of %d files are taken as first read\n", skipped, count);
  // More than a third must be skipped, for example more than 1000 of 3000. Otherwise the
  // comparison would mostly test the round trip against itself.
  EXPECT_GT(skipped, count / 3) << "the comparison must cover the files the round trip is skipped for";
}

// Everything the loader put into both views.
std::u16string RowsOf(const SelectionLists& lists) {
  // Writes both views into one string, so a single comparison catches any difference in rows. Each
  // row gives its caption, group, sub-items, checked state, three integrity fields and its
  // timeout, and each view is wrapped in brackets.
  std::u16string out;
  // An absent field writes "-;" and a present one writes "=value;", so an empty value ("=;") is
  // not mistaken for a missing one.
  const auto optional = [&out](const std::optional<std::u16string>& text) { out += text ? u"=" + *text + u";" : u"-;"; };
  for (const ListModel* view : {&lists.InstallList, &lists.InstallListDetail}) {
    out += u"[";
    for (int i = 0; i < view->Count(); ++i) {
      const ListRow& row = view->Row(i);
      out += row.Caption + u"|" + FromUtf8(std::to_string(row.Group)) + u"|";
      for (const std::u16string& item : row.SubItems) out += item + u"|";
      out += row.Checked ? u"checked|" : u"unchecked|";
      optional(row.Integrity.Sha256);
      optional(row.Integrity.Signer);
      optional(row.Integrity.Thumbprint);
      out += row.TimeoutSeconds ? FromUtf8(std::to_string(*row.TimeoutSeconds)) : u"none";
      out += u"\n";
    }
    out += u"]";
  }
  return out;
}

// Turns each reason into one line and always writes the bracketed id and group, even when both are
// empty, so the two loads' traces compare text for text.
class TraceLines : public LoadTrace {
public:
  std::u16string Lines;
  void PackageLeftOut(const std::u16string& fileName, const PackageNames& package,
                      const std::u16string& reason) override {
    Lines += fileName + u" [" + package.Id + u"/" + package.Group + u"]: " + reason + u"\n";
  }
  void CommandLeftOut(const std::u16string& fileName, const PackageNames& package, int command,
                      const std::u16string& name, const std::u16string& path, const std::u16string& reason) override {
    Lines += fileName + u" [" + package.Id + u"/" + package.Group + u"] #" + FromUtf8(std::to_string(command)) + u" " +
             name + u" (" + path + u"): " + reason + u"\n";
  }
};

// A file without '%' loads as the same file with an attribute that holds one and names nothing
// the loader reads, which forces the round trip.
TEST_F(PackageDocumentTest, AFileLoadsAsTheSameFileTakenThroughTheRoundTrip) {
  // s.exe exists, so commands naming it pass the existence test; gone.exe does not exist and is
  // left out with a reason.
  machine.AddFile(u"C:\\Setup\\p\\s.exe", "x");
  // It is inserted between before and after, right after the element name. In the declaration row
  // it therefore lands inside the declaration rather than on the package.
  const std::string inert = " note=\"100%\"";
  const struct {
    const char* label;
    std::string before, after;  // the file is before + after; the inert attribute goes between
    std::u16string shown;       // a text the rows or the trace must hold
  } rows[] = {
      {"a package with every column and reason",
       "<package",
       " id=\"p\" name=\"P\" group=\"G\" priority=\"5\" desc=\"D\" prereq=\"q\" checked=0>\r\n"
       "\t<check type=\"os\" condition=\">=\" value=\"5.1\"/>\r\n"
       "\t<install>\r\n"
       "\t\t<cmd name=\"one\" path=\"s.exe\" param=\"/q\" sha256=\"00ff\" timeout=\"60\" debug=\"1\"/>\r\n"
       "\t\t<cmd name=\"two\" arch=\"IA64\" path=\"s.exe\"/>\r\n"
       "\t\t<cmd name=\"three\" path=\"gone.exe\"/>\r\n"
       "\t\t<cmd path=\"s.exe\"><check type=\"file\" condition=\"exist\" path=\"C:\\x.dll\"/></cmd>\r\n"
       "\t</install>\r\n"
       "</package>\r\n",
       u"00ff"},
      // The first node is the package: here the declaration, which has no install element.
      {"a declaration first", "<?xml version=\"1.0\"", "?>\r\n<package id=\"x\"/>", u"no install element"},
      {"a failing package check", "<package",
       " id=\"f\" group=\"G\"><check type=\"os\" condition=\"<\" value=\"5.0\"/><install><cmd path=\"s.exe\"/></install></package>", u""},
      {"no install element", "<package", " id=\"n\"/>", u""},
      {"a variable", "<package", " id=\"v\"><variable name=\"setup\" value=\"s.exe\"/><install><cmd path=\"setup.exe\"/></install></package>",
       u"C:\\Setup\\p\\setup.exe"},
      {"a description over two lines", "<package", " id=\"d\" desc=\"one\r\ntwo\"><install><cmd path=\"s.exe\"/></install></package>",
       u"one\r\ntwo"},
      {"a line break in a nested value", "<package", " id=\"l\"><install><cmd name=\"a\nb\" path=\"s.exe\"/></install></package>",
       u"a\r\n\t\tb"},  // as written out two levels deep and read again
      {"names repeated once trimmed", "<package", " id=\"r\" NAME=\"first\" name =\"second\"><install><cmd path=\"s.exe\"/></install></package>",
       u"second"},  // read once, the first name counts; read again, the two are one
      {"too deep to write out", "<package", " id=\"deep\">" + ToUtf8(Nested(100000)) + "<install><cmd path=\"s.exe\"/></install></package>",
       u""},
  };
  for (const auto& row : rows) {
    std::u16string loaded[2], traced[2];
    // Pass 0 loads the file as written, and pass 1 loads it with the inert attribute added.
    for (int through = 0; through < 2; ++through) {
      AddText(kDirectory + u"package.xml", row.before + (through ? inert : "") + row.after);
      SelectionLists fresh;
      TraceLines trace;
      // No listing is passed; the trace records every package and command left out, with its
      // reason.
      LoadPackageFile(kDirectory + u"package.xml", fresh, nullptr, &trace);
      loaded[through] = RowsOf(fresh);
      traced[through] = trace.Lines;
    }
    EXPECT_EQ(loaded[0], loaded[1]) << row.label;
    EXPECT_EQ(traced[0], traced[1]) << row.label;
    // An empty shown text is always found, so those rows check only that both passes agree.
    EXPECT_NE((loaded[0] + traced[0]).find(row.shown), std::u16string::npos)
        << row.label << ": " << ToUtf8(loaded[0] + traced[0]);
  }
}

}  // namespace
