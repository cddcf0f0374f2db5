// What the package loader left out, and why: told to a planning report, never to the installer's
// user. Korvel itself loads without a trace.
#pragma once

#include <string>

class LoadTrace {
public:
  virtual ~LoadTrace() = default;
  // The package file adds nothing at all: it cannot be read, yields no package, a package check
  // does not hold, or it has no "install" element.
  virtual void PackageLeftOut(const std::u16string& fileName, const std::u16string& reason) = 0;
  // The command at position command (counted from 1 among the "install" element's "cmd"
  // elements) is not listed. name is its name as the row would show it, path the installer's
  // path as the loader made it.
  virtual void CommandLeftOut(const std::u16string& fileName, int command, const std::u16string& name,
                              const std::u16string& path, const std::u16string& reason) = 0;
};
