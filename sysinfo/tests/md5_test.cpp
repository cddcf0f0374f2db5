#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "sysinfo/errors.h"
#include "sysinfo/fake/fake_platform.h"
#include "sysinfo/md5.h"
#include "sysinfo/md5_engine.h"
#include "sysinfo/tests/digest_test_support.h"

#ifdef KORVEL_MD5_REFERENCE_LIBCRYPTO
#include <openssl/evp.h>
#endif

namespace {

// Bytes (i * 7 + 3) mod 256: no block of the file looks like any other.
std::string Pattern(std::size_t n) {
  std::string bytes(n, '\0');
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 7 + 3) & 0xFF);
  return bytes;
}

std::string Hex(const Digest& digest) { return ToUtf8(DigestHex(digest)); }

// The digest of bytes given to the engine in one call.
Digest WholeDigest(const std::string& bytes) { return DigestInPieces<Md5Engine>(bytes, {bytes.size()}); }

TEST(Digest, MatchesThePublishedTestSuite) {
  struct Row {
    std::string message;
    std::u16string digest;
  };
  const Row rows[] = {
      {"", u"D41D8CD98F00B204E9800998ECF8427E"},
      {"a", u"0CC175B9C0F1B6A831C399E269772661"},
      {"abc", u"900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", u"F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", u"C3FCD3D76192E4007DFB496CCA67E13B"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", u"D174AB98D277D9F5A5611C2C9F419D9F"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       u"57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  FakePlatform machine;
  ScopedPlatform use(machine);
  for (const Row& row : rows) {
    machine.AddFile(u"C:\\m.bin", row.message);
    EXPECT_EQ(ToUtf8(DigestHex(FileMD5(u"C:\\m.bin"))), ToUtf8(row.digest)) << "message \"" << row.message << "\"";
    EXPECT_EQ(Hex(DigestInPieces<Md5Engine>(row.message, {1})), ToUtf8(row.digest))
        << "message \"" << row.message << "\" one byte at a time";
  }
}

TEST(Digest, DoesNotDependOnHowTheBytesArriveInPieces) {
  // Messages whose last block ends on both sides of its 56th byte (up to 55 bytes, the length
  // field still fits behind them; from 56 on it needs a block of its own) and of the block's end,
  // given in pieces that fill a block partly, exactly or beyond, or in mixed sizes with empty
  // pieces among them, so that pieces end on every side of those bytes too.
  const std::vector<std::vector<std::size_t>> splits = {
      {1}, {2}, {3}, {7}, {54}, {55}, {56}, {57}, {62}, {63}, {64}, {65}, {119}, {120}, {127}, {128}, {129}, {1000},
      {0, 1}, {63, 1}, {1, 63}, {55, 1}, {55, 9}, {56, 8, 0}, {5, 64, 3}, {100, 28}, {60, 0, 7, 200},
      {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
  };
  const std::size_t lengths[] = {0,   1,   54,  55,  56,  57,  63,  64,  65,  118, 119, 120,
                                 121, 127, 128, 129, 183, 184, 191, 192, 193, 1000, 4097};
  std::mt19937 random(1321);
  for (const std::size_t length : lengths) {
    const std::string bytes = RandomBytes(random, length);
    const std::string whole = Hex(WholeDigest(bytes));
    for (const std::vector<std::size_t>& pieces : splits) {
      std::string split;
      for (std::size_t n : pieces) split += std::to_string(n) + ",";
      EXPECT_EQ(Hex(DigestInPieces<Md5Engine>(bytes, pieces)), whole) << length << " bytes in pieces of " << split;
    }
  }
}

#ifdef KORVEL_MD5_REFERENCE_LIBCRYPTO
// libcrypto's MD5, linked into this test only: the program computes its digests itself.
Digest LibcryptoDigest(const std::string& bytes) {
  Digest digest{};
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr) != 1 ||
      length != digest.size()) {
    ADD_FAILURE() << "libcrypto has no MD5";
  }
  return digest;
}

TEST(Digest, AgreesWithLibcryptoOnRandomMessages) {
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 300; ++n) lengths.push_back(n);
  for (std::size_t n : {4095u, 4096u, 65537u, (1u << 20) - 1, (3u << 20) + 17}) lengths.push_back(n);
  std::mt19937 random(20261211);
  for (const std::size_t length : lengths) {
    const std::string bytes = RandomBytes(random, length);
    EXPECT_EQ(Hex(WholeDigest(bytes)), Hex(LibcryptoDigest(bytes))) << length << " bytes";
  }
  // Read from a file, the large messages also arrive in whole blocks and a short rest.
  FakePlatform machine;
  ScopedPlatform use(machine);
  for (const std::size_t length : {65537u, (3u << 20) + 17}) {
    const std::string bytes = RandomBytes(random, length);
    machine.AddFile(u"C:\\r.bin", bytes);
    EXPECT_EQ(Hex(FileMD5(u"C:\\r.bin")), Hex(LibcryptoDigest(bytes))) << length << " bytes";
  }
}
#endif

TEST(Digest, CoversEveryBlockBoundary) {
  struct Row {
    std::size_t length;
    std::u16string digest;
  };
  const Row rows[] = {
      {0, u"D41D8CD98F00B204E9800998ECF8427E"},    {4095, u"53DE317667CA40D9642E2D859BFBFD16"},
      {4096, u"D105289F5617C241F52A191C6B2FC809"}, {4097, u"C7CFB8A6D3D4929F9035E0918250B62D"},
      {8192, u"E7D9BEFC38280C62A9FA40EAE7633C90"}, {12289, u"F68F9E586C08077D0EFC3955179A2981"},
  };
  FakePlatform machine;
  ScopedPlatform use(machine);
  for (const Row& row : rows) {
    machine.AddFile(u"C:\\p.bin", Pattern(row.length));
    EXPECT_EQ(ToUtf8(DigestHex(FileMD5(u"C:\\p.bin"))), ToUtf8(row.digest)) << row.length << " bytes";
  }
}

TEST(Digest, ReadsInBlocksAndStopsAtTheSize) {
  struct Row {
    std::uint64_t size;
    std::uint64_t expectedReads;
  };
  // Once the bytes read add up to the size there is no further read: a stream of exactly one
  // block is read once.
  constexpr std::uint64_t block = kDigestReadBlock;
  const Row rows[] = {{0, 1},         {1, 1},         {block - 1, 1},    {block, 1},
                      {block + 1, 2}, {2 * block, 2}, {2 * block + 1, 3}};
  for (const Row& row : rows) {
    SyntheticStream stream(row.size, row.size);
    StreamMD5(stream);
    EXPECT_EQ(stream.reads, row.expectedReads) << row.size << " bytes";
    EXPECT_EQ(stream.largestRead, std::min(row.size, block)) << row.size << " bytes";
  }
}

TEST(Digest, EndsAtTheSizeOfAStreamThatGrowsWhileRead) {
  // The size noted at the start decides where the digest ends, not the bytes that follow,
  // whether or not the size is a whole number of blocks.
  for (const std::uint64_t size : std::initializer_list<std::uint64_t>{1, 4096, 5000, 40960, kDigestReadBlock + 1}) {
    SyntheticStream grown(size, size + 100000);
    SyntheticStream exact(size, size);
    EXPECT_EQ(ToUtf8(DigestHex(StreamMD5(grown))), ToUtf8(DigestHex(StreamMD5(exact)))) << size << " bytes";
  }
}

TEST(Digest, ReadsStreamsLargerThan4GiBToTheirEnd) {
  // 2^32 + 4096 bytes: a size or a total kept in 32 bits would stop after the first block, or
  // read past the size into bytes that do not belong to the stream.
  const std::uint64_t size = (std::uint64_t{1} << 32) + 4096;
  SyntheticStream stream(size, size + 4096 * 3);
  EXPECT_EQ(ToUtf8(DigestHex(StreamMD5(stream))), "AB3C2A743CDF0EBA712E437D9A343464");
  EXPECT_EQ(stream.Position(), 0u);
}

TEST(Digest, StartsAtOffsetZeroAndRestoresThePosition) {
  FakePlatform machine;
  ScopedPlatform use(machine);
  machine.AddFile(u"C:\\abc.bin", "abc");
  std::unique_ptr<ReadStream> file = machine.OpenRead(u"C:\\abc.bin");
  file->Seek(2);
  EXPECT_EQ(ToUtf8(DigestHex(StreamMD5(*file))), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(file->Position(), 2u);
}

TEST(Digest, RestoresThePositionWhenAReadFails) {
  SyntheticStream stream(3 * kDigestReadBlock, 3 * kDigestReadBlock);
  stream.Seek(777);
  stream.failOnRead = 3;
  EXPECT_THROW(StreamMD5(stream), EReadError);
  EXPECT_EQ(stream.Position(), 777u);
}

TEST(Digest, RaisesTheFileOpenErrorForFilesItCannotOpen) {
  FakePlatform machine;
  ScopedPlatform use(machine);
  machine.AddFile(u"C:\\Pkg\\locked.bin", "x");
  machine.LockForWriting(u"C:\\Pkg\\locked.bin");
  machine.AddDirectory(u"C:\\Pkg\\dir");
  for (const std::u16string path : {u"C:\\Pkg\\missing.bin", u"C:\\Pkg\\locked.bin", u"C:\\Pkg\\dir"}) {
    try {
      FileMD5(path);
      ADD_FAILURE() << "no error for " << ToUtf8(path);
    } catch (const EFOpenError& error) {
      const std::u16string expected = u"Datei " + path + u" kann nicht geöffnet werden. ";
      EXPECT_EQ(ToUtf8(error.Message().substr(0, expected.size())), ToUtf8(expected));
      EXPECT_GT(error.Message().size(), expected.size()) << "no system text for " << ToUtf8(path);
    }
  }
}

TEST(Digest, TextHasTwoUpperCaseDigitsPerByte) {
  struct Row {
    Digest digest;
    std::u16string text;
  };
  const Row rows[] = {
      {Digest{}, u"00000000000000000000000000000000"},
      {Digest{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10},
       u"0123456789ABCDEFFEDCBA9876543210"},
      {Digest{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0A},
       u"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF0A"},
  };
  for (const Row& row : rows) EXPECT_EQ(ToUtf8(DigestHex(row.digest)), ToUtf8(row.text));
}

}  // namespace
