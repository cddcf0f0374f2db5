/*
 * Chooses a free file name and writes text to it in one of three encodings. SaveTextFile takes the
 * time and converts the text to ANSI, then hands both to WriteTextFile. WriteTextFile asks
 * FreeFileName for a name, creates the file, writes the encoded bytes and stamps the file.
 * FreeFileName works out the directory and the drive root with the save_file_rules helpers,
 * refuses drive types that cannot be written, creates missing directories and tries candidate
 * names in order.
 */
#include "installer/window/run/save_file.h"

#include "installer/window/run/save_file_rules.h"
#include "sysinfo/platform.h"

namespace {

// Every missing directory along path, outermost first. Failures show up when the file is created.
void CreateDirectories(Platform& platform, const std::u16string& directory) {
  // Starting at 1 skips a leading separator; "C:\a\b\" makes "C:", "C:\a" and "C:\a\b", and then
  // the whole path.
  for (std::size_t i = 1; i < directory.size(); ++i) {
    if (directory[i] == u'\\' || directory[i] == u'/') platform.MakeDirectory(directory.substr(0, i));
  }
  platform.MakeDirectory(directory);
}

}  // namespace

bool SaveTextFile(const std::u16string& fileName, const std::u16string& text, int alternatives, std::uint8_t encoding) {
  Platform& platform = Platform::Current();
  const std::uint64_t now = platform.UtcFileTime();
  return WriteTextFile(fileName, platform.UnicodeToAnsi(text), now, alternatives, encoding);
}

std::u16string FreeFileName(const std::u16string& fileName, int alternatives) {
  if (fileName.empty() || fileName.find(u'\0') != std::u16string::npos) return {};
  Platform& platform = Platform::Current();

  const std::u16string directory = LogDirectoryOf(fileName, platform.CurrentDirectory());
  const std::u16string root = DriveRootOf(directory);
  // A directory that starts with a separator has no root, so the drive check is skipped for it.
  if (!root.empty() && !IsWritableDriveType(platform.DriveType(root))) return {};
  CreateDirectories(platform, directory);

  // Number -1 stands for fileName itself; with 3 alternatives the names tried are the name, then
  // (0), (1) and (2).
  for (int number = -1; number < alternatives; ++number) {
    const std::u16string candidate = CandidateFileName(fileName, number);
    if (!platform.FileInUse(candidate)) return candidate;
  }
  return {};
}

bool WriteTextFile(const std::u16string& fileName, const std::string& ansiText, std::uint64_t fileTime,
                   int alternatives, std::uint8_t encoding) {
  if (ansiText.empty()) return false;
  const std::u16string chosen = FreeFileName(fileName, alternatives);
  if (chosen.empty()) return false;

  Platform& platform = Platform::Current();
  const std::unique_ptr<WriteStream> file = platform.CreateForWriting(chosen);
  bool written = false;
  // The byte-order mark goes first (none for encoding 0), and only the text's write decides the
  // result.
  if (const auto encoded = EncodeLogText(ansiText, encoding, platform)) {
    file->Write(encoded->ByteOrderMark.data(), encoded->ByteOrderMark.size());
    written = file->Write(encoded->Text.data(), encoded->Text.size()) > 0;
  }
  // The file is stamped even when nothing was written to it.
  file->SetTimes(fileTime);
  return written;
}
