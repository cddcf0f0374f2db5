#include "sysinfo/md5.h"

#include <memory>
#include <optional>

#include "sysinfo/md5_engine.h"
#include "sysinfo/number_text.h"

Digest StreamMD5(ReadStream& stream) {
  Md5Engine md5;
  const std::uint64_t size = stream.Size();
  const std::uint64_t position = stream.Position();
  stream.Seek(0);
  try {
    // Large blocks: each read is a call into the system, and the digest itself runs at about
    // the speed a disk delivers. Up to the size, no read asks for more than is left of it, so
    // the total meets the size exactly even where the stream has grown since.
    const std::unique_ptr<unsigned char[]> buffer(new unsigned char[kDigestReadBlock]);
    std::uint64_t total = 0;
    for (;;) {
      const std::size_t ask =
          total < size && size - total < kDigestReadBlock ? static_cast<std::size_t>(size - total) : kDigestReadBlock;
      const std::size_t n = stream.Read(buffer.get(), ask);
      if (n == 0) break;
      md5.Update(buffer.get(), n);
      total += n;
      if (total == size) break;
    }
  } catch (...) {
    // The read error is what the caller must see, not a failure to move back.
    try {
      stream.Seek(position);
    } catch (...) {
    }
    throw;
  }
  stream.Seek(position);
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
