// The framing MD5 (RFC 1321) and SHA-256 (FIPS 180-4) share: the message is cut into 64-byte
// blocks however its bytes arrive, and closed by padding that ends with its length in bits. Each
// engine brings its own compression function and the byte order of that length.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

class MessageBlocks {
public:
  // Adds count bytes to the message and hands every block they complete to
  // compress(const unsigned char* blocks, std::size_t blockCount): whole blocks straight from
  // the caller's bytes, as many in one call as follow each other there; the rest waits for the
  // next call. A call with no bytes adds nothing.
  template <class Compress>
  void Add(const void* bytes, std::size_t count, Compress&& compress) {
    if (count == 0) return;
    const unsigned char* data = static_cast<const unsigned char*>(bytes);
    length_ += count;
    if (pendingCount_) {
      // Complete the block begun by earlier calls first.
      const std::size_t take = count < 64 - pendingCount_ ? count : 64 - pendingCount_;
      std::memcpy(pending_ + pendingCount_, data, take);
      pendingCount_ += take;
      data += take;
      count -= take;
      if (pendingCount_ < 64) return;
      compress(pending_, std::size_t{1});
      pendingCount_ = 0;
    }
    if (count >= 64) compress(data, count / 64);
    data += count / 64 * 64;
    count %= 64;
    std::memcpy(pending_, data, count);
    pendingCount_ = count;
  }

  // Ends the message: one 1 bit, as many 0 bits as take its length to 448 modulo 512 (at least
  // one bit, at most one block), then its length in bits, modulo 2^64, as a 64-bit number in the
  // byte order given. Nothing may be added afterwards.
  template <class Compress>
  void Close(std::endian lengthOrder, Compress&& compress) {
    const std::uint64_t bits = length_ * 8;
    static constexpr unsigned char kPadding[64] = {0x80};
    Add(kPadding, pendingCount_ < 56 ? 56 - pendingCount_ : 120 - pendingCount_, compress);
    unsigned char tail[8];
    for (int i = 0; i < 8; ++i) {
      const int shift = lengthOrder == std::endian::little ? 8 * i : 56 - 8 * i;
      tail[i] = static_cast<unsigned char>(bits >> shift);
    }
    Add(tail, sizeof(tail), compress);
  }

private:
  std::uint64_t length_ = 0;      // bytes added so far, in 64 bits also where size_t has 32
  unsigned char pending_[64];     // the start of a block that later bytes must complete
  std::size_t pendingCount_ = 0;  // bytes in pending_, always fewer than 64
};
