/*
 * Thin wrappers over Sha256Engine: hashing a whole stream through ReadWholeStream, and turning a
 * digest into 64 hexadecimal digits and back.
 */
#include "sysinfo/sha256.h"

#include "sysinfo/integer_text.h"
#include "sysinfo/number_text.h"

Sha256Digest StreamSHA256(ReadStream& stream, Sha256Way way) {
  Sha256Engine sha(way);
  ReadWholeStream(stream, [&sha](const unsigned char* bytes, std::size_t count) { sha.Update(bytes, count); });
  return sha.Finish();
}

std::u16string Sha256Hex(const Sha256Digest& digest) {
  return HexBytes(digest.data(), digest.size(), HexLetters::Lower);
}

std::optional<Sha256Digest> ParseSha256(const std::u16string& text) {
  Sha256Digest digest{};
  // The digest is returned only when ParseHexBytes accepts the whole text.
  if (!ParseHexBytes(text, digest.data(), digest.size())) return std::nullopt;
  return digest;
}
