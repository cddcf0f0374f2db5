#include "installer/startup/tree_listing.h"

#include <algorithm>

#include "sysinfo/ascii_case.h"

namespace {

bool IsAscii(const std::u16string& text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

// A part of a path that the file system matches against the listed names as it stands: no
// normalisation can turn it into another name, and no short (8.3) name can hide behind it.
bool IsPlainPart(const std::u16string& part) {
  if (part.empty() || part == u"." || part == u"..") return false;
  if (part.back() == u'.' || part.back() == u' ') return false;
  return part.find_first_of(u"~:*?\"<>|/") == std::u16string::npos && IsAscii(part);
}

}  // namespace

void TreeListing::Record(const std::u16string& directory, const std::vector<DirectoryEntry>& entries) {
  // A name beyond ASCII might match a part the file system's case rules fold differently from
  // ours: such a directory is not recorded, so nothing below it is ever answered here.
  for (const DirectoryEntry& entry : entries)
    if (!IsAscii(entry.Name)) return;
  std::u16string key = AsciiLowered(directory);
  for (const DirectoryEntry& entry : entries) entries_.insert(key + AsciiLowered(entry.Name));
  directories_.insert(std::move(key));
}

bool TreeListing::CertainlyMissing(const std::u16string& path) const {
  if (directories_.empty()) return false;
  const std::u16string lowered = AsciiLowered(path);
  // Every remaining part must be plain, so that the path means what its letters say.
  std::size_t split = lowered.size();
  for (std::size_t slash = lowered.rfind(u'\\'); slash != std::u16string::npos && slash > 0;
       slash = lowered.rfind(u'\\', slash - 1)) {
    const std::u16string part = lowered.substr(slash + 1, split - slash - 1);
    if (!IsPlainPart(part)) return false;
    split = slash;
    const std::u16string directory = lowered.substr(0, slash + 1);
    if (directories_.count(directory) == 0) continue;
    // The deepest recorded directory on the path: its next part decides. A part it holds is left
    // to the file system (it may be a file, or a directory the search did not enter).
    const std::size_t end = lowered.find(u'\\', slash + 1);
    return entries_.count(lowered.substr(0, end)) == 0;
  }
  return false;
}
