// KorvelPlan's lint: the traps of the package format that Korvel falls into silently, found in
// the package files and translation files of one tree and reported as findings with a stable
// code and a position in the file.
//
// Each code names one trap; codes are never renumbered or reused:
//   KP101 (error) a node before the package element (declaration, comment, another element):
//         Korvel takes the first top-level node as the package, so the file yields nothing;
//         translation files likewise count as no translation.
//   KP102 an unquoted attribute value longer than one character (Korvel keeps only the first),
//         or a space right after "=" (Korvel reads an empty value).
//   KP103 an entity or character reference in an attribute value: Korvel does not decode it.
//   KP104 an attribute that Korvel never reads on package, variable, check, install or cmd.
//   KP105 numeric priorities whose order as text (Korvel's sort) differs from their numeric order.
//   KP106 a "prereq" that names no package id of the tree (prerequisites match exactly).
//   KP107 (error) a prerequisite cycle.
//   KP108 two packages with the same name, ignoring case: the second gets no main row.
//   KP109 two packages with the same id, ignoring case.
//   KP110 a check whose type or condition Korvel does not know: always false.
//   KP111 an md5 check value that is not 32 hexadecimal digits.
//   KP112 a version value that Korvel does not read as written (empty, non-numeric or too large
//         parts, more than four parts).
//   KP113 a variable whose name or value is empty: Korvel ignores it.
//   KP114 a command path that names no file of the tree (paths in the package folder or, with
//         "%app%\", in the program folder; other placeholders and absolute paths are not judged).
//   KP115 UTF-8 text without a byte-order mark: Korvel reads it in the ANSI code page.
//   KP116 a translation file whose root "type" or "lcid" Korvel will never accept.
//   KP117 (error) a package file that yields nothing: no package element at all (an empty file,
//         text only), or a package without an "install" element.
//   KP118 (error) a "sha256" on a cmd that is not the SHA-256 of the installer file it names in
//         the tree: Korvel's check before the start fails. Judged only where the file is there.
//   KP119 (error) a "sha256" that is not 64 hexadecimal digits, or a "thumbprint" that is not
//         40: no file or certificate ever matches it.
//   KP120 (information) a cmd that names no "sha256", "signer" or "thumbprint": Korvel starts its
//         installer unchecked, and under /requireintegrity does not offer it.
//   KP121 a registry check whose path starts with no root Korvel knows (HKLM, HKCU, HKCR, HKU,
//         or spelled out) or whose view is neither "32" nor "64": always false.
//   KP122 an msi check whose path is not a product code ("{GUID}"): always false.
//   KP123 a cmd "timeout" that is not a whole number of seconds (decimal digits, 32 bits).
#pragma once

#include <string>
#include <vector>

// Information tells of something that is fine for Korvel as it is usually started, and that a
// pipeline may still want to know (KP120 for trees that ship with /requireintegrity).
enum class LintSeverity { Information, Warning, Error };

// "information", "warning" or "error", as reports write it.
const char* SeverityName(LintSeverity severity);

struct LintFinding {
  std::string Code;            // "KP101" ...
  LintSeverity Severity = LintSeverity::Warning;
  std::u16string File;         // the file's path as given; the program folder for tree-wide findings
  int Line = 0;                // 1-based; 0 when the finding is about the whole file or tree
  int Column = 0;              // 1-based, in characters (a surrogate pair is one); 0 with Line 0
  std::string Message;         // English, one line, naming the values involved (UTF-8)
};

// Lints the package files and translation files of one tree, reading them through
// Platform::Current(). appStartPath is the program folder, ending with a backslash;
// packageFiles are full paths in discovery order; translationFiles the candidate translation
// files. A file that is missing or cannot be read yields no finding (Korvel skips it as well).
//
// Findings come ordered by file (package files, then translation files, in the order given),
// then line, then column. KP106 to KP109 compare packages but stand at the place of the package
// they fault; KP105 is about the tree as a whole and comes last, with appStartPath as its file.
// Never throws for any content of the files, and reads no further than their text; every pass is
// iterative (no recursion on nesting depth) and about linear in the size of the text.
//
// What Korvel makes of a file is taken from its own reader (TXMLFile) and its own rules where it
// has them (placeholder replacement, version parsing, the lists' string comparison); positions
// come from a scan of the decoded text by the same reading rules (markup_scan.h).
std::vector<LintFinding> LintTree(const std::u16string& appStartPath,
                                  const std::vector<std::u16string>& packageFiles,
                                  const std::vector<std::u16string>& translationFiles);
