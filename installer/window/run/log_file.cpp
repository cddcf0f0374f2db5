/*
 * Writes the run's log once, as ANSI text, to the first free name and stamps the file with a
 * single time.
 */
#include "installer/window/run/log_file.h"

#include "sysinfo/free_file_name.h"
#include "sysinfo/platform.h"

bool WriteLogFile(const std::u16string& fileName, const std::u16string& text) {
  Platform& platform = Platform::Current();
  // The time is taken before conversion and writing, so all three file times record when the write
  // began.
  const std::uint64_t now = platform.UtcFileTime();
  const std::string ansiText = platform.UnicodeToAnsi(text);
  if (ansiText.empty()) return false;
  const std::u16string chosen = FreeFileName(fileName, kLogFileAlternatives);
  if (chosen.empty()) return false;

  const std::unique_ptr<WriteStream> file = platform.CreateForWriting(chosen);
  const bool written = file->Write(ansiText.data(), ansiText.size()) > 0;
  file->SetTimes(now);
  return written;
}
