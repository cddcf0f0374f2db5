// What the tests of the digests (MD5, SHA-256) share: messages, streams that make their bytes up
// as they are read, and the digest of a message given to an engine in pieces.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "sysinfo/errors.h"
#include "sysinfo/platform.h"

// Bytes from a generator with a fixed seed, the same on every run and every system.
inline std::string RandomBytes(std::mt19937& random, std::size_t n) {
  std::string bytes(n, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

// The digest of bytes given to a new Engine(engineArguments...) in pieces of the sizes listed,
// taken in turn and from the start of the list again until all bytes are in (the last piece may
// be shorter). A single piece of bytes.size() gives them in one call.
template <class Engine, class... Arguments>
auto DigestInPieces(const std::string& bytes, const std::vector<std::size_t>& pieces, Arguments... engineArguments) {
  Engine engine(engineArguments...);
  std::size_t offset = 0;
  for (std::size_t i = 0; offset < bytes.size(); i = (i + 1) % pieces.size()) {
    const std::size_t n = std::min(pieces[i], bytes.size() - offset);
    engine.Update(bytes.data() + offset, n);
    offset += n;
  }
  return engine.Finish();
}

// A stream that makes its bytes up as it is read: size() reports one length, but it hands out
// `available` bytes (more than its size, like a file that grows while it is read), zeros, and
// counts its reads. It can raise on a given read.
class SyntheticStream : public ReadStream {
public:
  SyntheticStream(std::uint64_t size, std::uint64_t available) : size_(size), available_(available) {}
  std::uint64_t Size() override { return size_; }
  std::uint64_t Position() override { return position_; }
  void Seek(std::uint64_t offset) override { position_ = offset; }
  std::size_t Read(void* buffer, std::size_t count) override {
    ++reads;
    if (reads == failOnRead) throw EReadError(u"Lesefehler");
    if (position_ >= available_) return 0;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, available_ - position_));
    std::memset(buffer, 0, n);
    position_ += n;
    largestRead = std::max(largestRead, count);
    return n;
  }
  std::uint64_t reads = 0;
  std::uint64_t failOnRead = 0;
  std::size_t largestRead = 0;

private:
  std::uint64_t size_, available_, position_ = 0;
};
