// Linting one package file or one translation file: reads it and runs the rules of one file.
// And, read the same way, the installer files that the commands of package files name in the tree.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "planner/lint/package_lint.h"
#include "planner/lint/tree_rules.h"
#include "sysinfo/platform.h"
#include "sysinfo/sha256.h"

// Adds the findings of one package file and returns what the tree rules need of it; nothing
// when the file cannot be read or holds no element.
std::optional<PackageFacts> LintPackageFile(const std::u16string& file, const std::u16string& appStartPath,
                                            std::vector<LintFinding>& findings);
// Adds the findings of one translation file.
void LintTranslationFile(const std::u16string& file, std::vector<LintFinding>& findings);

// One command of a package file whose installer file is in the tree, and what that file is.
struct TreeInstaller {
  std::u16string PackageFile;
  int Command = 0;      // its place among the cmd elements of the package's install element, from 1
  std::u16string Path;  // the installer file
  std::optional<Sha256Digest> Digest;  // none when the file cannot be read, for the reason in Error
  std::u16string Error;
  SignatureFacts Signature;  // what the machine's trust check says of the same open file
};

// The commands of packageFiles (full paths, in discovery order) whose installer file lies in the
// tree (as KP114 judges it: the loader's replacements, the package folder in front of a relative
// path) and exists, each file read once through Platform::Current() for its digest and
// signature; by file in the order given, then by command. The commands are those of the
// package's last "install" element, which Korvel reads, numbered as Korvel's "not offered" list
// numbers them. A package file that cannot be read adds nothing.
std::vector<TreeInstaller> TreeInstallers(const std::u16string& appStartPath,
                                          const std::vector<std::u16string>& packageFiles);
