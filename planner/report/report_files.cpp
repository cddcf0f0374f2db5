/*
 * Collects every file whose extension is .json, in any ASCII case, below each given folder, and
 * sorts each folder's list by path. Folders are taken in the order given. Each file is read whole
 * into one reused byte buffer and handed to the ReportBuilder, or recorded as unreadable with its
 * reason. The number of files found, read or not, goes to Finish along with the folders.
 */
#include "planner/report/report_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "sysinfo/ascii_case.h"
#include "sysinfo/errors.h"

namespace fs = std::filesystem;

namespace {

// No result file Korvel writes comes near this; a larger file is not read into memory.
constexpr std::uintmax_t kLargestResultFile = 64u << 20;

// The result files below folder, in the order of their paths.
std::vector<fs::path> ResultFilesBelow(const std::u16string& folder) {
  std::error_code error;
  const fs::path root(folder);
  if (!fs::is_directory(root, error))
    throw KorvelError(u"EReportError", folder + u": no such folder");
  std::vector<fs::path> files;
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
  // The increment takes an error code, so a listing that fails partway ends the loop and is thrown
  // below as KorvelError rather than as a filesystem exception; folders denied to the process are
  // skipped.
  for (; !error && it != end; it.increment(error)) {
    std::error_code kind;
    // The entry kind's own error is ignored: an entry whose type cannot be read counts as not a
    // regular file and is passed over.
    if (AsciiLowered(it->path().extension().u16string()) == u".json" && it->is_regular_file(kind))
      files.push_back(it->path());
  }
  if (error) throw KorvelError(u"EReportError", folder + u": the folder cannot be read to its end");
  std::sort(files.begin(), files.end());
  return files;
}

// The file's contents into bytes; false with the reason when it cannot be read whole.
bool ReadWhole(const fs::path& file, std::string& bytes, std::u16string& reason) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) {
    reason = u"the file cannot be opened";
    return false;
  }
  // tellg gives -1 when seeking fails, which the check below turns into a reason.
  stream.seekg(0, std::ios::end);
  const std::streamoff size = stream.tellg();
  stream.seekg(0, std::ios::beg);
  if (size < 0 || !stream) {
    reason = u"the file cannot be read";
    return false;
  }
  // 64u << 20 is 67,108,864 bytes; the check comes before resize, so an oversized file is never
  // allocated.
  if (static_cast<std::uintmax_t>(size) > kLargestResultFile) {
    reason = u"the file is too large for a result file (over 64 MB)";
    return false;
  }
  bytes.resize(static_cast<std::size_t>(size));
  stream.read(bytes.data(), size);
  if (stream.gcount() != size) {
    reason = u"the file cannot be read";
    return false;
  }
  return true;
}

}  // namespace

Report ReadFleet(const std::vector<std::u16string>& folders, bool allRuns) {
  ReportBuilder builder(allRuns);
  std::uint32_t found = 0;
  // One buffer serves every file: ReadWhole resizes it for each, so its capacity carries over.
  std::string bytes;
  for (const std::u16string& folder : folders) {
    for (const fs::path& file : ResultFilesBelow(folder)) {
      ++found;
      std::u16string reason;
      if (ReadWhole(file, bytes, reason)) builder.AddFile(file.u16string(), bytes);
      else builder.AddUnreadable(file.u16string(), reason);
    }
  }
  return builder.Finish(folders, found);
}
