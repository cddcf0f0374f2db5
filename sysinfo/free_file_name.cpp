/*
 * Finds the name a file is written under. The file's directory is resolved against the current
 * directory, and a drive of refused type ends the search. Missing directories are then created,
 * and the plain name and its numbered alternatives are tried until the platform reports one not in
 * use. All platform calls happen in FreeFileName and CreateDirectories; the other functions only
 * work on strings.
 */
#include "sysinfo/free_file_name.h"

#include "sysinfo/errors.h"
#include "sysinfo/number_text.h"
#include "sysinfo/platform.h"

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

std::size_t LastComponentStart(const std::u16string& name) {
  // A colon counts as a cut too, so in "C:x.txt" the last component starts after "C:".
  const std::size_t cut = name.find_last_of(u"\\/:");
  return cut == std::u16string::npos ? 0 : cut + 1;
}

std::u16string WithBackslash(std::u16string directory) {
  if (!directory.empty() && !IsSeparator(directory.back())) directory += u'\\';
  return directory;
}

// Every missing directory along path, outermost first. Failures show up when the file is created.
void CreateDirectories(Platform& platform, const std::u16string& directory) {
  // Starting at 1 means a leading separator never yields an empty prefix. For "C:\a\b\" the
  // prefixes "C:", "C:\a" and "C:\a\b" are made, then the whole directory.
  for (std::size_t i = 1; i < directory.size(); ++i) {
    if (IsSeparator(directory[i])) platform.MakeDirectory(directory.substr(0, i));
  }
  platform.MakeDirectory(directory);
}

}  // namespace

std::u16string DirectoryOfFile(const std::u16string& fileName, const std::u16string& currentDirectory) {
  const std::u16string directory = fileName.substr(0, LastComponentStart(fileName));
  if (directory.empty()) return WithBackslash(currentDirectory);
  const bool hasDrive = directory.size() >= 2 && directory[1] == u':' && IsDriveLetter(directory[0]);
  if (hasDrive || IsSeparator(directory[0])) return directory;
  // A relative folder would otherwise have its first letter taken for a drive.
  return WithBackslash(currentDirectory) + directory;
}

std::u16string DriveRootOf(const std::u16string& directory) {
  if (directory.empty() || IsSeparator(directory[0])) return {};
  return std::u16string(1, directory[0]) + u":\\";
}

bool IsWritableDriveType(std::uint32_t driveType) {
  return driveType == 2 || driveType == 3 || driveType == 4 || driveType == 6;
}

std::u16string CandidateFileName(const std::u16string& fileName, int number) {
  if (number < 0) return fileName;
  const std::size_t dot = fileName.rfind(u'.');
  // A dot before the last component's start belongs to a folder, so "dir.v1\log" has no extension
  // and becomes "dir.v1\log(0)".
  const bool hasExtension = dot != std::u16string::npos && dot >= LastComponentStart(fileName);
  const std::u16string base = hasExtension ? fileName.substr(0, dot) : fileName;
  const std::u16string ext = hasExtension ? fileName.substr(dot) : std::u16string();
  return base + u"(" + DecimalText(number) + u")" + ext;
}

std::u16string FreeFileName(const std::u16string& fileName, int alternatives) {
  if (fileName.empty() || fileName.find(u'\0') != std::u16string::npos) return {};
  Platform& platform = Platform::Current();

  const std::u16string directory = DirectoryOfFile(fileName, platform.CurrentDirectory());
  const std::u16string root = DriveRootOf(directory);
  if (!root.empty() && !IsWritableDriveType(platform.DriveType(root))) return {};
  CreateDirectories(platform, directory);

  // Number -1 is the plain name, so with alternatives 3 the tries are name, name(0), name(1) and
  // name(2).
  for (int number = -1; number < alternatives; ++number) {
    const std::u16string candidate = CandidateFileName(fileName, number);
    if (!platform.FileInUse(candidate)) return candidate;
  }
  return {};
}
