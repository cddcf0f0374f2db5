// How the digests read a whole stream (StreamMD5, StreamSHA256): one loop for both.
#pragma once

#include <cstddef>
#include <functional>

#include "sysinfo/platform.h"

// Bytes asked for by each read of a digest's stream: the file passes through a buffer of this
// size.
inline constexpr std::size_t kDigestReadBlock = 256 * 1024;

// Hands the whole stream from offset 0 to its size to take, as the reads deliver it: blocks of
// kDigestReadBlock (none asking for more than is left of the size), whatever the stream's
// position on entry; the position is restored on return, also when a read or take raises (the
// error then goes on to the caller). Reading stops at the first empty read or as soon as the
// bytes read add up to the size the stream reported at the start.
void ReadWholeStream(ReadStream& stream, const std::function<void(const unsigned char* bytes, std::size_t count)>& take);
