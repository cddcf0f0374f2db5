#include "installer/startup/file_search.h"

#include <unordered_set>

#include "installer/startup/tree_listing.h"
#include "sysinfo/platform.h"

namespace {

bool Match(const std::u16string& name, const std::u16string& mask) {
  // Greedy matching that remembers the last "*" and widens its run when the rest fails:
  // linear space, no recursion, at most name.size() * mask.size() steps.
  std::size_t n = 0, m = 0;
  std::size_t starMask = std::u16string::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == u'?' || (mask[m] != u'*' && mask[m] == name[n]))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == u'*') {
      starMask = m++;
      starName = n;
    } else if (starMask != std::u16string::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == u'*') ++m;
  return m == mask.size();
}

}  // namespace

bool WildcardMatch(const std::u16string& name, const std::u16string& mask, bool ignoreCase) {
  if (!ignoreCase) return Match(name, mask);
  Platform& os = Platform::Current();
  return Match(os.LowerCase(name), os.LowerCase(mask));
}

void SearchDirectory(const std::u16string& directory, bool recursive, std::vector<std::u16string>& results,
                     const std::u16string& lowerMask, TreeListing* listing) {
  Platform& os = Platform::Current();
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // Identities of the directories searched so far: a directory reached a second time is not
  // searched again. Only a link can lead back to a place or lead to it twice, and asking a
  // directory for its identity costs a device request on Windows; so the directories searched
  // before the first link shows up are only noted (their parent's note and their own name, the
  // start directory's its whole path), and asked when it does.
  std::unordered_set<std::u16string> searched;
  struct Noted {
    std::size_t parent;
    std::u16string name;
  };
  std::vector<Noted> noted;
  bool linkSeen = false;

  const auto identifyNoted = [&] {
    std::vector<const std::u16string*> names;
    std::u16string earlier;
    for (std::size_t i = 0; i < noted.size(); ++i) {
      names.clear();
      for (std::size_t at = i; at != kNone; at = noted[at].parent) names.push_back(&noted[at].name);
      earlier.clear();
      for (auto name = names.rbegin(); name != names.rend(); ++name) earlier += **name;
      const std::u16string identity = os.DirectoryIdentity(earlier);
      if (!identity.empty()) searched.insert(identity);
    }
    noted = {};
  };

  // One frame per directory being listed; path holds the directory of the top frame, and each
  // frame remembers how long its own directory's path is and where it is noted.
  struct Frame {
    std::size_t pathLength;
    std::size_t note;
    std::vector<DirectoryEntry> entries;
    std::size_t next = 0;
  };
  std::vector<Frame> stack;
  std::u16string path = directory;

  // Enters path, whose last part is name, reached from the directory noted at parent.
  const auto enter = [&](bool isLink, std::size_t parent, const std::u16string& name) {
    if (isLink && !linkSeen) {
      linkSeen = true;
      identifyNoted();
    }
    std::size_t note = kNone;
    if (linkSeen) {
      const std::u16string identity = os.DirectoryIdentity(path);
      if (identity.empty() ? isLink : !searched.insert(identity).second) return;
    } else {
      note = noted.size();
      noted.push_back({parent, name});
    }
    auto entries = os.ListDirectory(path);
    if (!entries) return;
    if (listing != nullptr) listing->Record(path, *entries);
    stack.push_back({path.size(), note, std::move(*entries)});
  };

  enter(false, kNone, directory);
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.entries.size()) {
      stack.pop_back();
      continue;
    }
    const DirectoryEntry& entry = frame.entries[frame.next++];
    path.resize(frame.pathLength);
    if (entry.Name == u"." || entry.Name == u"..") continue;
    if (entry.IsDirectory) {
      if (recursive) {
        const std::u16string name = entry.Name + u'\\';
        path += name;
        enter(entry.IsLink, frame.note, name);  // may move frame: nothing below uses it
      }
      continue;
    }
    if (WildcardMatch(entry.Name, lowerMask, true)) results.push_back(path + entry.Name);
  }
}

void FindFiles(const std::u16string& directory, bool recursive, std::vector<std::u16string>& results,
               const std::u16string& mask, TreeListing* listing) {
  if (directory.empty()) return;
  const std::u16string lowerMask = Platform::Current().LowerCase(mask);
  const std::u16string start = directory.back() == u'\\' ? directory : directory + u'\\';
  SearchDirectory(start, recursive, results, lowerMask, listing);
}
