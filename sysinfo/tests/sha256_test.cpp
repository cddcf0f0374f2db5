#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "sysinfo/errors.h"
#include "sysinfo/fake/fake_platform.h"
#include "sysinfo/md5.h"
#include "sysinfo/sha256.h"
#include "sysinfo/tests/digest_test_support.h"

#ifdef KORVEL_SHA256_REFERENCE_LIBCRYPTO
#include <openssl/evp.h>
#endif

namespace {

std::string Hex(const Sha256Digest& digest) { return ToUtf8(Sha256Hex(digest)); }

const char* WayName(Sha256Way way) {
  switch (way) {
    case Sha256Way::Best: return "Best";
    case Sha256Way::Portable: return "Portable";
    case Sha256Way::ShaExtensions: return "ShaExtensions";
  }
  return "?";
}

// A stream that passes another's calls on and raises EReadError on read number failOnRead (1:
// the first), as a disk that fails in the middle of a file.
class FailingReads : public ReadStream {
public:
  FailingReads(ReadStream& inner, int failOnRead) : inner_(inner), failOnRead_(failOnRead) {}
  std::uint64_t Size() override { return inner_.Size(); }
  std::uint64_t Position() override { return inner_.Position(); }
  void Seek(std::uint64_t offset) override { inner_.Seek(offset); }
  std::size_t Read(void* buffer, std::size_t count) override {
    if (++reads_ == failOnRead_) throw EReadError(u"Lesefehler");
    return inner_.Read(buffer, count);
  }

private:
  ReadStream& inner_;
  int failOnRead_;
  int reads_ = 0;
};

// Every test of this suite runs once for each way of compressing; the SHA extensions only where
// the processor has them.
class Sha256EachWay : public ::testing::TestWithParam<Sha256Way> {
protected:
  void SetUp() override {
    if (Way() == Sha256Way::ShaExtensions && !Sha256ExtensionsAvailable()) {
      GTEST_SKIP() << "this processor has no SHA extensions (CPUID leaf 7 EBX bit 29 and leaf 1 ECX bit 19 "
                      "are not both set), so only the portable compression can run here";
    }
  }
  Sha256Way Way() const { return GetParam(); }
  // The digest of bytes given to an engine of this way in one call.
  Sha256Digest Whole(const std::string& bytes) const {
    return DigestInPieces<Sha256Engine>(bytes, {bytes.size()}, Way());
  }
};

INSTANTIATE_TEST_SUITE_P(Ways, Sha256EachWay, ::testing::Values(Sha256Way::Portable, Sha256Way::ShaExtensions),
                         [](const ::testing::TestParamInfo<Sha256Way>& info) { return WayName(info.param); });

TEST_P(Sha256EachWay, EngineUsesTheWayAskedFor) {
  Sha256Engine engine(Way());
  EXPECT_EQ(engine.Way(), Way());
}

TEST_P(Sha256EachWay, MatchesThePublishedVectors) {
  // The examples of FIPS 180-4 and NIST's test messages: one block, a length field that needs
  // a block of its own (448 bits), two blocks (896 bits), and a million bytes.
  struct Row {
    std::string message;
    const char* digest;
  };
  const Row rows[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Row& row : rows) {
    const std::string shown = row.message.size() > 120 ? std::to_string(row.message.size()) + " bytes" : row.message;
    EXPECT_EQ(Hex(Whole(row.message)), row.digest) << "message \"" << shown << "\"";
    EXPECT_EQ(Hex(DigestInPieces<Sha256Engine>(row.message, {1}, Way())), row.digest)
        << "message \"" << shown << "\" one byte at a time";
  }
}

TEST_P(Sha256EachWay, EverySplitIntoTwoOrThreeCallsGivesTheSameDigest) {
  // 130 bytes: two blocks and a rest, so the cuts fall before, on and after each block boundary
  // and the 56th byte of a block, where the length field stops fitting behind the message.
  std::mt19937 random(180);
  const std::string bytes = RandomBytes(random, 130);
  const std::string whole = Hex(Whole(bytes));
  for (std::size_t first = 0; first <= bytes.size(); ++first) {
    for (std::size_t second = first; second <= bytes.size(); ++second) {
      Sha256Engine engine(Way());
      engine.Update(bytes.data(), first);
      engine.Update(bytes.data() + first, second - first);
      engine.Update(bytes.data() + second, bytes.size() - second);
      ASSERT_EQ(Hex(engine.Finish()), whole) << "cut after " << first << " and " << second << " bytes";
    }
  }
}

TEST_P(Sha256EachWay, DoesNotDependOnHowTheBytesArriveInPieces) {
  // Messages whose last block ends on both sides of its 56th byte and of its end, in pieces that
  // fill a block partly, exactly or beyond, or in mixed sizes with empty pieces among them.
  const std::vector<std::vector<std::size_t>> splits = {
      {1}, {3}, {55}, {56}, {63}, {64}, {65}, {127}, {128}, {129}, {1000},
      {0, 1}, {63, 1}, {55, 9}, {56, 8, 0}, {5, 64, 3}, {60, 0, 7, 200}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
  };
  const std::size_t lengths[] = {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 191, 192, 193, 1000, 4097};
  std::mt19937 random(1804);
  for (const std::size_t length : lengths) {
    const std::string bytes = RandomBytes(random, length);
    const std::string whole = Hex(Whole(bytes));
    for (const std::vector<std::size_t>& pieces : splits) {
      std::string split;
      for (std::size_t n : pieces) split += std::to_string(n) + ",";
      EXPECT_EQ(Hex(DigestInPieces<Sha256Engine>(bytes, pieces, Way())), whole)
          << length << " bytes in pieces of " << split;
    }
  }
}

#ifdef KORVEL_SHA256_REFERENCE_LIBCRYPTO
// libcrypto's SHA-256, linked into this test only: the program computes its digests itself.
Sha256Digest LibcryptoDigest(const std::string& bytes) {
  Sha256Digest digest{};
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
      length != digest.size()) {
    ADD_FAILURE() << "libcrypto has no SHA-256";
  }
  return digest;
}

TEST_P(Sha256EachWay, AgreesWithLibcryptoOnRandomMessages) {
  // Every length up to five blocks (each side of 55/56 and 63/64/65 in every block), then longer
  // messages up to a few MB.
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 330; ++n) lengths.push_back(n);
  for (std::size_t n : {4095u, 4096u, 65537u, (1u << 20) - 1, (3u << 20) + 17}) lengths.push_back(n);
  std::mt19937 random(20240601);
  for (const std::size_t length : lengths) {
    const std::string bytes = RandomBytes(random, length);
    EXPECT_EQ(Hex(Whole(bytes)), Hex(LibcryptoDigest(bytes))) << length << " bytes";
  }
}
#endif

TEST_P(Sha256EachWay, DigestsFilesFromOffsetZeroAndRestoresThePosition) {
  // Files shorter than a read, exactly one, and longer (whole reads and a short rest), each read
  // from some position other than the start.
  FakePlatform machine;
  ScopedPlatform use(machine);
  std::mt19937 random(4096);
  for (const std::size_t length : {std::size_t{0}, std::size_t{3}, std::size_t{100}, kDigestReadBlock,
                                   2 * kDigestReadBlock + 65}) {
    const std::string bytes = RandomBytes(random, length);
    machine.AddFile(u"C:\\Pkg\\setup.exe", bytes);
    const std::unique_ptr<ReadStream> file = machine.OpenRead(u"C:\\Pkg\\setup.exe");
    const std::uint64_t start = length / 2;
    file->Seek(start);
    EXPECT_EQ(Hex(StreamSHA256(*file, Way())), Hex(Whole(bytes))) << length << " bytes";
    EXPECT_EQ(file->Position(), start) << length << " bytes";
  }
}

TEST_P(Sha256EachWay, RestoresThePositionWhenAReadFails) {
  // The first read, or one after whole blocks went into the digest: the error reaches the caller.
  FakePlatform machine;
  ScopedPlatform use(machine);
  machine.AddFile(u"C:\\Pkg\\setup.exe", std::string(3 * kDigestReadBlock, 'x'));
  for (const int failOnRead : {1, 3}) {
    const std::unique_ptr<ReadStream> file = machine.OpenRead(u"C:\\Pkg\\setup.exe");
    file->Seek(777);
    FailingReads failing(*file, failOnRead);
    EXPECT_THROW(StreamSHA256(failing, Way()), EReadError) << "read " << failOnRead;
    EXPECT_EQ(file->Position(), 777u) << "read " << failOnRead;
  }
}

TEST(Sha256Engine, BestTakesTheExtensionsExactlyWhereTheProcessorHasThem) {
  const Sha256Way available = Sha256ExtensionsAvailable() ? Sha256Way::ShaExtensions : Sha256Way::Portable;
  EXPECT_EQ(Sha256Engine().Way(), available);
  EXPECT_EQ(Sha256Engine(Sha256Way::Best).Way(), available);
  EXPECT_EQ(Sha256Engine(Sha256Way::ShaExtensions).Way(), available);
  EXPECT_EQ(Sha256Engine(Sha256Way::Portable).Way(), Sha256Way::Portable);
}

TEST(Sha256Stream, ReadsExactlyAsStreamMD5Reads) {
  // The same streams, read by both digests: as many reads, none larger, ending at the size the
  // stream reported even where it grows while read, and back at the position it had.
  struct Row {
    std::uint64_t size;
    std::uint64_t available;
  };
  constexpr std::uint64_t block = kDigestReadBlock;
  const Row rows[] = {{0, 0},         {1, 1},         {block - 1, block - 1}, {block, block},
                      {block + 1, block + 1},         {2 * block + 1, 2 * block + 1},
                      {5000, 100000}, {block, 3 * block}};
  for (const Row& row : rows) {
    SyntheticStream forMd5(row.size, row.available), forSha(row.size, row.available);
    forMd5.Seek(3);
    forSha.Seek(3);
    StreamMD5(forMd5);
    const Sha256Digest digest = StreamSHA256(forSha);
    EXPECT_EQ(forSha.reads, forMd5.reads) << row.size << " of " << row.available << " bytes";
    EXPECT_EQ(forSha.largestRead, forMd5.largestRead) << row.size << " of " << row.available << " bytes";
    EXPECT_EQ(forSha.Position(), 3u) << row.size << " of " << row.available << " bytes";
    // The stream hands out zeros: the digest is that of size zeros, not of all it could give.
    EXPECT_EQ(Hex(digest), Hex(DigestInPieces<Sha256Engine>(std::string(row.size, '\0'), {kDigestReadBlock})))
        << row.size << " of " << row.available << " bytes";
  }
}

TEST(Sha256Text, WritesLowerCaseAndReadsExactlySixtyFourDigitsOfEitherCase) {
  Sha256Digest sample{};
  for (std::size_t i = 0; i < sample.size(); ++i) sample[i] = static_cast<std::uint8_t>(i * 0x11 + 0x0F);
  const std::string lower = Hex(sample);
  // Written: two lower-case digits per byte, first byte first.
  EXPECT_EQ(lower, "0f2031425364758697a8b9cadbecfd0e1f30415263748596a7b8c9daebfc0d1e");
  EXPECT_EQ(Hex(Sha256Digest{}), std::string(64, '0'));

  std::string upper = lower;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string mixed = lower;
  for (std::size_t i = 0; i < mixed.size(); i += 2) mixed[i] = upper[i];
  struct Row {
    std::string text;
    bool valid;  // when true, the text writes sample
  };
  const Row rows[] = {
      {lower, true},
      {upper, true},
      {mixed, true},
      {lower.substr(1), false},               // 63 digits
      {lower + "0", false},                   // 65 digits
      {lower.substr(2), false},               // 31 bytes
      {lower + lower, false},                 // 128 digits
      {"", false},
      {" " + lower, false},                   // blanks around it
      {lower + " ", false},
      {lower + "\n", false},
      {"0x" + lower.substr(2), false},        // a prefix in place of the first byte
      {"0x" + lower, false},
      {lower.substr(0, 10) + "g" + lower.substr(11), false},  // a letter that is no digit
      {lower.substr(0, 63) + "-", false},
      {lower.substr(0, 32) + " " + lower.substr(33), false},  // a blank among the digits
  };
  for (const Row& row : rows) {
    const std::optional<Sha256Digest> parsed = ParseSha256(FromUtf8(row.text));
    ASSERT_EQ(parsed.has_value(), row.valid) << "\"" << row.text << "\"";
    if (row.valid) {
      EXPECT_EQ(*parsed, sample) << "\"" << row.text << "\"";
    }
  }
  // Characters beyond ASCII whose low byte is a digit are no digits.
  std::u16string wide = FromUtf8(lower);
  wide[5] = static_cast<char16_t>(0x0100 + u'a');
  EXPECT_FALSE(ParseSha256(wide).has_value());
}

}  // namespace
