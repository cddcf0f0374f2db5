/*
 * Reads package and translation files, decodes them and runs the per-file rules over each, and for
 * package files gathers the attribute values the set-wide rules need. Each linting entry point
 * reads the file once through Read and checks the raw bytes for encoding. It then gives the
 * decoded text to a LocatedDocument, picks the intended root and applies root, attribute and
 * element rules, adding findings through one FileReport. TreeInstallers uses the same Read and
 * root choice but parses without positions: it only locates the installer files that commands name
 * and records each one's digest and signature. A missing or unreadable file yields no findings and
 * no facts.
 */
#include "planner/lint/lint_files.h"

#include <initializer_list>
#include <memory>

#include "planner/lint/file_rules.h"
#include "sysinfo/errors.h"
#include "sysinfo/platform.h"
#include "xml/XMLLibLite.h"

namespace {

struct FileContent {
  std::string Bytes;    // as stored, for the encoding rule
  std::u16string Text;  // as Korvel decodes it
};

// Reads the whole file in 64 KiB chunks until a read returns zero bytes, then decodes it; a
// missing file, or an error of the caught type while opening, reading or decoding, gives nothing.
std::optional<FileContent> Read(const std::u16string& file) {
  Platform& platform = Platform::Current();
  FileContent content;
  try {
    if (!platform.FileExists(file)) return std::nullopt;
    std::unique_ptr<ReadStream> stream = platform.OpenRead(file);
    char buffer[64 * 1024];
    for (;;) {
      const std::size_t got = stream->Read(buffer, sizeof buffer);
      // A zero-byte read ends the loop, so an empty file gives empty Bytes and an empty string is
      // decoded.
      if (got == 0) break;
      content.Bytes.append(buffer, got);
    }
    // Decoding is inside the try, so a decode failure of the caught type also makes the file count
    // as unreadable.
    content.Text = DecodeTextFile(content.Bytes);
  } catch (const KorvelError&) {
    return std::nullopt;  // locked or unreadable: Korvel skips it too
  }
  return content;
}

// Keeps the folder part with its final separator, which may be a backslash, a slash or a drive
// colon: C:\pkgs\a.xml gives C:\pkgs\, C:a.xml gives C:, and a bare a.xml gives an empty string.
std::u16string DirectoryOf(const std::u16string& file) {
  const std::size_t slash = file.find_last_of(u"\\/:");
  return slash == std::u16string::npos ? std::u16string() : file.substr(0, slash + 1);
}

// Only the node's name is lower-cased, so every name compared with the result must already be
// written in lower case.
std::u16string Lowered(const TXMLNode& node) { return Platform::Current().LowerCase(std::u16string(node.Name)); }

// True when any direct child has one of the names; grandchildren are not looked at.
bool HasChildNamed(TXMLNode& node, std::initializer_list<std::u16string_view> names) {
  for (int i = 0; i < node.ChildCount(); ++i) {
    const std::u16string name = Lowered(*node.Children.Get(i));
    for (std::u16string_view wanted : names) {
      if (name == wanted) return true;
    }
  }
  return false;
}

// Decides which top-level element is the package: one named package, or one holding a variable,
// check or install child.
bool LooksLikePackage(TXMLNode& node) {
  return Lowered(node) == u"package" || HasChildNamed(node, {u"variable", u"check", u"install"});
}

// A translation root is recognised by a type or lcid attribute, or by a messages or components
// child.
bool LooksLikeTranslation(TXMLNode& node) {
  return node.Attributes.IndexOf(u"type", true) >= 0 || node.Attributes.IndexOf(u"lcid", true) >= 0 ||
         HasChildNamed(node, {u"messages", u"components"});
}

// Applies the check rules to the direct check children of parent only; it is called once for each
// cmd and once for the package itself.
void LintChecksOf(LocatedDocument& document, TXMLNode& parent, const PackageText& text, FileReport& report) {
  for (int i = 0; i < parent.ChildCount(); ++i) {
    TXMLNode& child = *parent.Children.Get(i);
    if (Lowered(child) != u"check") continue;
    LintAttributeNames(document, child, u"check", report);
    LintCheck(document, child, text, report);
  }
}

// A package attribute as the loader reads it: with the variables replaced (they are, in the
// whole text); as written when that would pass the loader's limit.
std::u16string Read(TXMLNode& package, const PackageText& text, std::u16string_view name, std::u16string_view fallback) {
  // The fallback is used when the attribute is absent, so a default such as the priority's 50 goes
  // through the same variable replacement as a written value.
  const std::u16string written = package.Attributes.ValueOf(name, fallback);
  return text.WithVariables(written).value_or(written);
}

}  // namespace

std::optional<PackageFacts> LintPackageFile(const std::u16string& file, const std::u16string& appStartPath,
                                            std::vector<LintFinding>& findings) {
  // The report is created only after a successful read, so an unreadable file adds no finding at
  // all.
  std::optional<FileContent> content = Read(file);
  if (!content) return std::nullopt;
  FileReport report(file, findings);
  LintEncoding(content->Bytes, report);
  // The decoded text is moved into the document, which leaves content->Text in a valid but
  // unspecified state; only the document's copy is used below.
  LocatedDocument document(std::move(content->Text));
  TXMLNode* package = IntendedRoot(document.Document(), LooksLikePackage);
  // Root-place and attribute-value rules run before the missing-package test, so a file without a
  // package still gets those findings.
  LintRootPlace(document, package, "package element", report);
  LintAttributeValues(document, report);
  if (package == nullptr) {
    report.Add("KP117", {}, "the file holds no package element, so Korvel finds nothing to install in it");
    return std::nullopt;
  }
  // A missing install element is reported, but linting goes on so that variables and checks are
  // still judged.
  if (!HasChildNamed(*package, {u"install"}))
    report.Add("KP117", document.TagOf(package), "the package has no <install> element, so Korvel lists nothing of it");

  // Needs the package node, so it is built only after the null test; it takes the file's folder
  // and the decoded text's length.
  const PackageText text(package, appStartPath, DirectoryOf(file), document.Text().size());
  LintAttributeNames(document, *package, u"package", report);
  // Only direct variable and install children are walked; the direct cmd children of each install
  // element get the command rules and the rules of their own checks.
  for (int i = 0; i < package->ChildCount(); ++i) {
    TXMLNode& child = *package->Children.Get(i);
    const std::u16string name = Lowered(child);
    if (name == u"variable") {
      LintAttributeNames(document, child, u"variable", report);
      LintVariable(document, child, report);
    } else if (name == u"install") {
      LintAttributeNames(document, child, u"install", report);
      for (int k = 0; k < child.ChildCount(); ++k) {
        TXMLNode& cmd = *child.Children.Get(k);
        if (Lowered(cmd) != u"cmd") continue;
        LintAttributeNames(document, cmd, u"cmd", report);
        LintCommandPath(document, cmd, text, report);
        LintTimeout(document, cmd, text, report);
        LintIntegrity(document, cmd, text, report);
        LintChecksOf(document, cmd, text, report);
      }
    }
  }
  LintChecksOf(document, *package, text, report);

  PackageFacts facts;
  facts.File = file;
  facts.Id = Read(*package, text, u"id", u"");
  facts.Name = Read(*package, text, u"name", u"");
  // A package without a priority attribute is given the priority "50".
  facts.Priority = Read(*package, text, u"priority", u"50");
  facts.Group = Read(*package, text, u"group", u"");
  facts.Prereq = Read(*package, text, u"prereq", u"");
  // The places for the tree rules: where each value was written, or the package element's name
  // when the attribute is absent.
  facts.IdAt = document.ValueOf(package, u"id");
  facts.NameAt = document.ValueOf(package, u"name");
  facts.PrereqAt = document.ValueOf(package, u"prereq");
  return facts;
}

void LintTranslationFile(const std::u16string& file, std::vector<LintFinding>& findings) {
  std::optional<FileContent> content = Read(file);
  if (!content) return;
  FileReport report(file, findings);
  LintEncoding(content->Bytes, report);
  LocatedDocument document(std::move(content->Text));
  TXMLNode* root = IntendedRoot(document.Document(), LooksLikeTranslation);
  LintRootPlace(document, root, "translation root", report);
  LintAttributeValues(document, report);
  if (root != nullptr) LintTranslationRoot(document, *root, report);
}

// Unlike LintPackageFile, parses without a LocatedDocument and reports nothing.
std::vector<TreeInstaller> TreeInstallers(const std::u16string& appStartPath,
                                          const std::vector<std::u16string>& packageFiles) {
  Platform& platform = Platform::Current();
  std::vector<TreeInstaller> installers;
  for (const std::u16string& file : packageFiles) {
    const std::optional<FileContent> content = Read(file);
    if (!content) continue;
    TXMLFile document;
    document.LoadFromText(content->Text);
    TXMLNode* package = IntendedRoot(document.Document, LooksLikePackage);
    if (package == nullptr) continue;
    TXMLNode* install = nullptr;
    for (int i = 0; i < package->ChildCount(); ++i) {
      // There is no break, so install is overwritten each time and the last install child is the
      // one used.
      if (Lowered(*package->Children.Get(i)) == u"install") install = package->Children.Get(i);
    }
    if (install == nullptr) continue;
    const PackageText text(package, appStartPath, DirectoryOf(file), content->Text.size());
    int command = 0;
    for (int i = 0; i < install->ChildCount(); ++i) {
      TXMLNode& cmd = *install->Children.Get(i);
      if (Lowered(cmd) != u"cmd") continue;
      // Counted before the tree and existence tests, so numbers follow every cmd element from 1;
      // the second cmd is 2 even when the first was skipped.
      ++command;
      const std::optional<std::u16string> path = InstallerInTree(cmd, text);
      // A command whose installer is outside the tree, or whose file does not exist, adds no
      // entry.
      if (!path || !platform.FileExists(*path)) continue;
      TreeInstaller installer{file, command, *path, std::nullopt, {}, {}};
      try {
        // An error of the caught type leaves Digest empty and keeps its message in Error, and the
        // entry is still added.
        installer.Digest = ReadInstaller(*path, &installer.Signature);
      } catch (const KorvelError& error) {
        installer.Error = error.Message();
      }
      installers.push_back(std::move(installer));
    }
  }
  return installers;
}
