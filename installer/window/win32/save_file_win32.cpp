/*
 * Writes the log text to a file. SaveTextFile converts the text to ANSI and takes the current UTC
 * time. WriteTextFile checks the name and the drive type, creates missing directories and picks
 * the first candidate name that IsFileInUse reports as free. It then creates that file without
 * sharing, writes the encoded byte order mark and text, and sets all three file times to the given
 * time.
 */
#include <windows.h>

#include <algorithm>
#include <vector>

#include "sysinfo/errors.h"
#include "sysinfo/win32/win32_text.h"
#include "sysinfo/platform.h"
#include "installer/window/run/save_file.h"
#include "installer/window/run/save_file_rules.h"
#include "sysinfo/win32/unique_handle.h"

namespace {

std::u16string CurrentDirectory() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (n == 0) return {};
    // On success GetCurrentDirectoryW returns the length without the NUL, which is below the
    // buffer size. When the buffer is too small it returns the size needed with the NUL, and the
    // loop grows the buffer and tries again. A return of 0 means failure and gives an empty
    // string.
    if (n < buffer.size()) return std::u16string(reinterpret_cast<const char16_t*>(buffer.data()), n);
    buffer.resize(n);
  }
}

// Every missing directory along path, outermost first. Failures show up when the file is created.
void CreateDirectories(const std::u16string& directory) {
  // The loop starts at 1, so a leading separator makes no empty name. Each prefix ending before a
  // separator is created: C:\a\b gives C:, then C:\a, then C:\a\b. Errors, such as a directory
  // that already exists, are ignored.
  for (std::size_t i = 1; i < directory.size(); ++i) {
    if (directory[i] == u'\\' || directory[i] == u'/') CreateDirectoryW(W(directory.substr(0, i)), nullptr);
  }
  CreateDirectoryW(W(directory), nullptr);
}

// Writes all of bytes; returns how many were written.
std::size_t WriteAll(HANDLE file, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // Each write takes at most 0x10000000 bytes, which fits a DWORD. A failed write or one that
    // writes nothing ends the loop, so the result can be less than bytes.size().
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 0x10000000));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) break;
    done += written;
  }
  return done;
}

}  // namespace

bool SaveTextFile(const std::u16string& fileName, const std::u16string& text, int alternatives, std::uint8_t encoding) {
  const std::uint64_t now = GetUTCFileTime();
  return WriteTextFile(fileName, Platform::Current().UnicodeToAnsi(text), now, alternatives, encoding);
}

bool WriteTextFile(const std::u16string& fileName, const std::string& ansiText, std::uint64_t fileTime,
                   int alternatives, std::uint8_t encoding) {
  // An empty name or text, or a name holding a NUL, gives false without touching the disk.
  if (fileName.empty() || ansiText.empty() || HoldsNul(fileName)) return false;

  const std::u16string directory = LogDirectoryOf(fileName, CurrentDirectory());
  const std::u16string root = DriveRootOf(directory);
  // A drive type that is not writable gives false without raising; an empty root skips the check.
  if (!root.empty() && !IsWritableDriveType(GetDriveTypeW(W(root)))) return false;
  CreateDirectories(directory);

  std::u16string chosen;
  // The loop tries alternatives + 1 numbers, starting at -1: with 3 alternatives it tries -1, 0, 1
  // and 2.
  for (int number = -1; number < alternatives; ++number) {
    const std::u16string candidate = CandidateFileName(fileName, number);
    if (!IsFileInUse(candidate)) {
      chosen = candidate;
      break;
    }
  }
  // When every candidate is in use the result is false and nothing is raised.
  if (chosen.empty()) return false;

  // Share mode 0 keeps anyone else from opening the file while it is written. CREATE_ALWAYS
  // truncates a file that no one holds.
  UniqueHandle file(CreateFileW(W(chosen), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    // A name that IsFileInUse reports as free but that still cannot be created raises
    // EFCreateError, naming the file and giving the system's error text.
    throw EFCreateError(u"Datei " + chosen + u" kann nicht erstellt werden. " + SystemErrorText(GetLastError()));
  }

  bool written = false;
  // The result reflects only the text bytes, not the byte order mark. When EncodeLogText gives
  // nothing, the result is false, but the file has already been created and still gets its time
  // stamp.
  if (const auto encoded = EncodeLogText(ansiText, encoding, Platform::Current())) {
    WriteAll(file.get(), encoded->ByteOrderMark);
    written = WriteAll(file.get(), encoded->Text) > 0;
  }

  FILETIME stamp;
  // The 64-bit time is split into the two halves that FILETIME holds, and one stamp is used for
  // the creation, access and write times.
  stamp.dwLowDateTime = static_cast<DWORD>(fileTime & 0xFFFFFFFFu);
  stamp.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);
  SetFileTime(file.get(), &stamp, &stamp, &stamp);
  return written;
}

bool IsFileInUse(const std::u16string& fileName) {
  const DWORD attributes = GetFileAttributesW(W(fileName));
  // A name whose attributes cannot be read, usually because it does not exist, counts as free.
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  // A directory counts as in use, because no file can take its name.
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return true;
  // An open without sharing fails while any other handle to the file is open, even one that shares
  // everything. The handle is closed again at once.
  UniqueHandle file(CreateFileW(W(fileName), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  return !file;
}

std::uint64_t GetUTCFileTime() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  // The two halves are joined into the 64-bit count of 100-nanosecond intervals that FILETIME
  // holds.
  return (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}
