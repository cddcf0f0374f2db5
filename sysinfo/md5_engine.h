// MD5 (RFC 1321), computed by the program itself: one code path on every system, with no crypto
// provider to acquire and no DLL to load (the 32-bit program switches WOW64 file-system
// redirection off at start-up, and no DLL may be loaded after that).
#pragma once

#include <cstddef>
#include <cstdint>

#include "sysinfo/md5.h"
#include "sysinfo/message_blocks.h"

class Md5Engine {
public:
  Md5Engine();
  ~Md5Engine();
  Md5Engine(const Md5Engine&) = delete;
  Md5Engine& operator=(const Md5Engine&) = delete;

  // Adds count bytes to the message. How a message is split into calls makes no difference to
  // the digest; a call with no bytes adds nothing. Raises nothing.
  void Update(const void* bytes, std::size_t count);
  // The digest of everything added; the engine is spent afterwards.
  Digest Finish();

private:
  std::uint32_t state_[4];  // the digest so far, as four words
  MessageBlocks blocks_;
};
