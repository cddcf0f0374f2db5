// ReadTextFile: a whole file as text, its encoding chosen by its byte-order mark.
#include <cstring>

#include "sysinfo/errors.h"
#include "sysinfo/platform.h"
#include "xml/XMLLibLite.h"

namespace {

// Reads in pieces of 64 KB until a read comes back short: a read of a file returns less than it
// was asked for only at the file's end. A package file is a few kilobytes, so it takes one read,
// no question about its size (each a round trip to the system, and under Wine to its server) and
// one copy of its bytes. Reading to the end rather than trusting a size also takes a file that
// changes while it is read as far as it reaches.
std::string ReadAllBytes(const std::u16string& fileName) {
  std::unique_ptr<ReadStream> stream = Platform::Current().OpenRead(fileName);
  char buffer[64 * 1024];
  std::string bytes;
  for (;;) {
    const std::size_t got = stream->Read(buffer, sizeof buffer);
    bytes.append(buffer, got);
    if (got < sizeof buffer) break;
  }
  return bytes;
}

std::u16string DecodeUtf16(const std::string& bytes, std::size_t from, bool bigEndian) {
  std::u16string out;
  const std::size_t units = (bytes.size() - from) / 2;
  out.resize(units);
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data()) + from;
  for (std::size_t i = 0; i < units; ++i) {
    const unsigned lo = bigEndian ? b[2 * i + 1] : b[2 * i];
    const unsigned hi = bigEndian ? b[2 * i] : b[2 * i + 1];
    out[i] = static_cast<char16_t>(lo | (hi << 8));
  }
  // Half a code unit at the end is no character; keep a trace of it rather than losing it.
  if ((bytes.size() - from) % 2 != 0) out += u'\uFFFD';
  return out;
}

bool StartsWith(const std::string& bytes, const char* mark, std::size_t length) {
  return bytes.size() >= length && std::memcmp(bytes.data(), mark, length) == 0;
}

}  // namespace

std::u16string ReadTextFile(const std::u16string& fileName) {
  std::string bytes;
  try {
    bytes = ReadAllBytes(fileName);
  } catch (const EFOpenError&) {
    // Asked only when the file would not open, so that reading takes one open: a name that
    // names no file (or a folder) reads as empty text, a file that will not open is an error.
    if (!Platform::Current().FileExists(fileName)) return {};
    throw;
  }
  return DecodeTextFile(bytes);
}

std::u16string DecodeTextFile(const std::string& bytes) {
  if (StartsWith(bytes, "\xFF\xFE", 2)) return DecodeUtf16(bytes, 2, false);
  if (StartsWith(bytes, "\xFE\xFF", 2)) return DecodeUtf16(bytes, 2, true);
  if (StartsWith(bytes, "\xEF\xBB\xBF", 3)) return FromUtf8(bytes.substr(3));
  return Platform::Current().AnsiToUnicode(bytes);
}
