/*
 * Turns a command's exit code into log text, and a system error into a result code.
 */
#include "installer/window/run/result_text.h"

#include "sysinfo/number_text.h"

std::u16string GetResultText(std::uint32_t exitCode, const RunTexts& texts) {
  switch (exitCode) {
    case 0:
    case 18:
      return texts.Finished;
    case 3010:
      return texts.Finished + u" (Reboot required)";
    default:
      return texts.FailedPrefix + u" " + DecimalText(exitCode) + u" (0x" + HexText(exitCode, 8) + u")";
  }
}

std::uint32_t ResultFromSystemError(std::uint32_t error) {
  if (error == 0) return 0;
  // Only the low 16 bits survive: error 5 gives 0x80070005, and so does error 0x10005.
  return 0x80070000u | (error & 0xFFFFu);
}
