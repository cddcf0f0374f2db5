// The command dispatch and the report, with operations that only record how they were run.
#include "cattool/ferrundel_cli.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

const std::wstring kBanner = L"Ferrundel (c) 2026 Korvel-Projekt";
const std::wstring kUsage1 = L">> Nicht genug Parameter";
const std::wstring kUsage2 = L">> /add, /del und /verify gefolgt vom absoluten Dateipfad";

// Operations that record how they were run and the report lines written by then, and a
// writer that collects the report.
struct Recorder {
  bool answer = true;
  std::vector<std::wstring> runs;                      // "add:path", "del:path", "verify:path"
  std::vector<std::vector<std::wstring>> writtenAtRun;  // the report so far, at each run
  std::vector<std::wstring> written;

  CatalogOperations Operations() {
    return CatalogOperations{
        [this](const std::wstring& p) { return Run(L"add:", p); },
        [this](const std::wstring& p) { return Run(L"del:", p); },
        [this](const std::wstring& p) { return Run(L"verify:", p); },
    };
  }
  ReportWriter Writer() {
    return [this](const std::wstring& line) { written.push_back(line); };
  }
  bool Run(const wchar_t* what, const std::wstring& path) {
    runs.push_back(what + path);
    writtenAtRun.push_back(written);
    return answer;
  }
  // Runs the tool on `arguments` and returns its report.
  std::vector<std::wstring> Report(const std::vector<std::wstring>& arguments) {
    RunFerrundel(arguments, Operations(), Writer());
    return written;
  }
};

std::string Show(const std::vector<std::wstring>& texts) {
  std::string shown;
  for (const std::wstring& t : texts) shown += testing::PrintToString(t) + "\n";
  return shown;
}

TEST(FerrundelCommands, RunTheOperationOfTheCommandAndReportItsResult) {
  struct Row {
    std::vector<std::wstring> arguments;
    bool answer;
    std::vector<std::wstring> runs;
    std::wstring line;  // the line between banner and empty line; none when empty
  };
  const Row rows[] = {
      {{L"/add", L"C:\\k.cat"}, true, {L"add:C:\\k.cat"}, L">> Erfolgreich!"},
      {{L"/add", L"C:\\k.cat"}, false, {L"add:C:\\k.cat"}, L">> Fehlgeschlagen: C:\\k.cat"},
      {{L"/add", L" rel\\k.cat "}, false, {L"add: rel\\k.cat "}, L">> Fehlgeschlagen:  rel\\k.cat "},
      {{L"/del", L"C:\\x\\k.cat"}, true, {L"del:C:\\x\\k.cat"}, L">> Erfolgreich!"},
      {{L"/del", L"C:\\x\\k.cat"}, false, {L"del:C:\\x\\k.cat"}, L">> Fehlgeschlagen"},
      {{L"/verify", L"C:\\p.exe"}, true, {L"verify:C:\\p.exe"}, L">> Datei ist Digital Signiert"},
      {{L"/verify", L"C:\\p.exe"}, false, {L"verify:C:\\p.exe"}, L">> Datei ist NICHT Digital Signiert!"},
      // Any mix of capitals is the same command.
      {{L"/VERIFY", L"a"}, true, {L"verify:a"}, L">> Datei ist Digital Signiert"},
      {{L"/Add", L"a"}, true, {L"add:a"}, L">> Erfolgreich!"},
      {{L"/dEL", L"a"}, false, {L"del:a"}, L">> Fehlgeschlagen"},
      // Only the first two arguments count.
      {{L"/add", L"a.cat", L"/del", L"b"}, false, {L"add:a.cat"}, L">> Fehlgeschlagen: a.cat"},
      // Anything else is no command: nothing runs and nothing is said.
      {{L"-verify", L"x"}, true, {}, L""},
      {{L"verify", L"x"}, true, {}, L""},
      {{L"/verify ", L"x"}, true, {}, L""},
      {{L"/verif", L"x"}, true, {}, L""},
      {{L"/addx", L"x"}, true, {}, L""},
  };
  for (const Row& row : rows) {
    Recorder recorder;
    recorder.answer = row.answer;
    std::vector<std::wstring> expected{kBanner};
    if (!row.line.empty()) expected.push_back(row.line);
    expected.emplace_back();
    EXPECT_EQ(Show(recorder.Report(row.arguments)), Show(expected)) << Show(row.arguments);
    EXPECT_EQ(recorder.runs, row.runs) << Show(row.arguments);
    // The banner, and only the banner, is out before the operation starts.
    for (const std::vector<std::wstring>& written : recorder.writtenAtRun) {
      EXPECT_EQ(Show(written), Show({kBanner})) << Show(row.arguments);
    }
  }
}

TEST(FerrundelCommands, WithoutCommandOrPathTheUsageIsShownAndNothingRuns) {
  // An empty argument is an absent one: a lone quote at the end of the line makes an empty path.
  const std::vector<std::vector<std::wstring>> cases = {
      {}, {L"/add"}, {L"/verify"}, {L"-x"}, {L""}, {L"/verify", L""}, {L"/add", L""}, {L"/DEL", L""},
      {L"", L"x"}, {L"", L""}};
  for (const auto& arguments : cases) {
    Recorder recorder;
    EXPECT_EQ(Show(recorder.Report(arguments)), Show({kBanner, kUsage1, kUsage2, L""})) << Show(arguments);
    EXPECT_TRUE(recorder.runs.empty()) << Show(arguments);
  }
}

TEST(FerrundelCommands, TheBannerIsOutEvenWhenTheOperationNeverReturns) {
  for (const wchar_t* command : {L"/add", L"/del", L"/verify"}) {
    std::vector<std::wstring> written;
    const auto fail = [](const std::wstring&) -> bool { throw std::runtime_error("the trust call failed"); };
    const CatalogOperations failing{fail, fail, fail};
    EXPECT_THROW(RunFerrundel({command, L"C:\\x"}, failing,
                              [&written](const std::wstring& line) { written.push_back(line); }),
                 std::runtime_error);
    EXPECT_EQ(Show(written), Show({kBanner})) << Show({command});
  }
}

// The standard output handle replaced by the write end of a pipe while the object lives.
class StandardOutputPipe {
public:
  StandardOutputPipe() : saved_(GetStdHandle(STD_OUTPUT_HANDLE)) {
    if (CreatePipe(&read_, &write_, nullptr, 0)) SetStdHandle(STD_OUTPUT_HANDLE, write_);
  }
  ~StandardOutputPipe() {
    SetStdHandle(STD_OUTPUT_HANDLE, saved_);
    if (read_) CloseHandle(read_);
    if (write_) CloseHandle(write_);
  }
  StandardOutputPipe(const StandardOutputPipe&) = delete;
  StandardOutputPipe& operator=(const StandardOutputPipe&) = delete;
  bool open() const { return read_ != nullptr; }
  // What has arrived in the pipe so far, without waiting for more.
  std::string Arrived() {
    std::string bytes;
    DWORD available = 0;
    while (PeekNamedPipe(read_, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
      char buffer[256];
      DWORD got = 0;
      if (!ReadFile(read_, buffer, sizeof(buffer), &got, nullptr) || got == 0) break;
      bytes.append(buffer, got);
    }
    return bytes;
  }

private:
  HANDLE saved_;
  HANDLE read_ = nullptr;
  HANDLE write_ = nullptr;
};

TEST(FerrundelReport, TheConsoleWriterPutsEachLineOutAtOnce) {
  StandardOutputPipe output;
  ASSERT_TRUE(output.open());
  const ReportWriter write = ConsoleWriter(1252);
  write(kBanner);
  EXPECT_EQ(output.Arrived(), "Ferrundel (c) 2026 Korvel-Projekt\r\n");
  write(L">> Fehlgeschlagen: C:\\\x00e4.cat");
  EXPECT_EQ(output.Arrived(), ">> Fehlgeschlagen: C:\\\xe4.cat\r\n");
  write(L"");
  EXPECT_EQ(output.Arrived(), "\r\n");
}

// The flags of every conversion asked of WindowsFlagRules, in order.
std::vector<DWORD> g_askedFlags;

// WideCharToMultiByte with the flag rules Windows documents and Wine 8 does not apply: UTF-8,
// UTF-7 and the ISO-2022 and ISCII code pages take no flags (UTF-8 none but the Vista one for
// invalid characters, which the tool does not ask for); a refused request fails with
// ERROR_INVALID_FLAGS.
int WINAPI WindowsFlagRules(UINT codePage, DWORD flags, LPCWCH text, int length, LPSTR bytes, int size,
                            LPCCH defaultChar, LPBOOL usedDefaultChar) {
  g_askedFlags.push_back(flags);
  const bool noFlags = codePage == CP_UTF8 || codePage == CP_UTF7 || codePage == 42 ||
                       (codePage >= 50220 && codePage <= 50229) || (codePage >= 57002 && codePage <= 57011);
  if (noFlags && flags) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  return WideCharToMultiByte(codePage, flags, text, length, bytes, size, defaultChar, usedDefaultChar);
}

// The report's lines, each encoded by EncodeReportLine in `codePage`, one after another.
std::string Encode(const std::vector<std::wstring>& lines, UINT codePage,
                   WideCharToMultiByteFn convert = WideCharToMultiByte) {
  std::string bytes;
  for (const std::wstring& line : lines) bytes += EncodeReportLine(line, codePage, convert);
  return bytes;
}

TEST(FerrundelReport, EndsEachLineWithCrLfInTheGivenCodePage) {
  struct Row {
    UINT codePage;
    std::vector<std::wstring> lines;
    std::string bytes;
  };
  const Row rows[] = {
      {1252, {}, ""},
      {1252, {L""}, "\r\n"},
      {1252, {L"a", L"", L"b"}, "a\r\n\r\nb\r\n"},
      {1252, {L">> Fehlgeschlagen: C:\\\x00e4\x00f6\x00fc\x00df.cat"}, ">> Fehlgeschlagen: C:\\\xe4\xf6\xfc\xdf.cat\r\n"},
      // Characters Windows-1252 lacks become its default character.
      {1252, {L"C:\\\x0d15\x0d3e\\\x4e2d.cat"}, "C:\\??\\?.cat\r\n"},
      {1252, {L"\x20ac \x0152"}, "\x80 \x8c\r\n"},
      // No look-alikes either: a macron a, a Polish l, a fullwidth A, a division slash.
      {1252, {L"C:\\\x0101\x0142\xff21\x2215x.cat"}, "C:\\????x.cat\r\n"},
      // UTF-8 (the "Use Unicode UTF-8" setting) has every character; it takes no best-fit flag.
      {CP_UTF8, {L"Ferrundel", L">> Fehlgeschlagen: C:\\\x00e4\x00df.cat", L""},
       "Ferrundel\r\n>> Fehlgeschlagen: C:\\\xc3\xa4\xc3\x9f.cat\r\n\r\n"},
      {CP_UTF8, {L"C:\\\x0d15\\\x4e2d\xd83d\xde00\x2215.cat"},
       "C:\\\xe0\xb4\x95\\\xe4\xb8\xad\xf0\x9f\x98\x80\xe2\x88\x95.cat\r\n"},
      // UTF-7 refuses the flag as well: asked again without it.
      {CP_UTF7, {L"Datei \x00e4" L"b"}, "Datei +AOQ-b\r\n"},
      // A code page the system does not know: the line still comes, ASCII with "?" for the rest,
      // one for each character, a surrogate pair included.
      {4711, {L">> Fehlgeschlagen: C:\\\x00e4\x4e2d\xd83d\xde00.cat", L"", L"b"},
       ">> Fehlgeschlagen: C:\\???.cat\r\n\r\nb\r\n"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Encode(row.lines, row.codePage), row.bytes) << row.codePage << "\n" << Show(row.lines);
    // The same bytes where the system refuses flags as Windows does.
    EXPECT_EQ(Encode(row.lines, row.codePage, WindowsFlagRules), row.bytes)
        << row.codePage << " under Windows' flag rules\n" << Show(row.lines);
  }
}

TEST(FerrundelReport, AsksUtf8WithoutFlagsAndOtherCodePagesWithoutBestFitFirst) {
  struct Row {
    UINT codePage;
    std::vector<DWORD> asked;  // the flags of each conversion, in order
  };
  const DWORD noBestFit = WC_NO_BEST_FIT_CHARS;
  const Row rows[] = {
      {1252, {noBestFit, noBestFit}},  // size, then conversion
      {932, {noBestFit, noBestFit}},
      {CP_UTF8, {0, 0}},
      {CP_UTF7, {noBestFit, 0, 0}},  // refused, then asked plainly
      {4711, {noBestFit}},           // unknown: no second try, ASCII with "?"
  };
  for (const Row& row : rows) {
    g_askedFlags.clear();
    EncodeReportLine(L"C:\\\x00e4.cat", row.codePage, WindowsFlagRules);
    EXPECT_EQ(g_askedFlags, row.asked) << row.codePage;
  }
}

}  // namespace
