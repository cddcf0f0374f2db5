// The rules of one package file: for every code, small packages that fall into its trap at the
// marked places, and packages close to them that must not.
#include "planner/lint/tests/lint_fixture.h"

#include "planner/lint/file_rules.h"

namespace {

// One case of the table. The first rows of each code carry § marks where the trap is. The rows
// after them are near misses with no mark, and they require that the code yields no finding at all
// in that package.
struct Row {
  // Only findings with this code are compared. Other codes that the same package may raise, such
  // as KP117 for a package without install or KP120 for a cmd that names no digest, never fail the
  // row.
  const char* code;
  // The marks sit where the finding points: at the opening quote of a value (condition=§"=="),
  // inside a value at a reference ("§&lt;"), at the element name when the attribute is missing
  // (<§cmd/>), at a space after "=", or at the first node for KP101 and KP117. Exact equality
  // makes count, order and position all matter.
  const char* package;  // with "§" at every place a finding of code must name, in order
};

const Row kRows[] = {
    // KP101: nodes before the package element.
    {"KP101", "§<?xml version=\"1.0\"?>\n<package id=\"a\"><install><cmd path=\"setup.exe\"/></install></package>"},
    {"KP101", "\n  §<!-- the viewer -->\n<package id=\"a\"><install><cmd path=\"setup.exe\"/></install></package>"},
    {"KP101", "§<meta/><package id=\"a\"><install><cmd path=\"setup.exe\"/></install></package>"},
    {"KP101", "§<!DOCTYPE package>\n<Package/>"},
    {"KP101", "hello <package id=\"a\"><install><cmd path=\"setup.exe\"/></install></package>"},
    {"KP101", "</x><package id=\"a\"/><?xml version=\"1.0\"?><!-- after -->"},
    {"KP101", "<pkg id=\"a\"><install/></pkg>"},
    {"KP101", "<!-- only a comment -->"},
    // KP117: files that yield nothing.
    {"KP117", "§<package id=\"a\"><check type=\"os\" condition=\">=\" value=\"6.1\"/></package>"},
    {"KP117", "<?xml version=\"1.0\"?><package id=\"a\"><INSTALL/></package>"},
    // KP102: unquoted values and a space after "=".
    {"KP102", "<package id=\"a\" priority=§10>\n<install><cmd path=§setup.exe/></install></package>"},
    {"KP102", "<package id=§ \"a\" name=\"A\"/>"},
    {"KP102", "<package\tid=\"a\" checked=0 priority=\"10\"><install><cmd path=\"setup.exe\" debug=1/></install></package>"},
    {"KP102", "<package id=\"a\"><!-- note=later --></package>"},
    // KP103: references in values.
    {"KP103", "<package id=\"a\"><check type=\"os\" condition=\"§&lt;\" value=\"6.1\"/>\n"
              "<variable name=\"v\" value=\"x§&#60;&amp;\"/><variable name=\"w\" value='§&#x3C;'/></package>"},
    {"KP103", "<package id=\"a\" desc=\"Tom & Jerry &; &#; &#x; &1;\"/>"},
    // KP104: attributes Korvel never reads there.
    {"KP104", "<package id=\"a\" §prio=\"10\"><variable name=\"x\" §vaule=\"1\"/><install §dir=\"x\">\n"
              "<cmd path=\"setup.exe\" §parm=\"/q\"><check type=\"os\" §condtion=\">=\" value=\"6.1\"/></cmd>"
              "</install><check type=\"os\" condition=\">=\" value=\"6.1\" §descr=\"x\"/></package>"},
    {"KP104", "<package ID=\"a\" Priority=\"10\" NAME=\"A\" checked=\"1\" group=\"g\" desc=\"d\" prereq=\"\">"
              "<variable Name=\"x\" Value=\"1\"/><foo bar=\"1\"/><install><cmd path=\"setup.exe\" param=\"/q\" "
              "name=\"n\" arch=\"*\" debug=\"0\" SHA256=\"\" Signer=\"s\" thumbprint=\"t\">"
              "<check type=\"file\" condition=\"exist\" path=\"p\" arch=\"x64\" "
              "debug=\"0\" value=\"\"/></cmd><cmd path=\"setup.exe\" timeout=\"30\">"
              "<check type=\"registry\" condition=\"exist\" path=\"HKLM\\x\" name=\"v\" view=\"32\"/></cmd>"
              "<other x=\"1\"/></install></package>"},
    {"KP104", "<package id=\"a\"><install><cmd §setup.exe/></install></package>"},
    // KP110: unknown check types and conditions.
    {"KP110", "<package id=\"a\"><check type=\"os\" condition=§\"==\" value=\"6.1\"/>\n"
              "<check type=§\"files\" condition=\"exist\" path=\"x\"/><§check condition=\">=\" value=\"6.1\"/>"
              "<install><cmd path=\"setup.exe\"><check type=\"os\" condition=§\"=>\" value=\"6.1\"/>"
              "<check type=\"file\" condition=§\"exists\" path=\"x\"/><§check type=\"os\" value=\"6.1\"/>"
              "</cmd></install></package>"},
    {"KP110", "<package id=\"a\"><check type=\"OS\" condition=\">=\" value=\"6.1\"/>"
              "<check type=\"os\" condition=\"==\" value=\"*\"/><check type=\"File\" condition=\"Exist\" path=\"x\"/>"
              "<check type=\"file\" condition=\"NOTEXIST\" path=\"x\"/><check type=\"file\" condition=\"<=\" "
              "path=\"x\" value=\"1.0\"/></package>"},
    {"KP110", "<package id=\"a\"><check type=\"registry\" condition=§\"exists\" path=\"HKLM\\x\"/>"
              "<check type=\"registry\" condition=§\"md5\" path=\"HKLM\\x\"/>"
              "<check type=\"msi\" condition=§\"is\" path=\"{6A1F0C2E-3B7D-4C55-9E21-1D4B8A7C9F10}\"/>"
              "<check type=\"Registry\" condition=\"IS\" value=\"x\" path=\"HKLM\\x\" name=\"n\"/>"
              "<check type=\"registry\" condition=\"notexist\" path=\"HKLM\\x\"/>"
              "<check type=\"registry\" condition=\"<\" value=\"1\" path=\"HKLM\\x\" name=\"n\"/>"
              "<check type=\"MSI\" condition=\"exist\" path=\"{6A1F0C2E-3B7D-4C55-9E21-1D4B8A7C9F10}\"/>"
              "<check type=\"msi\" condition=\">=\" value=\"2.0\" path=\"{6A1F0C2E-3B7D-4C55-9E21-1D4B8A7C9F10}\"/>"
              "<check type=§\"regstry\" condition=\"exist\" path=\"HKLM\\x\"/></package>"},
    // KP111: md5 values.
    {"KP111", "<package id=\"a\"><check type=\"file\" condition=\"md5\" path=\"setup.exe\" value=§\"0123\"/>"
              "<check type=\"file\" condition=\"md5\" path=\"x\" value=§\"d41d8cd98f00b204e9800998ecf8427g\"/>"
              "<check type=\"file\" condition=\"md5\" path=\"x\" value=§\" d41d8cd98f00b204e9800998ecf8427e\"/></package>"},
    {"KP111", "<package id=\"a\"><check type=\"file\" condition=\"md5\" path=\"x\" value=\"D41D8CD98F00B204E9800998ECF8427E\"/>"
              "<check type=\"file\" condition=\"exist\" path=\"x\" value=\"0123\"/></package>"},
    // KP112: version values.
    {"KP112", "<package id=\"a\">\n"
              "<check type=\"os\" condition=\">=\" value=§\"6.1.x\"/>\n"
              "<check type=\"os\" condition=\">=\" value=§\"6.1.7601.17514.1\"/>\n"
              "<check type=\"os\" condition=\">=\" value=§\"6..1\"/>\n"
              "<check type=\"os\" condition=\">=\" value=§\"70000\"/>\n"
              "<check type=\"os\" condition=\">=\" value=§\"\"/>\n"
              "<check type=\"os\" condition=\">=\" value=§\" 6.1\"/>\n"
              "<check type=\"file\" condition=\"<\" path=\"x\" value=§\"*\"/>\n"
              "<check type=\"file\" condition=\"<\" path=\"x\" value=§\"$10\"/>\n"
              "<check type=\"os\" condition=\">=\" value=§\"6,1\"/>\n"
              "</package>"},
    {"KP112", "<package id=\"a\">\n"
              "<check type=\"os\" condition=\">=\" value=\"6.1\"/>\n"
              "<check type=\"os\" condition=\">=\" value=\"6.1.7601.65535\"/>\n"
              "<check type=\"os\" condition=\">=\" value=\"6.1.\"/>\n"
              "<check type=\"os\" condition=\">=\" value=\"6.1 SP1\"/>\n"
              "<check type=\"os\" condition=\">=\" value=\"*\"/>\n"
              "<check type=\"os\" condition=\">=\" value=\"06.01\"/>\n"
              "<check type=\"file\" condition=\"md5\" path=\"x\" value=\"6.1.x\"/>\n"
              "<check type=\"file\" condition=\"exist\" path=\"x\" value=\"6.1.x\"/>\n"
              "</package>"},
    {"KP112", "<package id=\"a\">\n"
              "<check type=\"registry\" condition=\">=\" value=§\"2.x\" path=\"HKLM\\x\" name=\"v\"/>\n"
              "<check type=\"msi\" condition=\"<\" value=§\"\" path=\"{6A1F0C2E-3B7D-4C55-9E21-1D4B8A7C9F10}\"/>\n"
              "<check type=\"registry\" condition=\"is\" value=\"2.x\" path=\"HKLM\\x\" name=\"v\"/>\n"
              "<check type=\"registry\" condition=\"exist\" value=\"2.x\" path=\"HKLM\\x\"/>\n"
              "<check type=\"msi\" condition=\">\" value=\"10.0.30319\" path=\"{6A1F0C2E-3B7D-4C55-9E21-1D4B8A7C9F10}\"/>\n"
              "</package>"},
    // KP113: variables Korvel ignores.
    {"KP113", "<package id=\"a\"><variable name=§\"\" value=\"x\"/><variable name=\"x\" value=§\"\"/>"
              "<§variable value=\"x\"/><§variable name=\"y\"/></package>"},
    {"KP113", "<package id=\"a\"><variable name=\"x\" value=\"1\"/><install><variable name=\"\"/></install></package>"},
    // KP114: command paths without a file.
    {"KP114", "<package id=\"a\"><variable name=\"file\" value=\"nothere.exe\"/><install>\n"
              "<cmd path=§\"setupp.exe\"/><cmd path=§\"%package%\\setupp.exe\"/>\n"
              "<cmd path=§\"%app%\\tools\\x.exe\"/><cmd path=§\"%file%\"/><§cmd/><cmd path=§\"\"/></install></package>"},
    {"KP114", "<package id=\"a\"><variable name=\"file\" value=\"setup.exe\"/><install>"
              "<cmd path=\"setup.exe\"/><cmd path=\"SETUP.EXE\"/><cmd path=\"%Package%\\setup.exe\"/>"
              "<cmd path=\"%app%\\A\\setup.exe\"/><cmd path=\"%FILE%\"/><cmd path=\"%windir%\\x.exe\"/>"
              "<cmd path=\"C:\\nowhere\\x.exe\"/><cmd path=\"%arch%\\x.exe\"/></install></package>"},
    // KP118: a sha256 that the installer file of the tree does not have.
    {"KP118", "<package id=\"a\"><variable name=\"old\" value=\"" EMPTY_SHA256 "\"/><install>\n"
              "<cmd path=\"setup.exe\" sha256=§\"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ae\"/>\n"
              "<cmd path=\"%package%\\setup.exe\" sha256=§\"" EMPTY_SHA256 "\"/>\n"
              "<cmd path=\"%app%\\A\\SETUP.EXE\" signer=\"X\" sha256=§\"00000000000000000000000000000000"
              "00000000000000000000000000000000\"/>\n"
              "<cmd path=\"setup.exe\" sha256=§\"%old%\"/></install></package>"},
    {"KP118", "<package id=\"a\"><variable name=\"digest\" value=\"" ABC_SHA256 "\"/><install>"
              "<cmd path=\"setup.exe\" sha256=\"" ABC_SHA256 "\"/>"
              "<cmd path=\"setup.exe\" SHA256=\"BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD\"/>"
              "<cmd path=\"%app%\\A\\setup.exe\" sha256=\"%digest%\"/>"
              "<cmd path=\"other.exe\" sha256=\"" EMPTY_SHA256 "\"/>"
              "<cmd path=\"%windir%\\setup.exe\" sha256=\"" EMPTY_SHA256 "\"/>"
              "<cmd path=\"C:\\Setup\\A\\setup.exe\" sha256=\"" EMPTY_SHA256 "\"/>"
              "<cmd path=\"setup.exe\" sha256=\"ba78\"/><cmd path=\"setup.exe\" signer=\"X\"/></install></package>"},
    // KP119: digests of the wrong form.
    {"KP119", "<package id=\"a\"><install>\n"
              "<cmd path=\"setup.exe\" sha256=§\"ba78\"/><cmd path=\"setup.exe\" sha256=§\"\"/>\n"
              "<cmd path=\"setup.exe\" sha256=§\" " ABC_SHA256 "\"/>\n"
              "<cmd path=\"setup.exe\" sha256=§\"sha256:" ABC_SHA256 "\"/>\n"
              "<cmd path=\"setup.exe\" sha256=§\"" ABC_SHA256 "00\"/>\n"
              "<cmd path=\"setup.exe\" sha256=§\"ga7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\"/>\n"
              "<cmd path=\"setup.exe\" thumbprint=§\"a9 99 3e 36 47 06 81 6a ba 3e 25 71 78 50 c2 6c 9c d0 d8 9d\"/>\n"
              "<cmd path=\"setup.exe\" thumbprint=§\"a9993e364706816aba3e25717850c26c9cd0d89\"/>\n"
              "<cmd path=\"setup.exe\" thumbprint=§\"" ABC_SHA256 "\" sha256=§\"x\"/>\n"
              "<cmd path=\"nothere.exe\" thumbprint=§\"\"/></install></package>"},
    {"KP119", "<package id=\"a\"><variable name=\"tp\" value=\"A9993E364706816ABA3E25717850C26C9CD0D89D\"/><install>"
              "<cmd path=\"setup.exe\" thumbprint=\"a9993e364706816aba3e25717850c26c9cd0d89d\"/>"
              "<cmd path=\"setup.exe\" thumbprint=\"%tp%\" signer=\"\"/>"
              "<cmd path=\"nothere.exe\" sha256=\"" EMPTY_SHA256 "\" signer=\"Any Name, Inc.\"/></install></package>"},
    // KP120: commands that name nothing to check.
    {"KP120", "<package id=\"a\"><install>\n<§cmd path=\"setup.exe\"/><cmd path=\"setup.exe\" signer=\"X\"/>\n"
              "  <§CMD path=\"nothere.exe\" param=\"/q\"/><cmd thumbprint=\"x\"/><cmd sha256=\"\"/>\n"
              "<cmd path=\"setup.exe\" Signer=\"\"/><§cmd/></install></package>"},
    {"KP120", "<package id=\"a\"><cmd path=\"setup.exe\"/><install/></package>"},
    // KP121: registry checks without a known root, or with a view other than 32 and 64.
    {"KP121", "<package id=\"a\">\n"
              "<check type=\"registry\" condition=\"exist\" path=§\"Software\\Vendor\"/>\n"
              "<check type=\"registry\" condition=\"notexist\" path=§\"HKML\\Software\"/>\n"
              "<check type=\"registry\" condition=\"exist\" path=§\"\"/>\n"
              "<check type=\"registry\" condition=\"exist\" path=§\"HKEY_CURRENT_CONFIG\\Software\"/>\n"
              "<check type=\"registry\" condition=\"exist\" path=\"HKLM\\Software\" view=§\"86\"/>\n"
              "<check type=\"registry\" condition=\"exist\" path=\"HKLM\\Software\" view=§\"\"/>\n"
              "<check type=\"registry\" condition=\"exist\" path=§\"HKLM/Software\" view=§\"native\"/>\n"
              "</package>"},
    {"KP121", "<package id=\"a\"><variable name=\"root\" value=\"HKEY_LOCAL_MACHINE\"/>"
              "<check type=\"registry\" condition=\"exist\" path=\"%root%\\Software\"/>"
              "<check type=\"registry\" condition=\"exist\" path=\"hkcu\\Software\" view=\"64\"/>"
              "<check type=\"registry\" condition=\"exist\" path=\"HKU\" view=\"32\"/>"
              "<check type=\"file\" condition=\"exist\" path=\"Software\\Vendor\" view=\"86\"/>"
              "<install><cmd path=\"setup.exe\"><check type=\"registry\" condition=\"exist\" path=\"HKCR\\.txt\"/>"
              "</cmd></install></package>"},
    // KP122: msi checks whose path is no product code.
    {"KP122", "<package id=\"a\">\n"
              "<check type=\"msi\" condition=\"exist\" path=§\"6A1F0C2E-3B7D-4C55-9E21-1D4B8A7C9F10\"/>\n"
              "<check type=\"msi\" condition=\"notexist\" path=§\"{6A1F0C2E-3B7D-4C55-9E21-1D4B8A7C9F1}\"/>\n"
              "<check type=\"msi\" condition=\"exist\" path=§\"\"/>\n"
              "<install><cmd path=\"setup.exe\"><check type=\"msi\" condition=\"<\" value=\"2\" path=§\"Runtime\"/></cmd>"
              "</install></package>"},
    {"KP122", "<package id=\"a\"><variable name=\"code\" value=\"{6A1F0C2E-3B7D-4C55-9E21-1D4B8A7C9F10}\"/>"
              "<check type=\"msi\" condition=\"exist\" path=\"%code%\"/>"
              "<check type=\"msi\" condition=\"exist\" path=\"{6a1f0c2e-3b7d-4c55-9e21-1d4b8a7c9f10}\"/>"
              "<check type=\"registry\" condition=\"exist\" path=\"HKLM\\{6A1F0C2E}\"/></package>"},
    // KP123: time limits that are no whole number of seconds.
    {"KP123", "<package id=\"a\"><install>\n"
              "<cmd path=\"setup.exe\" timeout=§\"30s\"/>\n<cmd path=\"setup.exe\" timeout=§\"-1\"/>\n"
              "<cmd path=\"setup.exe\" timeout=§\"\"/>\n<cmd path=\"setup.exe\" timeout=§\"4294967296\"/>\n"
              "<cmd path=\"setup.exe\" timeout=§\" 5\"/>\n<cmd path=\"setup.exe\" timeout=§\"1.5\"/>\n"
              "<cmd path=\"setup.exe\" timeout=§\"0x10\"/>\n</install></package>"},
    {"KP123", "<package id=\"a\"><variable name=\"limit\" value=\"600\"/><install>"
              "<cmd path=\"setup.exe\" timeout=\"0\"/><cmd path=\"setup.exe\" timeout=\"30\"/>"
              "<cmd path=\"setup.exe\" timeout=\"4294967295\"/><cmd path=\"setup.exe\" timeout=\"%limit%\"/>"
              "<cmd path=\"setup.exe\" TIMEOUT=\"007\"/><cmd path=\"setup.exe\"/></install></package>"},
};

// An empty subclass, so that the tests below share LintTest's setup under their own suite name.
class PackageFileRules : public LintTest {};

// Each row is linted on its own, as the only package file of a tree, with the package placed in
// folder A of the program folder.
TEST_F(PackageFileRules, NameEachTrapAtItsPlaceAndNothingCloseToIt) {
  for (const Row& row : kRows) {
    // Unmark, as used here, strips every § and keeps the positions where they stood as the
    // expected places. The text handed to the linter holds no marks.
    const Marked marked = Unmark(row.package);
    // Folder A of the tree also holds setup.exe. The unmarked KP114 rows that name setup.exe,
    // SETUP.EXE or %app%\A\setup.exe rely on that file being there.
    const std::u16string file = AddPackage(u"A", marked.Text);
    // Only package files are passed; the tree has no translation files here.
    const std::vector<LintFinding> findings = Lint({file});
    // PlacesOf keeps only the findings of row.code, so equality with the marks checks count, order
    // and position at once. The listing of all findings is printed on failure, so that findings at
    // unexpected places can be seen.
    EXPECT_EQ(PlacesOf(findings, row.code), marked.Places) << row.code << " in\n" << row.package << "\nfound:\n"
                                                          << Listing(findings);
  }
}

// Findings must also name the values involved and, where a slip is likely, the intended spelling.
// Each row requires one finding of its code that holds the given piece.
TEST_F(PackageFileRules, MessagesNameTheValuesAndTheLikelyIntent) {
  struct MessageRow {
    const char* code;
    const char* package;
    // It is matched as a plain substring of Message, so the piece may sit anywhere in the message.
    const char* part;  // a piece the message must hold
  };
  // Some pieces are worked numbers. 70000.1 compares with 4464.1.0.0 because 70000 − 65536 = 4464,
  // so a part is kept modulo 65536. "abc" has 3 characters, and "a9 99" has 5 because the space
  // counts. A relative cmd path is set after the package folder, giving C:\Setup\A\setupp.exe.
  const MessageRow rows[] = {
      {"KP101", "<?xml version=\"1.0\"?><package/>", "declaration <?xml"},
      {"KP101", "<!-- x --><package/>", "comment"},
      {"KP102", "<package priority=10/>", "\"10\""},
      {"KP102", "<package id= \"a\"/>", "white space after"},
      {"KP103", "<package><check type=\"os\" condition=\"&gt;=\" value=\"6.1\"/></package>", "\"&gt;\""},
      {"KP104", "<package prio=\"10\"/>", "did you mean \"priority\""},
      {"KP104", "<package><check type=\"os\" condtion=\">=\" value=\"6.1\"/></package>", "did you mean \"condition\""},
      {"KP104", "<package><variable name=\"a\" vaule=\"1\"/></package>", "did you mean \"value\""},
      {"KP104", "<package description=\"x\"/>", "did you mean \"desc\""},
      {"KP104", "<package><install dir=\"x\"/></package>", "reads no attribute there"},
      {"KP104", "<package><install><cmd path=\"a.exe\" sha265=\"0\"/></install></package>", "did you mean \"sha256\""},
      {"KP104", "<package><install><cmd path=\"a.exe\" thumbprnt=\"0\"/></install></package>", "did you mean \"thumbprint\""},
      {"KP104", "<package><install><cmd path=\"a.exe\" singer=\"0\"/></install></package>", "did you mean \"signer\""},
      {"KP110", "<package><check type=\"os\" condition=\"==\" value=\"6.1\"/></package>", "did you mean \"=\""},
      {"KP110", "<package><check type=\"file\" condition=\"exists\" path=\"x\"/></package>", "did you mean \"exist\""},
      {"KP110", "<package><check type=\"files\" condition=\"exist\" path=\"x\"/></package>", "did you mean \"file\""},
      {"KP111", "<package><check type=\"file\" condition=\"md5\" path=\"x\" value=\"abc\"/></package>", "3 characters"},
      {"KP112", "<package><check type=\"os\" condition=\">=\" value=\"6.1.x\"/></package>", "compares with 6.1.0.0"},
      {"KP112", "<package><check type=\"os\" condition=\">=\" value=\"70000.1\"/></package>", "compares with 4464.1.0.0"},
      {"KP112", "<package><check type=\"os\" condition=\">=\" value=\"1.2.3.4.5\"/></package>", "more than four parts"},
      {"KP113", "<package><variable name=\"dir\" value=\"\"/></package>", "%dir% stays"},
      {"KP114", "<package><install><cmd path=\"setupp.exe\"/></install></package>", "C:\\Setup\\A\\setupp.exe"},
      {"KP118", "<package><install><cmd path=\"setup.exe\" sha256=\"" EMPTY_SHA256 "\"/></install></package>",
       "sha256 \"" EMPTY_SHA256 "\" does not match"},
      {"KP118", "<package><install><cmd path=\"setup.exe\" sha256=\"" EMPTY_SHA256 "\"/></install></package>",
       "installer file \"C:\\Setup\\A\\setup.exe\", whose SHA-256 is " ABC_SHA256 ":"},
      {"KP119", "<package><install><cmd path=\"setup.exe\" sha256=\"ba78\"/></install></package>",
       "not 64 hexadecimal digits (it has 4 characters)"},
      {"KP119", "<package><install><cmd path=\"setup.exe\" thumbprint=\"a9 99\"/></install></package>",
       "thumbprint \"a9 99\" is not 40 hexadecimal digits (it has 5 characters)"},
      {"KP120", "<package><install><cmd path=\"setup.exe\"/></install></package>", "/requireintegrity"},
      {"KP110", "<package><check type=\"registry\" condition=\"exists\" path=\"HKLM\\x\"/></package>",
       "did you mean \"exist\""},
      {"KP110", "<package><check type=\"msi\" condition=\"is\" path=\"x\"/></package>",
       "use exist, notexist, <, <=, =, >= or >"},
      {"KP110", "<package><check type=\"regsitry\" condition=\"exist\"/></package>", "did you mean \"registry\""},
      {"KP110", "<package><check condition=\"exist\"/></package>", "type=\"os\", \"file\", \"registry\" or \"msi\""},
      {"KP121", "<package><check type=\"registry\" condition=\"exist\" path=\"HKML\\Software\"/></package>",
       "did you mean \"HKLM\""},
      {"KP121", "<package><check type=\"registry\" condition=\"exist\" path=\"Software\\V\"/></package>",
       "registry path \"Software\\V\" does not start with a root"},
      {"KP121", "<package><check type=\"registry\" condition=\"exist\" path=\"HKLM\\V\" view=\"x64\"/></package>",
       "registry view \"x64\" is neither \"32\" nor \"64\""},
      {"KP122", "<package><check type=\"msi\" condition=\"exist\" path=\"Runtime\"/></package>",
       "msi path \"Runtime\" is not a product code"},
      {"KP123", "<package><install><cmd path=\"setup.exe\" timeout=\"5 min\"/></install></package>",
       "timeout \"5 min\" is not a whole number of seconds"},
  };
  // Most of these packages have no id or no install, so they raise other findings too. Those are
  // skipped: a row passes when any finding of its code holds the piece.
  for (const MessageRow& row : rows) {
    const std::vector<LintFinding> findings = Lint({AddPackage(u"A", row.package)});
    bool found = false;
    // The flag is only ever set to true, so one matching finding among many is enough.
    for (const LintFinding& f : findings) found = found || (f.Code == row.code && f.Message.find(row.part) != std::string::npos);
    EXPECT_TRUE(found) << row.code << " with \"" << row.part << "\" for " << row.package << "\nfound:\n" << Listing(findings);
  }
}

// The package raises exactly four findings: KP101 for the comment before it, KP107 for prereq="a"
// naming its own id, KP104 for prio, and KP117 for the missing install. That leaves KP104 as the
// only warning checked.
TEST_F(PackageFileRules, OnlyKP101KP107AndKP117AreErrors) {
  const std::vector<LintFinding> findings =
      Lint({AddPackage(u"A", "<!-- x --><package id=\"a\" prereq=\"a\" prio=\"1\"/>")});
  // ASSERT stops the test when the count differs, so the loop never judges a list that lacks a
  // code or has one too many.
  ASSERT_EQ(findings.size(), 4u) << Listing(findings);
  for (const LintFinding& f : findings) {
    // Only these three error codes can occur in this package. KP118 and KP119, which are errors as
    // well, are checked in the next test.
    const bool error = f.Code == "KP101" || f.Code == "KP107" || f.Code == "KP117";
    EXPECT_EQ(f.Severity, error ? LintSeverity::Error : LintSeverity::Warning) << f.Code;
  }
}

// Three commands each fall into one integrity trap, in document order. EMPTY_SHA256 does not match
// setup.exe (KP118), a one-digit thumbprint has the wrong form (KP119), and a bare cmd names
// nothing to check (KP120).
TEST_F(PackageFileRules, IntegrityFindingsAreErrorsOrInformation) {
  const std::vector<LintFinding> findings = Lint({AddPackage(
      u"A", "<package id=\"a\"><install><cmd path=\"setup.exe\" sha256=\"" EMPTY_SHA256 "\"/>"
            "<cmd path=\"setup.exe\" thumbprint=\"0\"/><cmd path=\"setup.exe\"/></install></package>")});
  // The list is compared as a whole. That checks the order by line and column, and also that
  // nothing else appears, such as KP120 on the first two commands or KP114 for a setup.exe that
  // exists.
  const std::vector<std::pair<std::string, LintSeverity>> expected{
      {"KP118", LintSeverity::Error}, {"KP119", LintSeverity::Error}, {"KP120", LintSeverity::Information}};
  std::vector<std::pair<std::string, LintSeverity>> found;
  for (const LintFinding& f : findings) found.emplace_back(f.Code, f.Severity);
  EXPECT_EQ(found, expected) << Listing(findings);
}

// An installer that another program holds open cannot be read, so nothing is said of its digest.
TEST_F(PackageFileRules, AnInstallerThatCannotBeReadIsNotJudged) {
  // The first lint shows that the mismatch is reported while the file can be read, so the silence
  // of the second run comes from the lock alone.
  const std::u16string file =
      AddPackage(u"A", "<package id=\"a\"><install><cmd path=\"setup.exe\" sha256=\"" EMPTY_SHA256 "\"/></install></package>");
  EXPECT_EQ(PlacesOf(Lint({file}), "KP118").size(), 1u);
  // This locks the installer the cmd names, the same file that the messages show as
  // C:\Setup\A\setup.exe.
  machine.LockForWriting(kApp + u"A\\setup.exe");
  const std::vector<LintFinding> findings = Lint({file});
  EXPECT_TRUE(PlacesOf(findings, "KP118").empty()) << Listing(findings);
}

// A file without any element yields nothing too; it is named as a whole.
TEST_F(PackageFileRules, AFileWithoutAnyElementYieldsNothing) {
  // The texts are empty text, plain text, a lone declaration and a lone comment. None of them has
  // an element to be the package. The comment-only text is also an unmarked KP101 row, so a node
  // with no package after it is not KP101.
  for (const char* text : {"", "hello", "<?xml version=\"1.0\"?>", "<!-- only a comment -->"}) {
    const std::vector<LintFinding> findings = Lint({AddPackage(u"A", text)});
    // ASSERT keeps back() from running on an empty vector, which would be undefined behaviour.
    ASSERT_FALSE(findings.empty()) << text;
    EXPECT_EQ(findings.back().Code, "KP117") << text << "\n" << Listing(findings);
    EXPECT_EQ(findings.back().Line, 0) << text;
  }
}

// NearestName offers a known name only for a likely slip: one missing, added or swapped letter, or
// a shortening or lengthening of a listed name. Case is ignored in the comparison, as
// "Description" shows. A shortening as short as "pr" is not enough.
TEST_F(PackageFileRules, SuggestsANameOnlyForLikelySlips) {
  struct Row {
    std::u16string name;
    std::vector<std::u16string_view> known;
    std::u16string suggestion;  // empty: none
  };
  // These are the same names the KP104 rows accept on package and on file checks.
  const std::vector<std::u16string_view> package{u"id", u"priority", u"name", u"checked", u"group", u"desc", u"prereq"};
  const std::vector<std::u16string_view> check{u"type", u"condition", u"value", u"path", u"arch", u"debug"};
  // "ids" is one added letter away from "id", yet no suggestion comes, because a two-letter name
  // changed by one edit is taken as a different name. "each" and "colour" are more than one edit
  // from every listed name.
  const Row rows[] = {
      {u"prio", package, u"priority"},         // a shortening
      {u"Description", package, u"desc"},      // a lengthening, in any case
      {u"prereqs", package, u"prereq"},
      {u"chekced", package, u"checked"},       // letters swapped
      {u"condtion", check, u"condition"},      // a letter missing
      {u"vaule", check, u"value"},
      {u"typ", check, u"type"},
      {u"nmae", package, u"name"},
      {u"ids", package, u""},                  // one edit in a two-letter name is another name
      {u"each", check, u""},
      {u"colour", check, u""},
      {u"pr", package, u""},                   // too short to be a shortening
      {u"", package, u""},
  };
  for (const Row& row : rows) {
    // value_or(u"") turns "no suggestion" into an empty string, so the table's empty column means
    // that none is offered.
    EXPECT_EQ(NearestName(row.name, row.known).value_or(u""), row.suggestion) << ToUtf8(row.name);
  }
}

}  // namespace
