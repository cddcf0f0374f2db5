/*
 * Thin adapters that give facts about the machine and its files as plain strings and numbers:
 * program path, OS architecture and version, a version text in hex, file versions, MD5 digests,
 * environment expansion, WOW64 state, user language and file listings.
 */
#include "installer/startup/system_facts.h"

#include "sysinfo/md5.h"
#include "installer/startup/file_search.h"
#include "sysinfo/file_version.h"
#include "sysinfo/os_info.h"
#include "sysinfo/paths.h"
#include "sysinfo/platform.h"
#include "sysinfo/version.h"

std::u16string ApplicationPath() { return AppStartPath(); }

std::u16string SystemArchName() { return CurrentOS().ArchName(); }

std::u16string SystemVersionHex() { return CurrentOS().Version.ToHex(); }

std::u16string SystemVersionText() { return CurrentOS().Version.ToString(); }

std::u16string VersionHex(const std::u16string& text) {
  TVersion version;
  // What Parse returns is not looked at; whatever version it leaves is what ToHex writes.
  version.Parse(text);
  return version.ToHex();
}

std::u16string FileVersionOf(const std::u16string& path) { return FileVersionText(path); }

std::u16string FileDigestHex(const std::u16string& path) { return DigestHex(FileMD5(path)); }

std::u16string ExpandEnvironmentText(const std::u16string& text) { return ExpandEnvironment(text); }

bool RunsOnWow64() { return IsWow64(); }

std::uint32_t UserLanguageID() { return static_cast<std::uint32_t>(UserLanguage().LanguageID); }

std::vector<std::u16string> FilesBelow(const std::u16string& start, bool recursive, const std::u16string& mask) {
  // Each call starts from an empty list, so the result holds this search alone.
  std::vector<std::u16string> files;
  FindFiles(start, recursive, files, mask);
  return files;
}
