/*
 * Converts text between UTF-8 and UTF-16, replacing malformed input with U+FFFD. KorvelError keeps
 * its message in UTF-16 while giving std::runtime_error a UTF-8 copy for what(). MessageOf and
 * KindOf read any exception, falling back to what() and the kind "Exception" when it is no
 * KorvelError.
 */
#include "sysinfo/errors.h"

// Picks one to four bytes by the code point's range; U+00FC becomes 0xC3 0xBC (0xC0|3, 0x80|0x3C).
// ToUtf8 replaces lone surrogates before calling it.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string ToUtf8(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A high surrogate followed by a low one is joined: D83D DE00 gives 0x10000 + (0x3D<<10) +
    // 0x200 = 0x1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::u16string FromUtf8(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b = s[i];
    if (b < 0x80) {
      // A run of ASCII, the most of a package file, in one go.
      std::size_t end = i + 1;
      while (end < n && s[end] < 0x80) ++end;
      const std::size_t at = out.size();
      out.resize(at + (end - i));
      for (std::size_t k = i; k < end; ++k) out[at + (k - i)] = s[k];
      i = end;
      continue;
    }
    char32_t c;
    std::size_t len;
    // The lead byte gives the length and its payload bits. A stray continuation byte or a lead
    // such as 0xF8 gives U+FFFD and advances one byte, so decoding resumes right after it.
    if ((b & 0xE0) == 0xC0) { c = b & 0x1F; len = 2; }
    else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; len = 3; }
    else if ((b & 0xF8) == 0xF0) { c = b & 0x07; len = 4; }
    else { out += u'\uFFFD'; ++i; continue; }
    if (i + len > n) { out += u'\uFFFD'; ++i; continue; }
    bool ok = true;
    for (std::size_t k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) { ok = false; break; }
      c = (c << 6) | (s[i + k] & 0x3F);
    }
    // kMin refuses overlong forms: C0 80 decodes to 0, below 0x80 for two bytes. Surrogates and
    // values above 0x10FFFF are refused too, each giving one U+FFFD and one byte of progress.
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (!ok || c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out += u'\uFFFD'; ++i; continue;
    }
    // Code points above the BMP are split back into a high and a low surrogate.
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += len;
  }
  return out;
}

KorvelError::KorvelError(std::u16string kind, std::u16string message)
    : std::runtime_error(ToUtf8(message)), kind_(std::move(kind)), message_(std::move(message)) {}

std::u16string MessageOf(const std::exception& error) {
  // Only a KorvelError carries its own UTF-16 message; other exceptions are decoded from what().
  const auto* korvel = dynamic_cast<const KorvelError*>(&error);
  return korvel ? korvel->Message() : FromUtf8(error.what());
}

std::u16string KindOf(const std::exception& error) {
  const auto* korvel = dynamic_cast<const KorvelError*>(&error);
  return korvel ? korvel->Kind() : u"Exception";
}
