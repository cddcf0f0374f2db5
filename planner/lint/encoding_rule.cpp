// KP115: a UTF-8 file without a byte-order mark.
#include <cstdint>
#include <cstdio>

#include "planner/lint/file_rules.h"
#include "sysinfo/errors.h"

namespace {

// The length of the well-formed UTF-8 sequence at i (no overlong forms, no surrogates, nothing
// above U+10FFFF), or 0.
std::size_t SequenceAt(std::string_view bytes, std::size_t i, std::uint32_t& code) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned lead = b(i);
  std::size_t length;
  std::uint32_t least;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, least = 0x80, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, least = 0x800, code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, least = 0x10000, code = lead & 0x07;
  } else {
    return 0;
  }
  if (bytes.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (b(i + k) & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool StartsWith(std::string_view bytes, std::string_view mark) { return bytes.substr(0, mark.size()) == mark; }

}  // namespace

void LintEncoding(std::string_view bytes, FileReport& report) {
  if (StartsWith(bytes, "\xFF\xFE") || StartsWith(bytes, "\xFE\xFF") || StartsWith(bytes, "\xEF\xBB\xBF")) return;
  std::size_t first = bytes.size();
  std::uint32_t firstCode = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    std::uint32_t code = 0;
    const std::size_t length = SequenceAt(bytes, i, code);
    if (length == 0) return;  // not UTF-8: the ANSI reading is meant
    if (first == bytes.size()) first = i, firstCode = code;
    i += length;
  }
  if (first == bytes.size()) return;  // plain ASCII reads the same either way
  // Everything before the first non-ASCII byte is ASCII: one byte, one character in any reading.
  std::u16string before;
  before.reserve(first);
  for (std::size_t i = 0; i < first; ++i) before += static_cast<char16_t>(bytes[i]);
  const std::string character(bytes.substr(first, SequenceAt(bytes, first, firstCode)));
  char hex[16];
  std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(firstCode));
  // Control characters and line separators are named by number only, to keep the message one line.
  const bool showable = firstCode >= 0xA0 && firstCode != 0x2028 && firstCode != 0x2029;
  report.Add("KP115", LineIndex(before).At(first),
             "UTF-8 text without a byte-order mark: Korvel reads it in the ANSI code page, so " +
                 (showable ? "\"" + character + "\" (" + hex + ")" : std::string(hex)) +
                 " and every other non-ASCII character read wrong; save it with a UTF-8 byte-order mark");
}
