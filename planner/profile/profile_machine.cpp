/*
 * Joins a machine profile to a real package tree on disk. ProfileMachine is a FakePlatform filled
 * by DescribeMachine, and its file calls first ask DiskPath whether a path lies under the app
 * folder. Such paths are served from the tree folder or the settings file, with case-insensitive
 * lookup, and all others fall back to the fake machine.
 */
#include "planner/profile/profile_machine.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "sysinfo/ascii_case.h"
#include "sysinfo/errors.h"
#include "sysinfo/integer_text.h"
#include "sysinfo/number_text.h"
#include "xml/XMLLibLite.h"

namespace fs = std::filesystem;

namespace {

// Every path key and comparison in this file goes through this folding.
std::u16string Lowered(const std::u16string& text) {
  std::u16string out(text);
  for (char16_t& c : out) c = FakeLower(c);
  return out;
}

// A disk file read from the start, as the open file of a Windows program.
class DiskStream : public ReadStream {
public:
  DiskStream(std::ifstream file, std::uint64_t size) : file_(std::move(file)), size_(size) {}
  std::uint64_t Size() override { return size_; }
  std::uint64_t Position() override { return position_; }
  void Seek(std::uint64_t offset) override {
    // A read that hits the end leaves the fail state set, which would make seekg fail, so clearing
    // first lets a reader seek back after reading to the end.
    file_.clear();
    file_.seekg(static_cast<std::streamoff>(offset));
    position_ = offset;
  }
  std::size_t Read(void* buffer, std::size_t count) override {
    file_.read(static_cast<char*>(buffer), static_cast<std::streamsize>(count));
    const auto got = static_cast<std::size_t>(file_.gcount());
    position_ += got;
    return got;
  }

private:
  std::ifstream file_;
  std::uint64_t size_;
  std::uint64_t position_ = 0;
};

std::optional<std::array<std::uint8_t, 16>> DigestOf(const std::u16string& hex) {
  if (hex.size() != 32) return std::nullopt;
  std::array<std::uint8_t, 16> digest{};
  for (std::size_t i = 0; i < 16; ++i) {
    // Each two-digit pair goes to ParseInteger with a "$" before it; one rejected pair drops the
    // whole digest, and any text not 32 characters long gives none.
    const std::optional<std::int32_t> byte = ParseInteger(u"$" + hex.substr(2 * i, 2), HexNumbers::Pattern32);
    if (!byte) return std::nullopt;
    digest[i] = static_cast<std::uint8_t>(*byte);
  }
  return digest;
}

}  // namespace

MachineProfile ReadProfile(const fs::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) throw KorvelError(u"EProfileError", file.u16string() + u": the file cannot be read");
  // The whole file is read as bytes, and decoding and parsing run while ScopedPlatform installs a
  // freshly made FakePlatform for this scope.
  const std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
  FakePlatform western;
  ScopedPlatform scoped(western);
  return ParseProfile(DecodeTextFile(bytes), file.u16string());
}

void DescribeMachine(FakePlatform& machine, const MachineProfile& profile, const std::u16string& appPath) {
  machine.Version = profile.Version;
  machine.Architecture = profile.Architecture;
  machine.Wow64 = profile.Wow64;
  // The language number becomes four hexadecimal digits, e.g. 1033 gives 0409.
  machine.DefaultLanguage = HexText(profile.Language, 4);
  for (const auto& [name, value] : profile.Environment) machine.SetEnvironment(name, value);
  // The working directory is the app folder without its trailing backslash, which the constructor
  // guarantees.
  machine.WorkingDirectory = appPath.substr(0, appPath.size() - 1);
  machine.SetModuleFileName(appPath + u"Korvel.exe");
  machine.SetArguments({appPath + u"Korvel.exe"});
  machine.AddDirectory(u"C:\\Windows\\system32");
  for (const std::u16string& folder : profile.Folders) machine.AddDirectory(folder);
  for (const ProfileFile& file : profile.Files) {
    // Profile files exist with empty contents, and a given version text fills both version
    // strings.
    machine.AddFile(file.Path, "");
    if (!file.Version.empty()) machine.SetVersionStrings(file.Path, {file.Version, file.Version});
  }
  for (const ProfileRegistryEntry& entry : profile.Registry) {
    if (entry.Name) machine.SetRegistryValue(entry.Root, entry.View, entry.Key, *entry.Name, entry.Value);
    else machine.AddRegistryKey(entry.Root, entry.View, entry.Key);
  }
  for (const ProfileProduct& product : profile.Products) machine.SetInstalledProduct(product.Code, product.Version);
}

ProfileMachine::ProfileMachine(const MachineProfile& profile, fs::path tree, std::u16string appPath,
                               fs::path settingsFile)
    : tree_(std::move(tree)), appPath_(std::move(appPath)), settingsFile_(std::move(settingsFile)) {
  // DescribeMachine and DiskPath both cut the last character of appPath_, so it must end in a
  // backslash; an empty path becomes a lone backslash.
  if (appPath_.empty() || appPath_.back() != u'\\') appPath_ += u'\\';
  DescribeMachine(*this, profile, appPath_);
  // Only files whose md5 yields a digest are stored, keyed by their lowered path.
  for (const ProfileFile& file : profile.Files)
    if (std::optional<std::array<std::uint8_t, 16>> digest = DigestOf(file.MD5))
      digests_.emplace_back(Lowered(file.Path), *digest);
}

std::optional<fs::path> ProfileMachine::DiskPath(const std::u16string& path) {
  if (tree_.empty()) return std::nullopt;
  std::u16string normal = path;
  std::replace(normal.begin(), normal.end(), u'/', u'\\');
  const std::u16string root = appPath_.substr(0, appPath_.size() - 1);
  if (Lowered(normal.substr(0, root.size())) != Lowered(root)) return std::nullopt;
  // The character after the root must be a separator, so C:\Korvel2 is not taken as lying inside
  // C:\Korvel.
  if (normal.size() > root.size() && normal[root.size()] != u'\\') return std::nullopt;
  // The parts below the root, with "." and empty parts dropped and ".." taking one back; trailing
  // dots and blanks go, as Windows drops them.
  std::vector<std::u16string> parts;
  std::size_t at = root.size();
  while (at < normal.size()) {
    const std::size_t next = std::min(normal.find(u'\\', at + 1), normal.size());
    std::u16string part = normal.substr(at + 1, next - at - 1);
    at = next;
    while (!part.empty() && (part.back() == u'.' || part.back() == u' ') && part != u"..") part.pop_back();
    if (part.empty()) continue;
    if (part == u"..") {
      // Climbing above the app folder leaves the tree, so the path is then not a disk path.
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
      continue;
    }
    parts.push_back(std::move(part));
  }
  // Only the app folder's korvel.xml, in any case, maps to the settings file when one was given;
  // e.g. C:\Korvel\tools\..\Korvel.XML reduces to that single part.
  if (!settingsFile_.empty() && parts.size() == 1 && Lowered(parts[0]) == u"korvel.xml") return settingsFile_;
  fs::path disk = tree_;
  bool found = true;
  for (const std::u16string& part : parts) {
    std::error_code error;
    // Each part is first tried as written. Once a part matches neither as written nor in another
    // case, found stays false and the rest are appended as given, so the result does not exist.
    if (found && !fs::exists(disk / fs::path(part), error)) {
      // The name in another case, as Windows would find it.
      found = false;
      const std::u16string wanted = Lowered(part);
      for (fs::directory_iterator it(disk, error), end; !error && it != end; it.increment(error)) {
        const std::u16string name = it->path().filename().u16string();
        if (Lowered(name) == wanted) {
          disk /= it->path().filename();
          found = true;
          break;
        }
      }
      if (found) continue;
    }
    disk /= fs::path(part);
  }
  return disk;
}

bool ProfileMachine::FileExists(const std::u16string& path) {
  const std::optional<fs::path> disk = DiskPath(path);
  if (!disk) return FakePlatform::FileExists(path);
  std::error_code error;
  return fs::is_regular_file(*disk, error);
}

std::unique_ptr<ReadStream> ProfileMachine::OpenRead(const std::u16string& path) {
  const std::optional<fs::path> disk = DiskPath(path);
  if (!disk) return FakePlatform::OpenRead(path);
  std::error_code error;
  // The size is taken before opening, and a missing path, a directory or any filesystem error
  // raises EFOpenError.
  const std::uintmax_t size = fs::is_regular_file(*disk, error) ? fs::file_size(*disk, error) : 0;
  std::ifstream file(*disk, std::ios::binary);
  if (error || !file || !fs::is_regular_file(*disk, error))
    throw EFOpenError(u"Datei " + path + u" kann nicht geöffnet werden. ");
  return std::make_unique<DiskStream>(std::move(file), size);
}

std::optional<std::vector<DirectoryEntry>> ProfileMachine::ListDirectory(const std::u16string& directory) {
  const std::optional<fs::path> disk = DiskPath(directory);
  if (!disk) return FakePlatform::ListDirectory(directory);
  std::error_code error;
  if (!fs::is_directory(*disk, error)) return std::nullopt;
  std::vector<DirectoryEntry> entries;
  for (fs::directory_iterator it(*disk, error), end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    DirectoryEntry entry;
    entry.Name = it->path().filename().u16string();
    entry.IsDirectory = it->is_directory(ignored);
    entry.IsLink = it->is_symlink(ignored);
    entries.push_back(std::move(entry));
  }
  // An error partway through the listing gives no listing at all rather than a partial one.
  if (error) return std::nullopt;
  // NTFS lists names in the order of their upper-case forms.
  std::sort(entries.begin(), entries.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
    return AsciiUppered(a.Name) < AsciiUppered(b.Name);
  });
  entries.insert(entries.begin(), {DirectoryEntry{u".", true, false}, DirectoryEntry{u"..", true, false}});
  return entries;
}

std::u16string ProfileMachine::DirectoryIdentity(const std::u16string& path) {
  const std::optional<fs::path> disk = DiskPath(path);
  if (!disk) return FakePlatform::DirectoryIdentity(path);
  std::error_code error;
  const fs::path canonical = fs::canonical(*disk, error);
  // The canonical path identifies a folder, so two spellings of one folder compare equal; a
  // failure or a non-directory gives an empty identity.
  return error || !fs::is_directory(canonical, error) ? std::u16string() : canonical.u16string();
}

VersionStrings ProfileMachine::ReadVersionStrings(const std::u16string& path) {
  // The version resources of the tree's own files are not read: they count as files without one.
  if (DiskPath(path)) return {};
  return FakePlatform::ReadVersionStrings(path);
}

std::optional<std::array<std::uint8_t, 16>> ProfileMachine::KnownMD5(const std::u16string& path) {
  if (DiskPath(path)) return std::nullopt;  // read from the disk
  const std::u16string key = Lowered(path);
  // Lookup is by the exact lowered full path, and variables in path are not expanded here.
  for (const auto& [file, digest] : digests_)
    if (file == key) return digest;
  return std::nullopt;
}
