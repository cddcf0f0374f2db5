// The SHA-256 engine (FIPS 180-4): the compression function in portable code and on the x86 SHA
// extensions, and the choice between them.
#include "sysinfo/sha256.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define KORVEL_SHA256_X86 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace {

using Word = std::uint32_t;

// The initial hash value: the first 32 bits of the fractional parts of the square roots of the
// first eight primes.
constexpr Word kInitialHash[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                  0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// The round constants K0..K63: the first 32 bits of the fractional parts of the cube roots of the
// first 64 primes. Aligned for the SHA extensions, which load four at a time.
alignas(16) constexpr Word kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// The message is read as big-endian 32-bit words, byte by byte, so that the result does not
// depend on the byte order or alignment of the machine (the compiler makes one load and a byte
// swap of it).
inline Word LoadWord(const unsigned char* p) {
  return Word{p[0]} << 24 | Word{p[1]} << 16 | Word{p[2]} << 8 | Word{p[3]};
}

inline void StoreWord(unsigned char* p, Word w) {
  p[0] = static_cast<unsigned char>(w >> 24);
  p[1] = static_cast<unsigned char>(w >> 16);
  p[2] = static_cast<unsigned char>(w >> 8);
  p[3] = static_cast<unsigned char>(w);
}

// The functions of FIPS 180-4, 4.1.2.
inline Word BigSigma0(Word x) { return std::rotr(x, 2) ^ std::rotr(x, 13) ^ std::rotr(x, 22); }
inline Word BigSigma1(Word x) { return std::rotr(x, 6) ^ std::rotr(x, 11) ^ std::rotr(x, 25); }
inline Word SmallSigma0(Word x) { return std::rotr(x, 7) ^ std::rotr(x, 18) ^ (x >> 3); }
inline Word SmallSigma1(Word x) { return std::rotr(x, 17) ^ std::rotr(x, 19) ^ (x >> 10); }
// Ch(x, y, z) = (x and y) xor (not x and z), taken as z xor (x and (y xor z)).
inline Word Choose(Word x, Word y, Word z) { return z ^ (x & (y ^ z)); }
// Maj(x, y, z) = (x and y) xor (x and z) xor (y and z), taken as y xor ((x xor y) and (y xor z)):
// the next round's y xor z is this round's x xor y, which the compiler computes once.
inline Word Majority(Word x, Word y, Word z) { return y ^ ((x ^ y) & (y ^ z)); }

// Word t of the message schedule from t = 16 on, in a window of the last 16 words (w[t mod 16]
// holds W(t-16) until it is replaced): W(t) = s1(W(t-2)) + W(t-7) + s0(W(t-15)) + W(t-16).
inline Word NextScheduleWord(Word (&w)[16], int t) {
  return w[t & 15] += SmallSigma1(w[(t - 2) & 15]) + w[(t - 7) & 15] + SmallSigma0(w[(t - 15) & 15]);
}

// One round, the eight working variables named in the order a..h of this round: instead of
// moving seven of them, the next round is called with the names turned by one (h a b c d e f g).
//   T1 = h + S1(e) + Ch(e, f, g) + K(t) + W(t);  T2 = S0(a) + Maj(a, b, c);  e = d + T1;  a = T1 + T2
// K(t) + W(t) is added first, because it does not wait for e, the word the round before has just
// computed.
#define SHA256_ROUND(a, b, c, d, e, f, g, h, kw) \
  do {                                           \
    h += (kw);                                   \
    h += BigSigma1(e) + Choose(e, f, g);         \
    d += h;                                      \
    h += BigSigma0(a) + Majority(a, b, c);       \
  } while (false)

// Sixteen rounds from round t on, with word(i) giving W(t + i).
#define SHA256_SIXTEEN_ROUNDS(t, word)                                    \
  do {                                                                    \
    SHA256_ROUND(a, b, c, d, e, f, g, h, kRoundConstants[t + 0] + word(0));   \
    SHA256_ROUND(h, a, b, c, d, e, f, g, kRoundConstants[t + 1] + word(1));   \
    SHA256_ROUND(g, h, a, b, c, d, e, f, kRoundConstants[t + 2] + word(2));   \
    SHA256_ROUND(f, g, h, a, b, c, d, e, kRoundConstants[t + 3] + word(3));   \
    SHA256_ROUND(e, f, g, h, a, b, c, d, kRoundConstants[t + 4] + word(4));   \
    SHA256_ROUND(d, e, f, g, h, a, b, c, kRoundConstants[t + 5] + word(5));   \
    SHA256_ROUND(c, d, e, f, g, h, a, b, kRoundConstants[t + 6] + word(6));   \
    SHA256_ROUND(b, c, d, e, f, g, h, a, kRoundConstants[t + 7] + word(7));   \
    SHA256_ROUND(a, b, c, d, e, f, g, h, kRoundConstants[t + 8] + word(8));   \
    SHA256_ROUND(h, a, b, c, d, e, f, g, kRoundConstants[t + 9] + word(9));   \
    SHA256_ROUND(g, h, a, b, c, d, e, f, kRoundConstants[t + 10] + word(10)); \
    SHA256_ROUND(f, g, h, a, b, c, d, e, kRoundConstants[t + 11] + word(11)); \
    SHA256_ROUND(e, f, g, h, a, b, c, d, kRoundConstants[t + 12] + word(12)); \
    SHA256_ROUND(d, e, f, g, h, a, b, c, kRoundConstants[t + 13] + word(13)); \
    SHA256_ROUND(c, d, e, f, g, h, a, b, kRoundConstants[t + 14] + word(14)); \
    SHA256_ROUND(b, c, d, e, f, g, h, a, kRoundConstants[t + 15] + word(15)); \
  } while (false)

// Runs the compression function over count consecutive 64-byte blocks (FIPS 180-4, 6.2.2): the
// first sixteen rounds take the block's words, the 48 after them the words the schedule derives
// from those. After sixteen rounds the names are where they started.
void CompressPortable(Word (&state)[8], const unsigned char* data, std::size_t count) {
  Word a = state[0], b = state[1], c = state[2], d = state[3];
  Word e = state[4], f = state[5], g = state[6], h = state[7];
  for (; count; --count, data += 64) {
    Word w[16];
#define SHA256_BLOCK_WORD(i) (w[i] = LoadWord(data + 4 * (i)))
    SHA256_SIXTEEN_ROUNDS(0, SHA256_BLOCK_WORD);
#undef SHA256_BLOCK_WORD
    for (int t = 16; t < 64; t += 16) {
#define SHA256_SCHEDULE_WORD(i) NextScheduleWord(w, i)
      SHA256_SIXTEEN_ROUNDS(t, SHA256_SCHEDULE_WORD);
#undef SHA256_SCHEDULE_WORD
    }
    a = state[0] += a;
    b = state[1] += b;
    c = state[2] += c;
    d = state[3] += d;
    e = state[4] += e;
    f = state[5] += f;
    g = state[6] += g;
    h = state[7] += h;
  }
}

#undef SHA256_SIXTEEN_ROUNDS
#undef SHA256_ROUND

#ifdef KORVEL_SHA256_X86

// The 32-bit Windows programs may be called with a stack aligned to 4 bytes only; the SSE
// registers this function keeps on the stack need 16.
#if defined(__i386__)
#define KORVEL_SHA_EXTENSIONS_FUNCTION __attribute__((target("sha,sse4.1,ssse3"), force_align_arg_pointer))
#else
#define KORVEL_SHA_EXTENSIONS_FUNCTION __attribute__((target("sha,sse4.1,ssse3")))
#endif

// The same compression on the SHA extensions. sha256rnds2 runs two rounds on the working
// variables held as ABEF and CDGH (A in the highest 32 bits of the first register, H in the
// lowest of the second), with W(t) + K(t) of its two rounds in the low 64 bits of its third
// operand; sha256msg1 and sha256msg2 derive four words of the schedule at a time:
//   msg1(W(t-16..t-13), W(t-12..t-9)) = W(t-16+i) + s0(W(t-15+i)), i = 0..3,
//   msg2(that + W(t-7..t-4), W(t-4..t-1)) = W(t..t+3), adding s1 of W(t-2+i).
KORVEL_SHA_EXTENSIONS_FUNCTION
void CompressShaExtensions(Word (&state)[8], const unsigned char* data, std::size_t count) {
  // Each 32-bit word of the block from big-endian to the lanes' little-endian.
  const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
  // state[0..3] = (a, b, c, d) and state[4..7] = (e, f, g, h), lowest lane first, into
  // ABEF = (f, e, b, a) and CDGH = (h, g, d, c).
  const __m128i abcd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0]));
  const __m128i efgh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4]));
  const __m128i badc = _mm_shuffle_epi32(abcd, 0xB1);
  const __m128i hgfe = _mm_shuffle_epi32(efgh, 0x1B);
  __m128i abef = _mm_alignr_epi8(badc, hgfe, 8);
  __m128i cdgh = _mm_blend_epi16(hgfe, badc, 0xF0);

  for (; count; --count, data += 64) {
    const __m128i savedAbef = abef, savedCdgh = cdgh;
    // The schedule's last sixteen words, four to a register: m[j % 4] holds W(4j..4j+3).
    __m128i m[4];
#pragma GCC unroll 16
    for (int j = 0; j < 16; ++j) {
      __m128i words;
      if (j < 4) {
        words = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * j)), byteSwap);
      } else {
        words = _mm_add_epi32(_mm_sha256msg1_epu32(m[j & 3], m[(j + 1) & 3]),
                              _mm_alignr_epi8(m[(j + 3) & 3], m[(j + 2) & 3], 4));
        words = _mm_sha256msg2_epu32(words, m[(j + 3) & 3]);
      }
      m[j & 3] = words;
      // Four rounds: two on the low half of W + K, two on the high half moved down. The first
      // pair leaves the new ABEF in cdgh, and the old ABEF is the new CDGH; the second turns
      // them back.
      __m128i wk = _mm_add_epi32(words, _mm_load_si128(reinterpret_cast<const __m128i*>(&kRoundConstants[4 * j])));
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, wk);
      wk = _mm_shuffle_epi32(wk, 0x0E);
      abef = _mm_sha256rnds2_epu32(abef, cdgh, wk);
    }
    abef = _mm_add_epi32(abef, savedAbef);
    cdgh = _mm_add_epi32(cdgh, savedCdgh);
  }

  // Back: ABEF and CDGH into (a, b, c, d) and (e, f, g, h).
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i ghcd = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), _mm_blend_epi16(feba, ghcd, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), _mm_alignr_epi8(ghcd, feba, 8));
}

#endif  // KORVEL_SHA256_X86

}  // namespace

bool Sha256ExtensionsAvailable() {
#ifdef KORVEL_SHA256_X86
  // CPUID leaf 1: ECX bit 19 is SSE4.1 (and with it SSSE3); leaf 7, subleaf 0: EBX bit 29 is SHA.
  // __get_cpuid_max also tells whether the processor has CPUID at all (0 where not). Asked anew
  // for each engine: three instructions, each a few microseconds where a hypervisor answers them.
  if (__get_cpuid_max(0, nullptr) < 7) return false;
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  __cpuid(1, eax, ebx, ecx, edx);
  if (!(ecx & (1u << 19))) return false;
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  return (ebx & (1u << 29)) != 0;
#else
  return false;
#endif
}

Sha256Engine::Sha256Engine(Sha256Way way)
    : way_(way != Sha256Way::Portable && Sha256ExtensionsAvailable() ? Sha256Way::ShaExtensions : Sha256Way::Portable) {
  std::memcpy(state_, kInitialHash, sizeof(state_));
}

void Sha256Engine::Compress(const unsigned char* blocks, std::size_t count) {
#ifdef KORVEL_SHA256_X86
  if (way_ == Sha256Way::ShaExtensions) return CompressShaExtensions(state_, blocks, count);
#endif
  CompressPortable(state_, blocks, count);
}

void Sha256Engine::Update(const void* bytes, std::size_t count) {
  blocks_.Add(bytes, count, [this](const unsigned char* data, std::size_t n) { Compress(data, n); });
}

Sha256Digest Sha256Engine::Finish() {
  // The length closing the padding is big-endian, like the words of the message.
  blocks_.Close(std::endian::big, [this](const unsigned char* data, std::size_t n) { Compress(data, n); });
  Sha256Digest digest{};
  for (int i = 0; i < 8; ++i) StoreWord(digest.data() + 4 * i, state_[i]);
  return digest;
}
