// What the package loader leaves out, and why: a whole package file, or one of its commands.
// KorvelPlan prints it as "Not offered" (planner/plan/plan_text.cpp) and writes it to its JSON;
// with /result Korvel writes it to the result file (installer/result/result_reporter.h). The
// window never shows it, and without /result Korvel loads without a trace.
//
// The reasons are made where the decision is:
// - for a whole file, in package_loader.cpp: it cannot be read, is too large written out or
//   once its placeholders are replaced, holds no element, a package check does not hold
//   ("package check: " and the check's reason), or it has no install element;
// - for a command, in package_loader.cpp: its arch does not match, it names nothing to check
//   while integrity is required (kNoIntegrityReason), its installer file does not exist, or a
//   command check does not hold ("command check: " and the check's reason);
// - the reason of a check (os, file, filever, md5, ...) in condition_check.cpp (EvaluateCheck).
#pragma once

#include <string>
#include <vector>

// The package a left-out file or command belongs to, as its package element names it (its "id"
// and "group" attributes, the group untranslated); both empty when the file yields no element.
// With it a reader of many machines' results finds the rows the package has elsewhere.
struct PackageNames {
  std::u16string Id;
  std::u16string Group;
};

class LoadTrace {
public:
  virtual ~LoadTrace() = default;
  // The package file adds nothing at all: it cannot be read, yields no package, a package check
  // does not hold, or it has no "install" element.
  virtual void PackageLeftOut(const std::u16string& fileName, const PackageNames& package,
                              const std::u16string& reason) = 0;
  // The command at position command (counted from 1 among the "install" element's "cmd"
  // elements) is not listed. name is its name as the row would show it, path the installer's
  // path as the loader made it.
  virtual void CommandLeftOut(const std::u16string& fileName, const PackageNames& package, int command,
                              const std::u16string& name, const std::u16string& path,
                              const std::u16string& reason) = 0;
};

// A package file, or one of its commands, that the loader did not list.
struct NotOffered {
  std::u16string File;
  int Command = 0;  // 0: the whole file; else the command's position among the file's "cmd" elements (from 1)
  std::u16string Name;
  std::u16string Path;
  std::u16string Reason;
  PackageNames Package;
};

// A trace that keeps what it is told, in the order it was told.
class NotOfferedList : public LoadTrace {
public:
  std::vector<NotOffered> Items;

  void PackageLeftOut(const std::u16string& fileName, const PackageNames& package,
                      const std::u16string& reason) override;
  void CommandLeftOut(const std::u16string& fileName, const PackageNames& package, int command,
                      const std::u16string& name, const std::u16string& path, const std::u16string& reason) override;
};

// Appends the JSON field "notOffered": an array with one object per item (file, command, id,
// group or null, name, path, reason), each on a line of its own that starts with indent.
void WriteNotOffered(std::string& out, const std::vector<NotOffered>& items, const char* indent);
