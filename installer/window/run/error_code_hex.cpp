/*
 * Formats exit codes as eight hex digits, turning a zero code into the thread's last system error
 * as a result code.
 */
#include "installer/window/run/error_code_hex.h"

#include "sysinfo/number_text.h"
#include "sysinfo/platform.h"

std::uint32_t ResultFromSystemError(std::uint32_t error) {
  if (error == 0) return 0;
  // Only the low 16 bits survive: error 0x12345 gives 0x80072345.
  return 0x80070000u | (error & 0xFFFFu);
}

std::u16string FormatErrorCodeHex(std::uint32_t code, std::uint32_t lastError) {
  const std::uint32_t value = code != 0 ? code : ResultFromSystemError(lastError);
  return HexText(value, 8);
}

std::u16string ErrorCodeHex(std::uint32_t code) {
  return FormatErrorCodeHex(code, code != 0 ? 0 : Platform::Current().LastSystemError());
}
