// The machine a plan runs on: the in-memory machine of a profile (its release, architecture,
// language, environment, files and folders, registry and installed products), with the package
// tree read from the real disk.
//
// Korvel sits in the tree's folder, which the machine shows at appPath (a Windows path ending
// with a backslash, "C:\Korvel\" unless the plan says otherwise). Below appPath every question
// about files goes to the disk folder: names are matched without regard to ASCII case, as
// Windows does, and listings come sorted as NTFS lists them. Everywhere else the profile
// answers. Nothing is ever written to the disk: what the program would write stays in memory.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "planner/profile/machine_profile.h"
#include "sysinfo/fake/fake_platform.h"

// Gives machine what profile says of it, with Korvel at appPath (ending with a backslash): the
// release, architecture, language, environment, files and folders, registry and installed
// products, and Korvel's program file and command line.
void DescribeMachine(FakePlatform& machine, const MachineProfile& profile, const std::u16string& appPath);

// A copy is a machine of its own, as with FakePlatform: made once and copied, a machine serves
// many plans that must not see each other's doings.
class ProfileMachine : public FakePlatform {
public:
  // settingsFile, when not empty, is a disk file that the machine shows as "Korvel.XML" in
  // appPath, in place of any the tree holds. With an empty tree the whole machine is in memory,
  // the tree too (for tests and fuzzing, which add its files with AddFile).
  ProfileMachine(const MachineProfile& profile, std::filesystem::path tree, std::u16string appPath,
                 std::filesystem::path settingsFile = {});

  const std::u16string& AppPath() const { return appPath_; }
  // The disk path that path names below appPath, whether or not it exists; nothing for a path
  // elsewhere, or one that leaves the tree through "..".
  std::optional<std::filesystem::path> DiskPath(const std::u16string& path);

  bool FileExists(const std::u16string& path) override;
  std::unique_ptr<ReadStream> OpenRead(const std::u16string& path) override;
  std::optional<std::vector<DirectoryEntry>> ListDirectory(const std::u16string& directory) override;
  std::u16string DirectoryIdentity(const std::u16string& path) override;
  VersionStrings ReadVersionStrings(const std::u16string& path) override;
  std::optional<std::array<std::uint8_t, 16>> KnownMD5(const std::u16string& path) override;

private:
  std::filesystem::path tree_;
  std::u16string appPath_;
  std::filesystem::path settingsFile_;
  std::vector<std::pair<std::u16string, std::array<std::uint8_t, 16>>> digests_;  // lowered path, digest
};

// Reads the profile in a disk file, decoded as Korvel decodes its files (by byte-order mark, in a
// western ANSI code page without one). Raises KorvelError ("EProfileError") when the file cannot
// be read and as ParseProfile does.
MachineProfile ReadProfile(const std::filesystem::path& file);
