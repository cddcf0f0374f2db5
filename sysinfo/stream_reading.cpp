#include "sysinfo/stream_reading.h"

#include <cstdint>
#include <memory>

void ReadWholeStream(ReadStream& stream, const std::function<void(const unsigned char* bytes, std::size_t count)>& take) {
  const std::uint64_t size = stream.Size();
  const std::uint64_t position = stream.Position();
  stream.Seek(0);
  try {
    // Large blocks: each read is a call into the system, and the digests themselves run at about
    // the speed a disk delivers. Up to the size, no read asks for more than is left of it, so
    // the total meets the size exactly even where the stream has grown since.
    const std::unique_ptr<unsigned char[]> buffer(new unsigned char[kDigestReadBlock]);
    std::uint64_t total = 0;
    for (;;) {
      const std::size_t ask =
          total < size && size - total < kDigestReadBlock ? static_cast<std::size_t>(size - total) : kDigestReadBlock;
      const std::size_t n = stream.Read(buffer.get(), ask);
      if (n == 0) break;
      take(buffer.get(), n);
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
}
