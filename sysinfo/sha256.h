// SHA-256 digests of files and streams (FIPS 180-4), and their text form.
//
// Computed by the program itself, like MD5 (md5_engine.h): no crypto provider and no DLL, so
// nothing is loaded while WOW64 file-system redirection is off. Where the processor has the SHA
// extensions, the compression runs on them, chosen at run time; both ways give the same digest.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "sysinfo/message_blocks.h"
#include "sysinfo/platform.h"
#include "sysinfo/stream_reading.h"

using Sha256Digest = std::array<std::uint8_t, 32>;

// How an engine compresses its blocks. Best takes the SHA extensions where the processor has
// them, else the portable code; the benchmark and the tests ask for one way or the other.
enum class Sha256Way { Best, Portable, ShaExtensions };

// True when this processor has the SHA extensions (and the SSE4.1 they are used with), as CPUID
// reports them; always false where the program is built for a processor other than x86.
bool Sha256ExtensionsAvailable();

class Sha256Engine {
public:
  // ShaExtensions on a processor without them falls back to Portable.
  explicit Sha256Engine(Sha256Way way = Sha256Way::Best);
  Sha256Engine(const Sha256Engine&) = delete;
  Sha256Engine& operator=(const Sha256Engine&) = delete;

  // Adds count bytes to the message; how a message is split into calls makes no difference, and
  // a call with no bytes adds nothing. Raises nothing.
  void Update(const void* bytes, std::size_t count);
  // The digest of everything added; the engine is spent afterwards.
  Sha256Digest Finish();
  // The way this engine compresses: Portable or ShaExtensions, never Best.
  Sha256Way Way() const { return way_; }

private:
  // Runs the compression function of this engine's way over count consecutive 64-byte blocks.
  void Compress(const unsigned char* blocks, std::size_t count);

  Sha256Way way_;
  std::uint32_t state_[8];  // the hash value so far, H0 to H7
  MessageBlocks blocks_;
};

// The digest of the whole stream from offset 0 to its size, read as StreamMD5 reads (md5.h,
// through ReadWholeStream): blocks of kDigestReadBlock, none asking for more than is left of
// the size, the position restored on return, also when a read raises.
Sha256Digest StreamSHA256(ReadStream& stream, Sha256Way way = Sha256Way::Best);

// 64 lower-case hexadecimal digits, first byte first: as sha256sum prints it.
std::u16string Sha256Hex(const Sha256Digest& digest);

// The digest that text writes: exactly 64 hexadecimal digits, either letter case, nothing
// around them. Nothing for anything else (blanks, a prefix, fewer or more digits).
std::optional<Sha256Digest> ParseSha256(const std::u16string& text);
