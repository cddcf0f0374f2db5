// Ferrundel, the catalog tool (this folder, cattool/, is Ferrundel): its command line and its
// console report. A run prints the banner, then one result line, then an empty line:
//   /add PATH      ">> Erfolgreich!" or ">> Fehlgeschlagen: PATH"
//   /del PATH      ">> Erfolgreich!" or ">> Fehlgeschlagen"
//   /verify PATH   ">> Datei ist Digital Signiert" or, for an unsigned file (or one whose
//                  signature does not hold), ">> Datei ist NICHT Digital Signiert!"
// and, without a command or a path, the two usage lines; an unknown command prints no result
// line. The texts are in ferrundel_cli.cpp; whether a file is signed is decided by
// IsDigitallySigned in cattool/catalog_operations.h.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// The three operations the commands run, each given the path argument unchanged.
struct CatalogOperations {
  std::function<bool(const std::wstring&)> addCatalog;
  std::function<bool(const std::wstring&)> deleteCatalog;
  std::function<bool(const std::wstring&)> isSigned;
};

// The operations on the process-wide trust library binding.
CatalogOperations SystemCatalogOperations();

// Receives one line of the report, without its line end, when it is due.
using ReportWriter = std::function<void(const std::wstring& line)>;

// Runs the command given by `arguments` (those after the program name; only the first two
// count) and hands each line of the report to `write` as soon as it is due: the banner before
// anything else, then the usage lines when the command or the path is missing or empty, else,
// once the operation has returned, the result line of a known command (nothing for an unknown
// one), and last an empty line. The command is matched after locale-aware lowercasing. An
// operation runs only for its own command.
void RunFerrundel(const std::vector<std::wstring>& arguments, const CatalogOperations& operations,
                  const ReportWriter& write);

// The shape of WideCharToMultiByte, through which EncodeReportLine converts.
using WideCharToMultiByteFn = int(WINAPI*)(UINT codePage, DWORD flags, LPCWCH text, int length, LPSTR bytes,
                                           int size, LPCCH defaultChar, LPBOOL usedDefaultChar);

// One line of the report as the console gets it: in the code page `codePage` (the system's
// ANSI code page, GetACP(), for the console), ended with CR LF. Characters the code page lacks
// become its default character, never a look-alike. UTF-8 has them all and is asked without
// flags, as Windows wants; any other code page that refuses the request (UTF-7 and a few
// others take no flags) is asked again plainly. Should the conversion still fail, ASCII
// characters are kept and every other becomes "?": no line is ever lost. Tests pass a
// `convert` of their own to apply rules the system at hand does not.
std::string EncodeReportLine(const std::wstring& line, UINT codePage,
                             WideCharToMultiByteFn convert = WideCharToMultiByte);

// Writes `bytes` to the standard output handle as they are. Does nothing when the process
// has no standard output or the writing fails.
void WriteStandardOutput(const std::string& bytes);

// The console's writer: each line, encoded by EncodeReportLine in `codePage`, goes to the
// standard output at once, nothing held back.
ReportWriter ConsoleWriter(UINT codePage);
