/*
 * Computes MD5 digests by feeding a stream's bytes to Md5Engine. For files, the platform is first
 * asked for a digest it already knows.
 */
#include "sysinfo/md5.h"

#include <memory>
#include <optional>

#include "sysinfo/md5_engine.h"
#include "sysinfo/number_text.h"
#include "sysinfo/stream_reading.h"

Digest StreamMD5(ReadStream& stream) {
  Md5Engine md5;
  // The engine keeps partial blocks itself, so the size of each read does not change the digest.
  ReadWholeStream(stream, [&md5](const unsigned char* bytes, std::size_t count) { md5.Update(bytes, count); });
  return md5.Finish();
}

Digest FileMD5(const std::u16string& path) {
  if (std::optional<Digest> known = Platform::Current().KnownMD5(path)) return *known;
  const std::unique_ptr<ReadStream> file = Platform::Current().OpenRead(path);
  return StreamMD5(*file);
}

std::u16string DigestHex(const Digest& digest) {
  return HexBytes(digest.data(), digest.size());
}
