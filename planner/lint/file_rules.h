// The rules that look at one file on its own. Each adds its findings to a FileReport.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "installer/startup/placeholders.h"
#include "planner/lint/located_document.h"
#include "planner/lint/lint_report.h"
#include "sysinfo/platform.h"
#include "sysinfo/sha256.h"

// KP115: bytes that are valid UTF-8 with non-ASCII characters and carry no byte-order mark.
void LintEncoding(std::string_view bytes, FileReport& report);

// The element an author meant as the file's root: the first top-level element for which
// looksRight holds, else the first top-level element; nullptr when the file has none.
TXMLNode* IntendedRoot(TXMLNode& document, bool (*looksRight)(TXMLNode&));
// KP101: the intended root is not the file's first top-level node, which Korvel takes instead.
void LintRootPlace(LocatedDocument& document, const TXMLNode* root, std::string_view rootRole,
                   FileReport& report);
// KP102 and KP103, over the attribute pairs of every element of the file as written.
void LintAttributeValues(LocatedDocument& document, FileReport& report);

// KP104: attributes of element that Korvel never reads there. element kinds: "package",
// "variable", "check", "install", "cmd" (lower case); other kinds are not judged.
void LintAttributeNames(LocatedDocument& document, TXMLNode& element, std::u16string_view kind,
                        FileReport& report);
// The known attribute name nearest to name (ignoring case) when it is close enough to be a
// likely slip, else nothing. Exposed for its tests.
std::optional<std::u16string> NearestName(std::u16string_view name, const std::vector<std::u16string_view>& known);

// The text replacements the loader makes in a package file, applied to one value: the
// package's variables (non-empty name and value, in document order), then, when asked,
// "%app%\" and "%package%\". Nothing when the value would grow past the loader's limit.
class PackageText {
public:
  PackageText(TXMLNode* package, std::u16string appStartPath, std::u16string packageDirectory,
              std::size_t sourceLength);
  std::optional<std::u16string> WithVariables(const std::u16string& value) const;
  std::optional<std::u16string> WithFolders(const std::u16string& value) const;
  const std::u16string& AppStartPath() const { return appStartPath_; }
  const std::u16string& PackageDirectory() const { return packageDirectory_; }

private:
  Replacements variables_;
  std::u16string appStartPath_;
  std::u16string packageDirectory_;
  std::size_t limit_;
};

// Exactly count hexadecimal digits, in either letter case, and nothing else.
bool HexDigits(std::u16string_view value, std::size_t count);

// The installer file that a cmd element names in the tree, as the loader resolves its path: the
// package's variables, "%package%\" and "%app%\" replaced, the package folder put in front of a
// relative path. Nothing for a path through other placeholders (it depends on the machine), an
// absolute one (it lies outside the tree) or one too large for the loader. Whether the file
// exists is not asked.
std::optional<std::u16string> InstallerInTree(TXMLNode& cmd, const PackageText& text);
// The SHA-256 of the file at path, read through Platform::Current(); with signature, also what
// the machine's trust check says of that same open file. Raises KorvelError when the file cannot
// be opened or read.
Sha256Digest ReadInstaller(const std::u16string& path, SignatureFacts* signature = nullptr);

// KP110, KP111, KP112, KP121, KP122 for one check element.
void LintCheck(LocatedDocument& document, TXMLNode& check, const PackageText& text, FileReport& report);
// KP113 for one variable element.
void LintVariable(LocatedDocument& document, TXMLNode& variable, FileReport& report);
// KP114 for one cmd element.
void LintCommandPath(LocatedDocument& document, TXMLNode& cmd, const PackageText& text, FileReport& report);
// KP123 for one cmd element: its time limit.
void LintTimeout(LocatedDocument& document, TXMLNode& cmd, const PackageText& text, FileReport& report);
// KP118, KP119, KP120 for one cmd element: what it says its installer file must be.
void LintIntegrity(LocatedDocument& document, TXMLNode& cmd, const PackageText& text, FileReport& report);
// KP116 for the root of a translation file.
void LintTranslationRoot(LocatedDocument& document, TXMLNode& root, FileReport& report);
