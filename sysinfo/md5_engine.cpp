#include "sysinfo/md5_engine.h"

#include <bit>

namespace {

using Word = std::uint32_t;

// The message is read as little-endian 32-bit words, byte by byte, so that the result does not
// depend on the byte order or alignment of the machine.
inline Word LoadWord(const unsigned char* p) {
  return Word{p[0]} | Word{p[1]} << 8 | Word{p[2]} << 16 | Word{p[3]} << 24;
}

inline void StoreWord(unsigned char* p, Word w) {
  p[0] = static_cast<unsigned char>(w);
  p[1] = static_cast<unsigned char>(w >> 8);
  p[2] = static_cast<unsigned char>(w >> 16);
  p[3] = static_cast<unsigned char>(w >> 24);
}

// One step: a = b + ((a + f(b, c, d) + X[k] + T) <<< s), with the round's function f:
//   F(x, y, z) = (x and y) or (not x and z)     taken as z xor (x and (y xor z))
//   G(x, y, z) = (x and z) or (y and not z)     added as its two halves, which share no bit
//   H(x, y, z) = x xor y xor z
//   I(x, y, z) = y xor (x or not z)
// X[k] and T are added first, because they do not wait for b, the word the step before has just
// computed; so is the half of G without b.
#define STEP_F(a, b, c, d, x, s, t) \
  do {                              \
    a += (x) + Word{t};             \
    a += d ^ (b & (c ^ d));         \
    a = b + std::rotl(a, s);        \
  } while (false)
#define STEP_G(a, b, c, d, x, s, t) \
  do {                              \
    a += (x) + Word{t};             \
    a += c & ~d;                    \
    a += b & d;                     \
    a = b + std::rotl(a, s);        \
  } while (false)
#define STEP_H(a, b, c, d, x, s, t) \
  do {                              \
    a += (x) + Word{t};             \
    a += (c ^ d) ^ b;               \
    a = b + std::rotl(a, s);        \
  } while (false)
#define STEP_I(a, b, c, d, x, s, t) \
  do {                              \
    a += (x) + Word{t};             \
    a += c ^ (b | ~d);              \
    a = b + std::rotl(a, s);        \
  } while (false)

// Runs the compression function over count consecutive 64-byte blocks: four rounds of 16 steps
// each, every step with its own word of the block (k), rotation (s) and constant (T, the integer
// part of 2^32 * |sin(i)| for step i = 1..64, in radians).
void Compress(Word (&state)[4], const unsigned char* data, std::size_t count) {
  Word a = state[0], b = state[1], c = state[2], d = state[3];
  for (; count; --count, data += 64) {
    Word x[16];
    for (int k = 0; k < 16; ++k) x[k] = LoadWord(data + 4 * k);
    const Word aa = a, bb = b, cc = c, dd = d;

    STEP_F(a, b, c, d, x[0], 7, 0xd76aa478);
    STEP_F(d, a, b, c, x[1], 12, 0xe8c7b756);
    STEP_F(c, d, a, b, x[2], 17, 0x242070db);
    STEP_F(b, c, d, a, x[3], 22, 0xc1bdceee);
    STEP_F(a, b, c, d, x[4], 7, 0xf57c0faf);
    STEP_F(d, a, b, c, x[5], 12, 0x4787c62a);
    STEP_F(c, d, a, b, x[6], 17, 0xa8304613);
    STEP_F(b, c, d, a, x[7], 22, 0xfd469501);
    STEP_F(a, b, c, d, x[8], 7, 0x698098d8);
    STEP_F(d, a, b, c, x[9], 12, 0x8b44f7af);
    STEP_F(c, d, a, b, x[10], 17, 0xffff5bb1);
    STEP_F(b, c, d, a, x[11], 22, 0x895cd7be);
    STEP_F(a, b, c, d, x[12], 7, 0x6b901122);
    STEP_F(d, a, b, c, x[13], 12, 0xfd987193);
    STEP_F(c, d, a, b, x[14], 17, 0xa679438e);
    STEP_F(b, c, d, a, x[15], 22, 0x49b40821);

    STEP_G(a, b, c, d, x[1], 5, 0xf61e2562);
    STEP_G(d, a, b, c, x[6], 9, 0xc040b340);
    STEP_G(c, d, a, b, x[11], 14, 0x265e5a51);
    STEP_G(b, c, d, a, x[0], 20, 0xe9b6c7aa);
    STEP_G(a, b, c, d, x[5], 5, 0xd62f105d);
    STEP_G(d, a, b, c, x[10], 9, 0x02441453);
    STEP_G(c, d, a, b, x[15], 14, 0xd8a1e681);
    STEP_G(b, c, d, a, x[4], 20, 0xe7d3fbc8);
    STEP_G(a, b, c, d, x[9], 5, 0x21e1cde6);
    STEP_G(d, a, b, c, x[14], 9, 0xc33707d6);
    STEP_G(c, d, a, b, x[3], 14, 0xf4d50d87);
    STEP_G(b, c, d, a, x[8], 20, 0x455a14ed);
    STEP_G(a, b, c, d, x[13], 5, 0xa9e3e905);
    STEP_G(d, a, b, c, x[2], 9, 0xfcefa3f8);
    STEP_G(c, d, a, b, x[7], 14, 0x676f02d9);
    STEP_G(b, c, d, a, x[12], 20, 0x8d2a4c8a);

    STEP_H(a, b, c, d, x[5], 4, 0xfffa3942);
    STEP_H(d, a, b, c, x[8], 11, 0x8771f681);
    STEP_H(c, d, a, b, x[11], 16, 0x6d9d6122);
    STEP_H(b, c, d, a, x[14], 23, 0xfde5380c);
    STEP_H(a, b, c, d, x[1], 4, 0xa4beea44);
    STEP_H(d, a, b, c, x[4], 11, 0x4bdecfa9);
    STEP_H(c, d, a, b, x[7], 16, 0xf6bb4b60);
    STEP_H(b, c, d, a, x[10], 23, 0xbebfbc70);
    STEP_H(a, b, c, d, x[13], 4, 0x289b7ec6);
    STEP_H(d, a, b, c, x[0], 11, 0xeaa127fa);
    STEP_H(c, d, a, b, x[3], 16, 0xd4ef3085);
    STEP_H(b, c, d, a, x[6], 23, 0x04881d05);
    STEP_H(a, b, c, d, x[9], 4, 0xd9d4d039);
    STEP_H(d, a, b, c, x[12], 11, 0xe6db99e5);
    STEP_H(c, d, a, b, x[15], 16, 0x1fa27cf8);
    STEP_H(b, c, d, a, x[2], 23, 0xc4ac5665);

    STEP_I(a, b, c, d, x[0], 6, 0xf4292244);
    STEP_I(d, a, b, c, x[7], 10, 0x432aff97);
    STEP_I(c, d, a, b, x[14], 15, 0xab9423a7);
    STEP_I(b, c, d, a, x[5], 21, 0xfc93a039);
    STEP_I(a, b, c, d, x[12], 6, 0x655b59c3);
    STEP_I(d, a, b, c, x[3], 10, 0x8f0ccc92);
    STEP_I(c, d, a, b, x[10], 15, 0xffeff47d);
    STEP_I(b, c, d, a, x[1], 21, 0x85845dd1);
    STEP_I(a, b, c, d, x[8], 6, 0x6fa87e4f);
    STEP_I(d, a, b, c, x[15], 10, 0xfe2ce6e0);
    STEP_I(c, d, a, b, x[6], 15, 0xa3014314);
    STEP_I(b, c, d, a, x[13], 21, 0x4e0811a1);
    STEP_I(a, b, c, d, x[4], 6, 0xf7537e82);
    STEP_I(d, a, b, c, x[11], 10, 0xbd3af235);
    STEP_I(c, d, a, b, x[2], 15, 0x2ad7d2bb);
    STEP_I(b, c, d, a, x[9], 21, 0xeb86d391);

    a += aa;
    b += bb;
    c += cc;
    d += dd;
  }
  state[0] = a;
  state[1] = b;
  state[2] = c;
  state[3] = d;
}

#undef STEP_F
#undef STEP_G
#undef STEP_H
#undef STEP_I

}  // namespace

Md5Engine::Md5Engine() : state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476} {}

Md5Engine::~Md5Engine() = default;

void Md5Engine::Update(const void* bytes, std::size_t count) {
  blocks_.Add(bytes, count, [this](const unsigned char* data, std::size_t n) { Compress(state_, data, n); });
}

Digest Md5Engine::Finish() {
  // The length closing the padding is little-endian, like the words of the message.
  blocks_.Close(std::endian::little, [this](const unsigned char* data, std::size_t n) { Compress(state_, data, n); });
  Digest digest{};
  for (int i = 0; i < 4; ++i) StoreWord(digest.data() + 4 * i, state_[i]);
  return digest;
}
