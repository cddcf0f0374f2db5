/*
 * Tests write package and translation files into the fake machine, lint them, and compare the
 * findings after reducing them to short strings. The helpers below do each step. The expected
 * places are read off test text in which "§" marks each spot a finding should name. The
 * "line:column" form built here matches the one Unmark produces, so the two lists compare
 * directly.
 */
#include "planner/lint/tests/lint_fixture.h"

std::u16string LintTest::AddPackage(const std::u16string& folder, const std::string& utf8) {
  const std::u16string path = kApp + folder + u"\\package.xml";
  // The three bytes are the UTF-8 byte-order mark. Text written through this helper never counts
  // as UTF-8 without a mark, so tests that need unmarked bytes call machine.AddFile directly.
  machine.AddFile(path, "\xEF\xBB\xBF" + utf8);
  machine.AddFile(kApp + folder + u"\\setup.exe", kSetupBytes);
  return path;
}

std::u16string LintTest::AddTranslation(const std::u16string& name, const std::string& utf8) {
  const std::u16string path = kApp + u"translation\\" + name;
  machine.AddFile(path, "\xEF\xBB\xBF" + utf8);
  return path;
}

std::vector<std::string> PlacesOf(const std::vector<LintFinding>& findings, const std::string& code) {
  std::vector<std::string> out;
  for (const LintFinding& f : findings) {
    if (f.Code == code) out.push_back(std::to_string(f.Line) + ":" + std::to_string(f.Column));
  }
  return out;
}

std::vector<std::string> Outline(const std::vector<LintFinding>& findings, const std::vector<std::u16string>& files) {
  std::vector<std::string> out;
  for (const LintFinding& f : findings) {
    std::string file = "tree";
    for (std::size_t i = 0; i < files.size(); ++i) {
      // Paths are matched exactly, and the first match gives the index. A finding whose File is in
      // no entry, such as a tree-wide one, is shown as "tree".
      if (files[i] == f.File) {
        file = std::to_string(i);
        break;
      }
    }
    out.push_back(f.Code + " " + file + " " + std::to_string(f.Line) + ":" + std::to_string(f.Column));
  }
  return out;
}

std::string Listing(const std::vector<LintFinding>& findings) {
  std::string out;
  for (const LintFinding& f : findings) {
    out += f.Code + " " + ToUtf8(f.File) + " " + std::to_string(f.Line) + ":" + std::to_string(f.Column) + " " +
           f.Message + "\n";
  }
  return out;
}

Marked Unmark(const std::string& marked) {
  static const std::string kMark = "\xC2\xA7";  // §
  Marked out;
  int line = 1, column = 1;
  for (std::size_t i = 0; i < marked.size();) {
    // Near the end of the text fewer than two bytes remain, so the comparison fails and the byte
    // is copied as text.
    if (marked.compare(i, kMark.size(), kMark) == 0) {
      // A mark takes no column of its own: it names the place of the character that follows it.
      out.Places.push_back(std::to_string(line) + ":" + std::to_string(column));
      i += kMark.size();
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(marked[i]);
    out.Text += marked[i++];
    if (c == '\n') {
      ++line;
      column = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++column;  // a character starts here; continuation bytes add nothing
    }
  }
  return out;
}
