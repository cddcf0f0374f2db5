// What the package search saw of the tree below the program's folder, kept so that the loader
// need not ask the file system about every installer that is not there: on Windows each such
// question is a kernel round trip, and thousands of packages ask thousands of them.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "sysinfo/platform.h"

class TreeListing {
public:
  // Notes the entries of directory (a path ending with a backslash, as the search formed it).
  // Listing the same directory under two spellings keeps the names of both.
  void Record(const std::u16string& directory, const std::vector<DirectoryEntry>& entries);

  // True only when path certainly names nothing: it lies in a recorded directory, and the first
  // of its remaining parts is not among that directory's names. Anything the file system would
  // read differently from the names as listed (".", "..", trailing dots or spaces, short names,
  // streams, wildcards, forward slashes, letters beyond ASCII) or anything outside the recorded
  // tree is left to the file system: false.
  bool CertainlyMissing(const std::u16string& path) const;

private:
  std::unordered_set<std::u16string> directories_;  // recorded directories, ASCII letters lowered
  std::unordered_set<std::u16string> entries_;      // directory + name of each entry, lowered alike
};
