// The helpers the other suites lean on: bit-exact comparison, ULP distance, printing of
// float runs, the readable report of a captured console, and the host allocator's checks.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "kovra/values.h"
#include "support/compare.h"
#include "support/console_capture.h"
#include "support/gbk.h"
#include "support/host_allocator.h"

using kovra::test::ConsoleCapture;
using kovra::test::floatsOf;
using kovra::test::sameBits;
using kovra::test::show;
using kovra::test::ulpDistance;

namespace {

// Copying the bytes keeps the exact pattern, so a NaN arrives with the payload it was given; a
// numeric conversion of the integer would yield an ordinary number instead.
float fromBits(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

TEST(TestSupport, SameBitsTellsSignedZerosNanPayloadsAndLengthsApart) {
  struct Case {
    const char* what;
    std::vector<float> a, b;
    bool same;
  };
  // Both patterns have every exponent bit set and a nonzero mantissa, so both are NaN and differ
  // only in the low bits 0x1234. A comparison with == would fail even for the same NaN.
  const float nan = fromBits(0x7fc00000u), otherNan = fromBits(0x7fc01234u);
  const Case cases[] = {
      {"equal values", {1, 2, 3}, {1, 2, 3}, true},
      {"+0 and -0", {0}, {-0.0f}, false},
      {"the same NaN", {nan}, {nan}, true},
      {"two NaN payloads", {nan}, {otherNan}, false},
      {"a prefix", {1, 2}, {1, 2, 3}, false},
      {"both empty", {}, {}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(sameBits(c.a, c.b), c.same) << c.what;

  // Value classes and arrays compare as their floats.
  EXPECT_TRUE(sameBits(kovra::v(1, -0.0f, 3), std::array<float, 3>{1, -0.0f, 3}));
  // The middle floats are equal under == and differ only in the sign bit, so this holds only while
  // bits are compared.
  EXPECT_FALSE(sameBits(kovra::v(1, 0, 3), std::array<float, 3>{1, -0.0f, 3}));
  EXPECT_TRUE(sameBits(kovra::m(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
  EXPECT_EQ(floatsOf(kovra::q(1, 2, 3, 4)).data[0], 1.0f) << "a quaternion runs w first";
}

TEST(TestSupport, UlpDistanceCountsRepresentableFloatsAcrossZero) {
  struct Case {
    float a, b;
    uint64_t ulps;
  };
  const float tiny = std::numeric_limits<float>::denorm_min();
  const float inf = std::numeric_limits<float>::infinity();
  // The bits of a positive float, read as an integer, count its steps from zero: 1.0f is
  // 0x3f800000, so -1 to 1 is twice that. Both zeros share one place, which makes tiny to -tiny
  // two steps, and infinity comes one step after the largest finite float.
  const Case cases[] = {
      {1, 1, 0},
      {1, std::nextafter(1.0f, 2.0f), 1},
      {0, -0.0f, 0},
      {tiny, -tiny, 2},
      {-1, 1, 2ull * 0x3f800000u},
      {std::numeric_limits<float>::max(), inf, 1},
      {-inf, inf, 2ull * 0x7f800000u},
  };
  // Each pair is measured in both orders, since an unsigned difference taken the wrong way round
  // would wrap to a huge count.
  for (const Case& c : cases) {
    EXPECT_EQ(ulpDistance(c.a, c.b), c.ulps) << c.a << " to " << c.b;
    EXPECT_EQ(ulpDistance(c.b, c.a), c.ulps) << c.b << " to " << c.a;
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A NaN is at the maximum distance even from itself, so the tolerance of 1000 below cannot
  // accept it.
  EXPECT_EQ(ulpDistance(nan, nan), std::numeric_limits<uint64_t>::max());
  EXPECT_FALSE(kovra::test::withinUlps(std::vector<float>{1, nan}, std::vector<float>{1, nan}, 1000));
  // The tolerance is inclusive: the second pair is exactly 2 apart.
  EXPECT_TRUE(kovra::test::withinUlps(std::vector<float>{1, tiny}, std::vector<float>{1, -tiny}, 2));
}

TEST(TestSupport, ShowPrintsEveryFloatDistinctly) {
  EXPECT_EQ(show(kovra::v(0.1f, -0.0f, 1)), "(0.100000001, -0, 1)");
  EXPECT_EQ(show(std::vector<float>{}), "()");
  // The two neighbours differ first around the seventh decimal, so a default six-digit print would
  // show both as 1.
  EXPECT_NE(show(std::array<float, 1>{1.0f}), show(std::array<float, 1>{std::nextafter(1.0f, 2.0f)}));
}

TEST(TestSupport, CaptureReportDecodesGbkAndEscapesTheRest) {
  {
    // The inner block ends the capture before its report is read.
    ConsoleCapture console;
    std::printf("%s\n%s", kovra::test::utf8ToGbk("是 NULL  ").c_str(), "tail\xFF");
    std::fprintf(stderr, "warned\n");
  }
  EXPECT_EQ(kovra::test::latestCaptureReport(),
            "The test's latest console capture, GBK decoded to UTF-8:\n"
            "  stdout:\n"
            "    \"是 NULL  \"\n"
            "    \"tail\\xFF\"  (no newline at the end)\n"
            "  stderr:\n"
            "    \"warned\"\n");
  { ConsoleCapture silent; }
  EXPECT_EQ(kovra::test::latestCaptureReport(), "") << "a silent capture adds nothing";
}

// The stand-in refuses what the host could not free: a header with the low bit set (what
// the C heap's own chunk word looks like), and a length short of what the block holds.
TEST(TestSupport, HostAllocatorRefusesBlocksTheHostCannotFree) {
  namespace host_allocator = kovra::test::host_allocator;
  alignas(8) unsigned char bytes[8 + 160] = {};
  void* block = bytes + 8;
  // 161 is 160 with the low bit set, while 128 is even but shorter than a record, so each refusal
  // below has one cause.
  const size_t odd = 161, record = 128, enough = 160;
  std::memcpy(bytes, &odd, sizeof odd);
  // With a required length of 0, only the low bit can cause the refusal.
  EXPECT_NE(host_allocator::fault(block, 0), nullptr);
  std::memcpy(bytes, &record, sizeof record);
  EXPECT_NE(host_allocator::fault(block, host_allocator::kRecordBytes), nullptr);
  std::memcpy(bytes, &enough, sizeof enough);
  EXPECT_EQ(host_allocator::fault(block, host_allocator::kRecordBytes), nullptr);

  // The 13 bytes asked for become a block of 16, and release is given that rounded length.
  void* made = host_allocator::allocate(13);
  EXPECT_EQ(host_allocator::lengthOf(made), 16u);
  host_allocator::release(made, 16);
}

}  // namespace
