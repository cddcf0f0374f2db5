/*
 * Turns version texts into four 16-bit parts and back. SplitQuoted cuts the text at blanks, then
 * at full stops, ReadVersionNumber reads each part, and Parse keeps its low 16 bits. ToHex gives
 * the fixed-width text that CompareVersions and the header's operators order by.
 */
#include "sysinfo/version.h"

#include "sysinfo/integer_text.h"
#include "sysinfo/number_text.h"

#include <array>

std::vector<std::u16string> SplitQuoted(const std::u16string& text, char16_t separator) {
  std::vector<std::u16string> pieces;
  if (text.empty()) return pieces;
  std::u16string current;
  bool quoted = false;
  for (char16_t c : text) {
    // The quote toggles state and is still appended below, so it stays in the piece; an unclosed
    // quote hides every later separator.
    if (c == u'"') quoted = !quoted;
    if (c == separator && !quoted) {
      pieces.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  pieces.push_back(std::move(current));
  return pieces;
}

std::int32_t ReadVersionNumber(const std::u16string& piece) {
  return ParseInteger(piece, HexNumbers::Pattern32).value_or(0);
}

void TVersion::Parse(const std::u16string& text) {
  const std::vector<std::u16string> words = SplitQuoted(text, u' ');
  // With one word or none, the whole text is split, so "1.2\t" keeps its tab in the part "2\t".
  const std::vector<std::u16string> parts = SplitQuoted(words.size() >= 2 ? words[0] : text, u'.');
  std::array<std::uint16_t, 4> fields{};
  for (std::size_t i = 0; i < fields.size() && i < parts.size(); ++i) {
    // The 32-bit pattern's low 16 bits are kept: -1 gives 65535, and 70000 gives 4464.
    fields[i] = static_cast<std::uint16_t>(static_cast<std::uint32_t>(ReadVersionNumber(parts[i])) & 0xFFFF);
  }
  Major = fields[0];
  Minor = fields[1];
  Release = fields[2];
  Build = fields[3];
}

std::u16string TVersion::ToString() const {
  std::u16string out;
  for (std::uint16_t field : {Major, Minor, Release, Build}) {
    if (!out.empty()) out += u'.';
    std::u16string digits;
    std::uint32_t v = field;
    do {
      digits.insert(digits.begin(), static_cast<char16_t>(u'0' + v % 10));
      v /= 10;
    } while (v);
    out += digits;
  }
  return out;
}

std::u16string TVersion::ToHex() const {
  if (Major == 0 && Minor == 0 && Release == 0 && Build == 0) return {};
  std::u16string out;
  for (std::uint16_t field : {Major, Minor, Release, Build}) out += HexText(field, 4);
  return out;
}

int CompareVersions(const TVersion& a, const TVersion& b) { return a.ToHex().compare(b.ToHex()); }

std::u16string VersionHex(const std::u16string& text) {
  TVersion version;
  version.Parse(text);
  return version.ToHex();
}
