// The whole lint: the order of its findings, the encoding and translation rules, and text that
// must neither crash nor hang it.
#include "planner/lint/tests/lint_fixture.h"

#include <random>

namespace {

// Adds nothing to LintTest. It only gives these tests their own suite name.
class LintTreeTest : public LintTest {};

TEST_F(LintTreeTest, OrdersFindingsByFileThenPlaceWithTreeFindingsLast) {
  const std::u16string first = AddPackage(u"B", "<package id=\"b\" priority=\"100\" prio=\"1\">\n"
                                                "<check type=\"os\" condition=\"==\" value=\"6.1\"/></package>");
  const std::u16string second = AddPackage(u"A", "<!-- x --><package id=\"B\" priority=\"9\"><install>\n"
                                                 "<cmd path=\"none.exe\"/></install></package>");
  const std::u16string translation = AddTranslation(u"en.xml", "<translation type=\"Translation\" lcid=\"1033\"/>");
  const std::vector<std::u16string> files{first, second, translation};
  const std::vector<LintFinding> findings = Lint({first, second}, {translation});
  // Findings follow the order in which files were passed, not their paths: folder B comes before
  // folder A. Within a file they follow line:column, translations come after packages, and the
  // tree-wide finding comes last at 0:0. KP109 at 1:23 is the opening quote of id="B", after "b"
  // was already used, ignoring case. KP116 at 1:19 is the quote of type="Translation".
  EXPECT_EQ(Outline(findings, files), (std::vector<std::string>{
                                          "KP117 0 1:1",
                                          "KP104 0 1:32",
                                          "KP110 0 2:28",
                                          "KP101 1 1:1",
                                          "KP108 1 1:12",
                                          "KP109 1 1:23",
                                          "KP120 1 2:2",
                                          "KP114 1 2:11",
                                          "KP116 2 1:19",
                                          "KP105 tree 0:0",
                                      }))
      << Listing(findings);
  // Listing prints one finding per line, so a message must never contain a line break.
  for (const LintFinding& f : findings) EXPECT_EQ(f.Message.find('\n'), std::string::npos) << f.Message;
}

TEST_F(LintTreeTest, FindsUtf8WithoutByteOrderMarkOnly) {
  struct Row {
    const char* what;
    std::string bytes;
    std::vector<std::string> places;
  };
  // A row expecting a place names the first non-ASCII character, counted in characters. In "
  // desc=\"Grüße\"" the ü is at column 11. Latin-1 bytes, overlong forms, encoded surrogates, a
  // cut sequence and values above U+10FFFF are not well-formed UTF-8, so they give no finding.
  const Row rows[] = {
      {"UTF-8 without mark", "<package id=\"a\"\n  desc=\"Gr\xC3\xBC\xC3\x9F\x65\"/>", {"2:11"}},
      {"a four-byte character", "<package desc=\"\xF0\x9F\x98\x80\"/>", {"1:16"}},
      {"UTF-8 with mark", "\xEF\xBB\xBF<package desc=\"Gr\xC3\xBC\xC3\x9F\x65\"/>", {}},
      {"ANSI (Latin-1 bytes)", "<package desc=\"Gr\xFC\xDF\x65\"/>", {}},
      {"ASCII", "<package desc=\"Gruesse\"/>", {}},
      {"UTF-16 with mark", std::string("\xFF\xFE<\0p\0/\0>\0\xFC\0", 12), {}},
      {"an overlong form", "<package desc=\"\xC0\xBC\"/>", {}},
      {"a surrogate written as UTF-8", "<package desc=\"\xED\xA0\x80\"/>", {}},
      {"a cut sequence at the end", "<package/>\xC3", {}},
      {"above U+10FFFF", "<package desc=\"\xF4\x90\x80\x80\"/>", {}},
  };
  for (const Row& row : rows) {
    // The bytes are written raw, not through AddPackage, so no byte-order mark is added except
    // where a row carries one itself.
    machine.AddFile(u"C:\\Setup\\A\\package.xml", row.bytes);
    EXPECT_EQ(PlacesOf(Lint({u"C:\\Setup\\A\\package.xml"}), "KP115"), row.places) << row.what;
  }
  machine.AddFile(u"C:\\Setup\\translation\\de.xml", "<translation type=\"translation\" lcid=\"1031\">\xC3\xBC</translation>");
  // Translations are checked as well. Here the ü follows the 44 characters of the opening tag, so
  // the finding is at 1:45.
  EXPECT_EQ(PlacesOf(Lint({}, {u"C:\\Setup\\translation\\de.xml"}), "KP115"), std::vector<std::string>{"1:45"});
}

TEST_F(LintTreeTest, FindsTranslationRootsKorvelNeverAccepts) {
  struct Row {
    const char* code;
    const char* file;  // "§" at each place a finding of code names
  };
  // A row without a "§" asserts that its code is absent from that file.
  const Row rows[] = {
      {"KP116", "<translation type=§\"Translation\" lcid=\"1031\"/>"},
      {"KP116", "<translation type=\"translation\" lcid=§\"0x407\"/>"},
      {"KP116", "<translation type=\"translation\" lcid=§\"0407\"/>"},
      {"KP116", "<translation type=\"translation\" lcid=§\"01031\"/>"},
      {"KP116", "<translation type=\"translation\" lcid=§\"de-DE\"/>"},
      {"KP116", "<translation type=\"translation\" lcid=§\"70000\"/>"},
      {"KP116", "<§translation lcid=\"1031\"/>"},
      {"KP116", "<§translation type=\"translation\"/>"},
      {"KP116", "<translation type=\"translation\" lcid=\"1031\"/>"},
      {"KP116", "<Translation TYPE=\"translation\" LCID=\"1033\"><messages/></Translation>"},
      {"KP116", "<?xml version=\"1.0\"?><translation type=\"translation\" lcid=\"1031\"/>"},
      {"KP101", "§<?xml version=\"1.0\"?><translation type=\"translation\" lcid=\"1031\"/>"},
      {"KP101", "§<!-- de --><x/><translation type=\"translation\" lcid=\"1031\"/>"},
      {"KP101", "<translation type=\"translation\" lcid=\"1031\"/><!-- de -->"},
      {"KP102", "<translation type=\"translation\" lcid=§1031><messages><item id=\"msg_all\" value=§Alles/></messages></translation>"},
      {"KP103", "<translation type=\"translation\" lcid=\"1031\"><messages><item id=\"msg_all\" value=\"§&amp;Alle\"/></messages></translation>"},
  };
  for (const Row& row : rows) {
    const Marked marked = Unmark(row.file);
    // Every row writes the same name, de.xml, and lints only that one translation.
    const std::vector<LintFinding> findings = Lint({}, {AddTranslation(u"de.xml", marked.Text)});
    EXPECT_EQ(PlacesOf(findings, row.code), marked.Places) << row.file << "\nfound:\n" << Listing(findings);
  }
}

TEST_F(LintTreeTest, SuggestsTheDecimalLanguageIdentifier) {
  const std::vector<LintFinding> findings =
      Lint({}, {AddTranslation(u"de.xml", "<translation type=\"translation\" lcid=\"0x407\"/>")});
  // "0x407" is the only fault in this root, so there is exactly one finding. Its message must
  // offer the decimal value 1031.
  ASSERT_EQ(findings.size(), 1u) << Listing(findings);
  EXPECT_NE(findings[0].Message.find("write 1031"), std::string::npos) << findings[0].Message;
}

// Files Korvel cannot read are skipped as Korvel skips them; an empty one yields nothing.
TEST_F(LintTreeTest, SkipsFilesThatAreMissingOrLockedAndNamesAnEmptyOne) {
  machine.AddFile(u"C:\\Setup\\E\\package.xml", "");
  // This file holds text that would give findings if it were read, so its silence shows that the
  // locked file was skipped.
  machine.AddFile(u"C:\\Setup\\L\\package.xml", "<!-- x --><package id=\"a\" prio=\"1\"/>");
  machine.LockForWriting(u"C:\\Setup\\L\\package.xml");
  machine.AddDirectory(u"C:\\Setup\\D\\package.xml");
  // The list covers a missing file, an empty file, a locked file, a directory, an empty path and a
  // missing translation. Only the empty file may yield a finding.
  const std::vector<LintFinding> findings =
      Lint({u"C:\\Setup\\M\\package.xml", u"C:\\Setup\\E\\package.xml", u"C:\\Setup\\L\\package.xml",
            u"C:\\Setup\\D\\package.xml", u""},
           {u"C:\\Setup\\translation\\none.xml"});
  ASSERT_EQ(findings.size(), 1u) << Listing(findings);
  EXPECT_EQ(findings[0].Code, "KP117");
  EXPECT_EQ(ToUtf8(findings[0].File), "C:\\Setup\\E\\package.xml");
}

// Text shaped to make a careless reader recurse, loop or read past the end.
TEST_F(LintTreeTest, StaysLinearAndInBoundsOnHostileText) {
  std::string deep;
  // The text nests 200000 open tags, so a reader that recursed once per level would exhaust the
  // stack.
  for (int i = 0; i < 200000; ++i) deep += "<a>";
  std::string wide = "<package ";
  // The text holds 100000 attributes, each followed by a stray "x", which makes many pairs with
  // text left after the value.
  for (int i = 0; i < 100000; ++i) wide += "a" + std::to_string(i) + "=1x ";
  wide += "/>";
  // These rows hold million-character names, entities and dotted versions. One row defines
  // variables that refer to themselves: each %w% names %v% four times and the path repeats %w%
  // eight times, so a naive expansion would grow without bound. Unclosed quotes and lone "<" cover
  // reading past the end.
  const std::string rows[] = {
      deep,
      "<package><install>" + deep + "<cmd path=\"x\"/></install></package>",
      wide,
      "<package " + std::string(1000000, 'n') + "=\"1\"/>",
      "<package prio" + std::string(1000000, 'o') + "=\"1\"/>",
      "<package desc=\"" + std::string(1000000, '&') + "\"/>",
      "<package desc=\"&#" + std::string(1000000, '1') + "\"/>",
      "<package><check type=\"os\" condition=\">=\" value=\"" + std::string(1000000, '.') + "\"/></package>",
      "<package><variable name=\"v\" value=\"%v%%v%\"/><variable name=\"w\" value=\"%v%%v%%v%%v%\"/>"
      "<install><cmd path=\"%w%%w%%w%%w%%w%%w%%w%%w%\"/></install></package>",
      "<package id=\"" + std::string(500000, '"') + "\"/>",
      std::string(300000, '<'),
      "<package x=\"",
      "<?",
      "<",
  };
  for (const std::string& text : rows) {
    const std::u16string file = AddPackage(u"H", text);
    // The same file is passed both as a package and as a translation, so both sets of rules run
    // over it. Only the absence of an exception is checked.
    EXPECT_NO_THROW(Lint({file}, {file}));
  }
}

TEST_F(LintTreeTest, NeverFailsOnRandomBytes) {
  // A fixed seed makes every run lint the same texts.
  std::mt19937 random(7);
  const std::string pieces[] = {"<", ">", "/", "?", "!", "\"", "'", "=", " ", "\t", "\n", "\r", "&lt;", "&#",
                                "package", "check", "install", "cmd", "variable", "type", "os", "file", "value",
                                "prereq", "id", "%package%\\", "%v%", "\xC3\xBC", "\xFF", "\xFE", "\xEF\xBB\xBF", std::string("\0", 1)};
  std::vector<std::u16string> files;
  for (int round = 0; round < 1500; ++round) {
    std::string bytes;
    // Each text has 0 to 39 pieces.
    const std::size_t count = random() % 40;
    for (std::size_t i = 0; i < count; ++i) bytes += pieces[random() % std::size(pieces)];
    // round % 20 picks one of twenty folders, Ra to Rt, so from round 20 on each round writes a
    // path that is already listed.
    const std::u16string file = u"C:\\Setup\\R" + std::u16string(1, static_cast<char16_t>(u'a' + round % 20)) + u"\\package.xml";
    machine.AddFile(file, bytes);
    // The list stops at the twenty distinct paths. From then on each lint covers all of them,
    // including the newest bytes.
    if (files.size() < 20) files.push_back(file);
    std::vector<LintFinding> findings;
    ASSERT_NO_THROW(findings = Lint(files, {file})) << bytes;
    for (const LintFinding& f : findings) {
      // Line and Column are zero together or not at all: a finding either has a place or is
      // tree-wide.
      EXPECT_EQ(f.Line == 0, f.Column == 0) << f.Code;
      EXPECT_EQ(f.Message.find('\n'), std::string::npos) << f.Message;
    }
  }
}

}  // namespace
