/*
 * Picks a free name, writes the bytes to a .tmp sibling and renames it over the chosen name only
 * when every byte was written; failures come back as log text instead of exceptions.
 */
#include "installer/result/result_file.h"

#include <memory>

#include "sysinfo/errors.h"
#include "sysinfo/free_file_name.h"
#include "sysinfo/platform.h"

std::u16string WriteResultFile(const std::u16string& fileName, const std::string& bytes) {
  const std::u16string chosen = FreeFileName(fileName, kResultFileAlternatives);
  if (chosen.empty()) {
    return u"Datei " + fileName + u" kann nicht geschrieben werden: das Laufwerk wird nicht beschrieben, oder jeder "
                                  u"Name ist belegt.";
  }
  Platform& platform = Platform::Current();
  const std::u16string temporary = chosen + u".tmp";
  bool whole = false;
  try {
    // A short write shows as a count below bytes.size(); a KorvelError from creating or writing is
    // returned as its message.
    whole = platform.CreateForWriting(temporary)->Write(bytes.data(), bytes.size()) == bytes.size();
  } catch (const KorvelError& error) {
    return error.Message();
  }
  // The stream is closed here, so that the half-written file can go.
  if (!whole) {
    platform.RemoveFile(temporary);
    return u"Datei " + temporary + u" kann nicht vollständig geschrieben werden.";
  }
  const std::u16string refused = platform.RenameReplacing(temporary, chosen);
  if (refused.empty()) return {};
  // The rename failed, so the chosen file is as it was; only the temporary one is removed.
  platform.RemoveFile(temporary);
  return u"Datei " + chosen + u" kann nicht ersetzt werden. " + refused;
}
