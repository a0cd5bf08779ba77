// Keyframe interpolation: the ease kernel, the writes into an object's location, rotation,
// scale and world matrix, the descendants' update from the registry, and the curve-cache
// reads of cache mode.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "kovra/chain.h"
#include "kovra/hierarchy.h"
#include "support/compare.h"
#include "support/console_capture.h"
#include "support/host_fixture.h"
#include "support/registry_views.h"

using namespace kovra;
using kovra::test::bitsOf;
using kovra::test::ConsoleCapture;
using kovra::test::HostFixture;
using kovra::test::Vec3;

namespace {

using F4 = std::array<float, 4>;
using M4 = std::array<std::array<float, 4>, 4>;

// ---- the arithmetic as stated, written out independently --------------------------------

float power(float b, int32_t k) {
  // The magnitude is taken in unsigned arithmetic, because negating INT32_MIN as a signed int
  // would overflow.
  uint32_t e = k < 0 ? 0u - static_cast<uint32_t>(k) : static_cast<uint32_t>(k);
  float r = 1.0f;
  // Square and multiply, from the lowest bit up. For k = 5 (binary 101) r becomes b, then b is
  // squared twice to b^4 and r becomes b * b^4. The loop leaves before a squaring that no bit
  // needs, and k = 0 leaves r at 1. The results are compared bit for bit, so the order of the
  // multiplications matters.
  for (;;) {
    if (e & 1u) r = r * b;
    e >>= 1;
    if (e == 0) break;
    b = b * b;
  }
  // A negative exponent inverts the finished power once, which rounds differently from multiplying
  // by 1 / b at each step.
  return k < 0 ? 1.0f / r : r;
}

// One component's offset: ease in before m = n / 2, mirrored ease out from there.
float easeOffset(float d, int32_t h, int32_t n, int32_t k) {
  // Each half of the curve covers half the difference. For d = 10, n = 10, k = 2 and h = 2, half
  // is 5, step is 1, the ratio is 2 / 5 = 0.4, and 0.4 squared times 5 gives 0.8.
  const float half = d * 0.5f;
  const float step = d / static_cast<float>(n);
  const int32_t m = n / 2;
  // A component without difference has half = 0 and step = 0; without the test the ratio would be
  // 0 / 0, a NaN that spreads into the result.
  if (h < m) return half == 0.0f ? 0.0f : power(static_cast<float>(h) * step / half, k) * half;
  // t is the number of frames left, n - h; the odd frame is added because m rounds down. With n =
  // 5 and h = 2, m is 2 and t is 3 - 2 + 2 = 3. For d = 10 and k = 2 that gives r = (3 * 2 / 5)^2
  // * 5 = 7.2 and an offset of 2.8.
  const int32_t t = (m + (n & 1)) - h + m;
  const float r = half == 0.0f ? 0.0f : power(static_cast<float>(t) * step / half, k) * half;
  return d - r;
}

using R3 = std::array<std::array<float, 3>, 3>;

// Row i is the image of axis i, for vectors written as rows. Sines and cosines are rounded to
// float first, the products are then formed in double and rounded to float once at the end. Tests
// compare these values exactly, so moving a rounding step would make them fail.
R3 euler(const float* e) {
  const float fcx = std::cos(e[0]), fcy = std::cos(e[1]), fcz = std::cos(e[2]);
  const float fsx = std::sin(e[0]), fsy = std::sin(e[1]), fsz = std::sin(e[2]);
  const double cx = fcx, cy = fcy, cz = fcz, sx = fsx, sy = fsy, sz = fsz;
  R3 r;
  r[0] = {float(cy * cz), float(cy * sz), float(-sy)};
  r[1] = {float(sy * sx * cz - cx * sz), float(sy * sx * sz + cx * cz), float(cy * sx)};
  r[2] = {float(sy * cx * cz + sx * sz), float(sy * cx * sz - sx * cz), float(cy * cx)};
  return r;
}

// With row vectors the left matrix acts first. The four products are summed in float from left to
// right, and callers compare the sums exactly, so the order of the terms is part of the
// expectation.
M4 product(const float a[4][4], const float b[4][4]) {
  M4 out;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
  return out;
}

// L(loc, rot, size) * (parentinv * parent's obmat).
M4 childWorld(const Object* child, const Object* parent) {
  // The local matrix holds the rotation rows, each scaled by its size component, with the location
  // in row 3 and 1 in the corner.
  const R3 r = euler(child->rot);
  float local[4][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {child->loc[0], child->loc[1], child->loc[2], 1}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) local[i][j] = child->size[i] * r[i][j];
  // parentinv and the parent's matrix are multiplied first and the local matrix is applied to
  // their product. Float products are not associative, so grouping them the other way could change
  // the last bits.
  const M4 frame = product(child->parentinv, parent->obmat);
  float f[4][4];
  std::memcpy(f, frame.data(), sizeof f);
  return product(local, f);
}

// Returns a copy as nested std::array, which compares element by element with ==. Zeros of
// different sign therefore count as equal here, unlike in the checks that go through bitsOf.
M4 matrixOf(const float m[4][4]) {
  M4 out;
  std::memcpy(out.data(), m, sizeof out);
  return out;
}

// Overwrites all sixteen floats, the fourth column included.
void setMatrix(float m[4][4], const M4& value) { std::memcpy(m, value.data(), sizeof(M4)); }

// Writes three floats, so a fourth one behind them keeps its value.
void setVec(float* field, Vec3 value) { std::memcpy(field, value.data(), sizeof value); }
Vec3 vec(const float* field) { return {field[0], field[1], field[2]}; }

// A world matrix with scaled axes, a translation and a non-zero fourth column, so that
// every rule about which element is written shows.
// Column 3 is a quarter of each axis' length, so that a normalisation gives exact values.
const M4 kBusyMatrix = {{{2, 0, 0, 0.5f}, {0, 0, 3, 0.75f}, {0, 4, 0, 1}, {7, 8, 9, 1}}};

// A byte image of an object record, to show that nothing at all was written.
std::vector<unsigned char> bytesOf(const Object* o) {
  // The bytes are copied out, so an image taken before a call stays as it was while the object
  // changes.
  const auto* p = reinterpret_cast<const unsigned char*>(o);
  return {p, p + sizeof(Object)};
}

// ΔΔPSR插值 outside cache mode, not holding.
void interpolate(Object* o, int32_t h, int32_t n, uint8_t flag, const float* start, const float* end, int32_t k,
                 const char* mode, float* result) {
  // The segment starts at frame 100 and the current frame is 100 + h, so h is the frame counted
  // from the segment's start and may be negative or lie beyond n. No cache node is passed and the
  // hold argument is 0.
  ΔΔPSR插值(nullptr, 0, 0, nullptr, o, 100 + h, n, 100, flag, 0, 0, start, end, k, 0, mode, result);
}

// The registry is process-wide: every test starts and ends with it empty.
class ChainPsr : public kovra::test::RegistryTest {
 protected:
  // The parent links must be set before this call: a link changed afterwards no longer agrees with
  // the registry, which one of the tests below uses on purpose. Console output of the build is
  // captured so that it stays out of the test log.
  void buildRegistry(std::initializer_list<Object*> objects) {
    Scene* scene = host.scene();
    for (Object* o : objects) host.addBase(scene, o);
    ConsoleCapture quiet;
    ΔΔ场景建立父子LIB(host.context(scene));
  }

  HostFixture host;
};

// ---- the ease kernel --------------------------------------------------------------------

TEST_F(ChainPsr, EaseMatchesTheStatedFormulaBitForBit) {
  // No row has h equal to n: there ΔΔPSR插值 takes the difference itself, while easeOffset would
  // give half the difference for k = 0 and divide by zero for a negative k. Frames outside the
  // segment are not clamped: with difference 6, h = 13 and n = 10, t is -3 and the offset is 6 -
  // (-0.6)^2 * 3 = 4.92.
  struct Case {
    F4 difference;
    int32_t h, n, k;
    uint8_t flag;
  } cases[] = {
      {{10, -3, 0.7f, 0}, 3, 10, 1, 0},    {{10, -3, 0.7f, 0}, 2, 10, 2, 0},
      {{10, -3, 0.7f, 0}, 8, 10, 2, 0},    {{10, 0, 1e-3f, 0}, 2, 5, 2, 0},  // odd n: h = 2 eases out
      {{1, 2, 3, 4}, 1, 7, 3, 1},          {{1, 2, 3, 4}, 6, 7, 3, 1},       // four components
      {{10, 5, -5, 9}, 2, 10, -1, 0},      {{10, 5, -5, 9}, 7, 10, -2, 1},   // negative exponents
      {{0.1f, 0.2f, 0.3f, 0}, 4, 9, 5, 2}, {{3, 3, 3, 3}, -2, 10, 2, 1},     // flag 2 is three components
      {{6, 1, 1, 0}, 13, 10, 2, 0},                                          // past the segment's end
  };
  for (const Case& c : cases) {
    const F4 start = {0.5f, -1.0f, 2.0f, 0.25f};
    F4 end, result{};
    for (int i = 0; i < 4; ++i) end[i] = start[i] + c.difference[i];
    Object* o = host.object("OBEase");
    // "X" is no recognised mode, so the object is not written and the returned value alone is
    // under test.
    interpolate(o, c.h, c.n, c.flag, start.data(), end.data(), c.k, "X", result.data());
    const int count = c.flag == 1 ? 4 : 3;
    for (int i = 0; i < count; ++i) {
      // The difference is formed again from the two keys, since adding it to start has already
      // rounded it; c.difference could be off in the last bits.
      const float d = end[i] - start[i];
      EXPECT_EQ(bitsOf(result[i]), bitsOf(start[i] + easeOffset(d, c.h, c.n, c.k)))
          << "h=" << c.h << " n=" << c.n << " k=" << c.k << " component " << i;
    }
    if (count == 3) {
      EXPECT_EQ(result[3], 0.0f) << "a three-component result writes three floats";
    }
  }
}

// These expectations are worked out by hand, so they also check the formula that easeOffset shares
// with the test above. With n = 10, k = 2 and h = 8 two frames are left, and 10 - 0.8 = 9.2. At h
// = 5 the ease out is already in force and gives 10 - 5 = 5, where the two halves meet.
TEST_F(ChainPsr, EaseCurveValuesAtKnownFrames) {
  struct Case {
    int32_t n, k, h;
    float expected;
  } cases[] = {
      {10, 1, 0, 0},    {10, 1, 3, 3}, {10, 1, 5, 5},    {10, 1, 10, 10},  // linear
      {10, 2, 2, 0.8f}, {10, 2, 5, 5}, {10, 2, 8, 9.2f},                   // quadratic in, out
      {5, 2, 2, 2.8f},                                                     // odd n: 10 - 5 (1.2)^2
      {10, 0, 1, 5},    {10, 0, 9, 5},                                     // k = 0: halfway
      {0, 3, 0, 10},                                                       // n = 0 at its start: the end
  };
  for (const Case& c : cases) {
    const float start[3] = {0, 0, 0}, end[3] = {10, 0, 0};
    float result[3];
    interpolate(host.object("OBCurve"), c.h, c.n, 0, start, end, c.k, "X", result);
    // The tolerance is needed because values such as 0.8 and 9.2 have no exact float. The second
    // component has no difference and must be exactly 0.
    EXPECT_NEAR(result[0], c.expected, 1e-5f) << "n=" << c.n << " k=" << c.k << " h=" << c.h;
    EXPECT_EQ(result[1], 0.0f);
  }
}

// The second and third components are equal in both keys while the first one moves, so the segment
// as a whole is interpolated and the zero difference has to be handled per component.
TEST_F(ChainPsr, AComponentWithoutDifferenceStaysAtItsStart) {
  const float start[3] = {1, 2.5f, -3}, end[3] = {11, 2.5f, -3};
  float result[3];
  Object* o = host.object("OBMove");
  interpolate(o, 4, 10, 0, start, end, 2, "P", result);
  EXPECT_EQ(result[1], 2.5f);
  EXPECT_EQ(result[2], -3.0f);
  EXPECT_EQ(vec(o->loc), (Vec3{result[0], 2.5f, -3}));
}

// A segment of no length has arrived at every frame: the value is start + D, never a
// division by zero.
TEST_F(ChainPsr, SegmentWithoutLengthGivesTheArrivedValueAtEveryFrame) {
  struct Case {
    int32_t n, h, k;
  } cases[] = {
      {0, 1, 2}, {0, -3, 1}, {0, 7, 0}, {0, 5, -2}, {-1, 0, 2}, {-6, 2, 3}, {-6, -9, 1}, {INT32_MIN, 4, 2},
  };
  // The second component has no difference, which would be 0 / 0 in the kernel; the others would
  // be a division of a non-zero value by zero when n = 0.
  const F4 start = {0.1f, -2.0f, 3.5f, 0.3f}, end = {10.3f, -2.0f, -1.25f, 7.0f};
  for (const Case& c : cases) {
    for (const char* mode : {"P", "S", "R"}) {
      SCOPED_TRACE(std::string(mode) + " n=" + std::to_string(c.n) + " h=" + std::to_string(c.h) +
                   " k=" + std::to_string(c.k));
      // The registry outlives the loop body, so the one built for the previous mode is dropped
      // before the new pair of objects is registered.
      clearQuietly();
      Object* o = host.object("OBZero");
      Object* child = host.object("OBBelow", OB_EMPTY, o);
      setVec(child->size, {1, 1, 1});
      setVec(o->size, {1, 1, 1});
      // The axes of this matrix have lengths 2, 3 and 4, so mode "S" has no zero row to normalise
      // and a value that is not finite can be put down to the interpolation.
      setMatrix(o->obmat, kBusyMatrix);
      buildRegistry({o, child});
      F4 result{};
      interpolate(o, c.h, c.n, 1, start.data(), end.data(), c.k, mode, result.data());
      // The expected value is start + (end - start) and not end: in float the two can differ in
      // the last bit.
      for (int i = 0; i < 4; ++i) EXPECT_EQ(bitsOf(result[i]), bitsOf(start[i] + (end[i] - start[i]))) << i;
      // The child is checked as well, because a NaN in the parent's matrix would be carried on by
      // the descendants' update.
      for (const Object* written : {o, child})
        for (int i = 0; i < 4; ++i)
          for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(written->obmat[i][j])) << i << j;
      for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::isfinite(o->loc[i]) && std::isfinite(o->rot[i]) && std::isfinite(o->size[i])) << i;
      }
    }
    // Both ends of ΔΔPSR插值3 and its sockets.
    Object* o = host.object("OBBoth");
    setVec(o->size, {1, 1, 1});
    bNodeSocket* sockets[3];
    for (bNodeSocket*& socket : sockets) {
      socket = host.socket("VALUE");
      host.vectorValue(socket, {0, 0, 0});
    }
    const float ls[3] = {1, 2, 3}, le[3] = {4, -5, 6.5f}, rs[3] = {0, 0.5f, 0}, re[3] = {1, 0.25f, -1};
    // The same frames go through the function that handles location and rotation together. Its
    // second socket must hold the very bits written to the object's rotation.
    ΔΔPSR插值3(o, 100 + c.h, c.n, 100, 0, ls, le, rs, re, 0, 0, c.k, sockets[0], sockets[1], sockets[2]);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(bitsOf(o->loc[i]), bitsOf(ls[i] + (le[i] - ls[i]))) << "n=" << c.n << " h=" << c.h << " " << i;
      EXPECT_EQ(bitsOf(o->rot[i]), bitsOf(rs[i] + (re[i] - rs[i]))) << "n=" << c.n << " h=" << c.h << " " << i;
      const auto* value = static_cast<bNodeSocketValueVector*>(sockets[1]->default_value)->value;
      EXPECT_EQ(bitsOf(value[i]), bitsOf(o->rot[i]));
    }
  }
}

// ---- ΔΔPSR插值: hold and no movement ------------------------------------------------------

TEST_F(ChainPsr, HoldAndEqualKeysReturnTheStartAndLeaveTheObjectAlone) {
  // Movement is decided on the first three components even when four are asked for. In the third
  // row the ends differ in the fourth alone, 4 against 9, and the result is still the start with
  // its 4.
  struct Case {
    const char* what;
    uint8_t hold;
    F4 start, end;
  } cases[] = {
      {"hold", 1, {1, 2, 3, 4}, {5, 6, 7, 8}},
      {"equal keys", 0, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {"equal in the first three, the fourth differs", 0, {1, 2, 3, 4}, {1, 2, 3, 9}},
      {"-0 against +0 is no difference", 0, {0, 2, 3, 4}, {-0.0f, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    Object* o = host.object("OBStill");
    setMatrix(o->obmat, kBusyMatrix);
    const std::vector<unsigned char> before = bytesOf(o);
    F4 result = {-1, -1, -1, -1};
    // Frame 104 lies inside the segment that starts at 100 with length 10, so the "hold" row would
    // move if the hold argument, c.hold, were not respected.
    ΔΔPSR插值(nullptr, 0, 0, nullptr, o, 104, 10, 100, 1, c.hold, 0, c.start.data(), c.end.data(), 2, 0, "P",
              result.data());
    EXPECT_EQ(result, c.start) << c.what;
    EXPECT_EQ(bytesOf(o), before) << c.what;
  }
}

// ---- writes into the object -------------------------------------------------------------

enum class Part { Location, Scale, Rotation, Nothing };

TEST_F(ChainPsr, EachModeWritesItsPartOnly) {
  // A mode is matched as a whole string, not by its first letter: "PS" and "PR" write the location
  // like "P" does, but "RS" and "PSR" write nothing, and lower case is not accepted.
  struct Case {
    const char* mode;
    Part part;
  } cases[] = {
      {"P", Part::Location}, {"PS", Part::Location}, {"PR", Part::Location}, {"S", Part::Scale},   {"SR", Part::Scale},
      {"R", Part::Rotation}, {"RS", Part::Nothing},  {"PSR", Part::Nothing}, {"p", Part::Nothing}, {"", Part::Nothing},
  };
  for (const Case& c : cases) {
    Object* o = host.object("OBMode");
    setMatrix(o->obmat, kBusyMatrix);
    setVec(o->loc, {1, 1, 1});
    setVec(o->rot, {0.1f, 0.2f, 0.3f});
    setVec(o->size, {1, 2, 3});
    Object original = *o;
    // The middle value is exactly 1, so the scale case covers both a row that is multiplied and
    // one that is left at unit length.
    float value[3] = {2, 1, 0.5f};
    if (c.part == Part::Rotation) setVec(value, {0.4f, -0.5f, 1.2f});
    Δ赋值PSR(o, nullptr, 0, 0, 0, 3, value, c.mode, 0);

    M4 expected = kBusyMatrix;
    // The expected record starts as a copy of the original and gets the one changed vector and the
    // matrix. Comparing all bytes then shows a stray write to any other field.
    Object want = original;
    switch (c.part) {
      case Part::Location:
        setVec(want.loc, vec(value));
        for (int j = 0; j < 3; ++j) expected[3][j] = value[j];
        break;
      case Part::Scale:
        setVec(want.size, vec(value));
        // Each row is brought to unit length and then scaled. Row 0, (2, 0, 0, 0.5), becomes (1,
        // 0, 0, 0.25) and, with the value 2, (2, 0, 0, 0.25). The first three elements are
        // multiplied by the reciprocal while the fourth is divided by the length, and the fourth
        // is not scaled afterwards.
        for (int i = 0; i < 3; ++i) {
          float* row = expected[i].data();
          const float s = row[0] * row[0] + row[1] * row[1] + row[2] * row[2];
          const float length = std::sqrt(s), inverse = 1.0f / length;
          for (int j = 0; j < 3; ++j) row[j] = row[j] * inverse;
          row[3] = row[3] / length;
          if (value[i] != 1.0f)
            for (int j = 0; j < 3; ++j) row[j] = row[j] * value[i];
        }
        break;
      case Part::Rotation: {
        setVec(want.rot, vec(value));
        const R3 r = euler(value);
        // Rotation rebuilds the three axes from the angles and the object's present size, so
        // nothing of the old axes remains. The fourth column of these rows and the translation
        // keep their old values.
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) expected[i][j] = r[i][j] * (i == 0 ? 1.0f : o->size[i]);
        expected[3][3] = 1;
        break;
      }
      case Part::Nothing:
        break;
    }
    setMatrix(want.obmat, expected);
    EXPECT_EQ(matrixOf(o->obmat), expected) << c.mode;
    EXPECT_EQ(bytesOf(o), bytesOf(&want)) << c.mode << ": only its part of the record changes";
  }
}

TEST_F(ChainPsr, EulerMatrixTurnsAboutEachAxisTheHostsWay) {
  constexpr float kQuarterTurn = 1.5707963267948966f;
  // A quarter turn about z maps the x axis onto y; about x, y onto z; about y, z onto x.
  struct Case {
    Vec3 rot;
    M4 expected;
  } cases[] = {
      {{0, 0, kQuarterTurn}, {{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}},
      {{kQuarterTurn, 0, 0}, {{{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}}}},
      {{0, kQuarterTurn, 0}, {{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}}}},
  };
  for (const Case& c : cases) {
    Object* o = host.object("OBTurn");
    // The value is copied into a plain array because Δ赋值PSR takes it as writable; in cache mode it
    // replaces the value with the cached point.
    float value[3] = {c.rot[0], c.rot[1], c.rot[2]};
    Δ赋值PSR(o, nullptr, 0, 0, 0, 3, value, "R", 0);
    // The float nearest to a quarter turn has a cosine of about -4e-8 instead of 0, hence the
    // tolerance.
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) EXPECT_NEAR(o->obmat[i][j], c.expected[i][j], 1e-7f) << i << "," << j;
  }
}

// A parent turned a quarter about z and moved to (1, 2, 3); the child's parentinv moves by
// (-1, 0, 0). The values below are exact.
TEST_F(ChainPsr, WithAParentTheWorldMatrixGoesThroughParentinvAndTheParent) {
  Object* parent = host.object("OBParent");
  setMatrix(parent->obmat, {{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}}});
  // Each mode gets a fresh child, so one write can't hide the result of another. The corner
  // element is set to 5 as a marker: it must still be 5 after scaling and rotating.
  auto child = [this, parent] {
    Object* o = host.object("OBChild", OB_EMPTY, parent);
    setMatrix(o->obmat, kBusyMatrix);
    o->obmat[3][3] = 5;
    o->parentinv[3][0] = -1;
    return o;
  };

  Object* located = child();
  float at[3] = {2, 0, 0};
  Δ赋值PSR(located, nullptr, 0, 0, 0, 3, at, "P", 0);
  EXPECT_EQ(vec(located->loc), (Vec3{2, 0, 0})) << "the local value";
  EXPECT_EQ(vec(located->obmat[3]), (Vec3{1, 3, 3})) << "(2,0,0) - (1,0,0), turned, + (1,2,3)";

  // Row 1 traced: (0, 0, 3, 0.75) is normalised to (0, 0, 1, 0.25), and the factor 3 makes it (0,
  // 0, 3, 0.25). The size field keeps the local value (2, 0, 0), though the matrix is scaled by
  // the transformed one.
  Object* scaled = child();
  float size[3] = {2, 0, 0};
  Δ赋值PSR(scaled, nullptr, 0, 0, 0, 3, size, "S", 0);
  EXPECT_EQ(vec(scaled->size), (Vec3{2, 0, 0}));
  // The axes are scaled by the value taken as a point through the parent: (1, 3, 3); the
  // first row keeps unit length because its factor is exactly 1.
  EXPECT_EQ(matrixOf(scaled->obmat), (M4{{{1, 0, 0, 0.25f}, {0, 0, 3, 0.25f}, {0, 3, 0, 0.25f}, {7, 8, 9, 5}}}));

  Object* turned = child();
  setVec(turned->size, {1, 2, 1});
  float none[3] = {0, 0, 0};
  Δ赋值PSR(turned, nullptr, 0, 0, 0, 3, none, "R", 0);
  // R(0) times the parent's turn, rows scaled by the size; translation, column 3 and [3][3]
  // stay as they were.
  EXPECT_EQ(matrixOf(turned->obmat), (M4{{{0, 1, 0, 0.5f}, {-2, 0, 0, 0.75f}, {0, 0, 1, 1}, {7, 8, 9, 5}}}));
}

TEST_F(ChainPsr, RotationWithAParentIsTheEulerMatrixTimesTheParentFrame) {
  Object* parent = host.object("OBParent");
  setMatrix(parent->obmat, {{{0.8f, 0.6f, 0, 0}, {-0.6f, 0.8f, 0, 0}, {0, 0, 2, 0}, {1, 2, 3, 1}}});
  Object* o = host.object("OBChild", OB_EMPTY, parent);
  setMatrix(o->parentinv, {{{1, 0, 0, 0}, {0, 0.5f, 0.1f, 0}, {0, -0.1f, 0.5f, 0}, {-1, -2, -3, 1}}});
  setVec(o->size, {1.5f, 1, 0.25f});
  float value[3] = {0.3f, -0.7f, 2.1f};
  Δ赋值PSR(o, nullptr, 0, 0, 0, 3, value, "R", 0);
  const M4 frame = product(o->parentinv, parent->obmat);
  const R3 r = euler(value);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // The size is applied after the product with the parent frame, whereas childWorld scales the
      // rotation first. The two orders may round differently, so the expectations can't be
      // swapped. Translations play no part, as only the upper three rows and columns are used.
      const float e = r[i][0] * frame[0][j] + r[i][1] * frame[1][j] + r[i][2] * frame[2][j];
      EXPECT_EQ(o->obmat[i][j], o->size[i] != 1.0f ? e * o->size[i] : e) << i << "," << j;
    }
}

// ---- descendants ------------------------------------------------------------------------

TEST_F(ChainPsr, DescendantsFollowTheirParentThroughTheRegistry) {
  Object* root = host.object("OBRoot");
  Object* child = host.object("OBChild", OB_EMPTY, root);
  Object* grandchild = host.object("OBGrandchild", OB_EMPTY, child);
  setVec(child->loc, {10, 0, 0});
  setVec(grandchild->loc, {0, 5, 0});
  // Registered before any write, since the update finds the descendants through the registry and
  // not through the host's parent links alone.
  buildRegistry({root, child, grandchild});

  float at[3] = {1, 2, 3};
  // The root moves to (1, 2, 3); the child adds its (10, 0, 0) and lands at (11, 2, 3), and the
  // grandchild adds (0, 5, 0) to that and lands at (11, 7, 3).
  Δ赋值PSR(root, nullptr, 0, 0, 0, 3, at, "P", 0);
  EXPECT_EQ(vec(child->obmat[3]), (Vec3{11, 2, 3}));
  EXPECT_EQ(vec(grandchild->obmat[3]), (Vec3{11, 7, 3}));

  // Turned, scaled, with offsets in parentinv: bit for bit L * (parentinv * parent).
  setVec(child->rot, {0.2f, 0.4f, -1.1f});
  setVec(child->size, {2, 0.5f, 1});
  setMatrix(child->parentinv, {{{0.5f, 0, 0, 0}, {0, 1, 0.3f, 0}, {0, 0, 1, 0}, {-0.5f, 0.25f, 4, 1}}});
  setVec(grandchild->rot, {-0.3f, 0.9f, 0.6f});
  setVec(grandchild->size, {1, 3, 0.75f});
  // The grandchild starts from unrelated values, fourth column included, to show that a
  // descendant's matrix is replaced as a whole.
  setMatrix(grandchild->obmat, kBusyMatrix);
  float turn[3] = {0.5f, 0.25f, -0.75f};
  Δ赋值PSR(root, nullptr, 0, 0, 0, 3, turn, "R", 0);
  // Computed after the call, because it needs the root's new matrix. The child's own location,
  // rotation and size go in as they were set above.
  const M4 childExpected = childWorld(child, root);
  EXPECT_EQ(matrixOf(child->obmat), childExpected);
  // This holds only if a parent is updated before its children: with the child's old matrix the
  // grandchild would be one step behind.
  EXPECT_EQ(matrixOf(grandchild->obmat), childWorld(grandchild, child)) << "from the child's new matrix";

  // An unrecognised mode writes nothing but still updates the descendants.
  setMatrix(child->obmat, kBusyMatrix);
  setMatrix(grandchild->obmat, kBusyMatrix);
  const std::vector<unsigned char> rootBefore = bytesOf(root);
  float ignored[3] = {9, 9, 9};
  Δ赋值PSR(root, nullptr, 0, 0, 0, 3, ignored, "X", 0);
  EXPECT_EQ(bytesOf(root), rootBefore);
  EXPECT_EQ(matrixOf(child->obmat), childExpected);
  EXPECT_EQ(matrixOf(grandchild->obmat), childWorld(grandchild, child));
}

TEST_F(ChainPsr, ARecordWhoseObjectHasAnotherParentIsSkippedWithItsDescendants) {
  Object* root = host.object("OBRoot");
  Object* other = host.object("OBOther");
  Object* moved = host.object("OBMoved", OB_EMPTY, root);
  Object* kept = host.object("OBKept", OB_EMPTY, root);
  Object* below = host.object("OBBelow", OB_EMPTY, moved);
  buildRegistry({root, other, moved, kept, below});
  // The registry still lists this object under root, while its own link now names another parent.
  // The object below it has an unchanged link, yet must be left out too, since its parent was not
  // updated.
  moved->parent = other;  // reparented in the host after the registry was built
  for (Object* o : {moved, kept, below}) setMatrix(o->obmat, kBusyMatrix);

  float at[3] = {1, 2, 3};
  Δ赋值PSR(root, nullptr, 0, 0, 0, 3, at, "P", 0);
  EXPECT_EQ(matrixOf(moved->obmat), kBusyMatrix);
  EXPECT_EQ(matrixOf(below->obmat), kBusyMatrix);
  // The sibling after the skipped record is still updated, so a mismatch ends that branch and not
  // the walk.
  EXPECT_EQ(vec(kept->obmat[3]), (Vec3{1, 2, 3}));
}

TEST_F(ChainPsr, ARegistryOfLoopingParentLinksIsWalkedToItsEnd) {
  // Host parent links that loop (A under B under A, and C under itself): the registry's
  // nested copies are finite, and so is the walk over them.
  Object* a = host.object("OBA");
  Object* b = host.object("OBB", OB_EMPTY, a);
  a->parent = b;
  Object* c = host.object("OBC");
  c->parent = c;
  setVec(a->loc, {1, 0, 0});
  setVec(b->loc, {0, 1, 0});
  buildRegistry({a, b, c});

  float at[3] = {5, 5, 5};
  // The unrecognised mode leaves A's matrix alone, so B is (0, 1, 0) and A becomes (1, 0, 0) + (0,
  // 1, 0) = (1, 1, 0). One more round would put B at (1, 2, 0).
  Δ赋值PSR(a, nullptr, 0, 0, 0, 3, at, "X", 0);
  // B from A, then A again from B's new matrix, where the nested copy closes the loop.
  EXPECT_EQ(vec(b->obmat[3]), (Vec3{0, 1, 0}));
  EXPECT_EQ(vec(a->obmat[3]), (Vec3{1, 1, 0}));
  setVec(c->loc, {2, 0, 0});
  Δ赋值PSR(c, nullptr, 0, 0, 0, 3, at, "X", 0);
  // C is updated from its own matrix once; a second time would add the location again and give (4,
  // 0, 0).
  EXPECT_EQ(vec(c->obmat[3]), (Vec3{2, 0, 0}));
}

// ---- cache mode -------------------------------------------------------------------------

// The curve cache of a chain: clock values per key node, and per object the points of its
// path, point j at location (j, 100 + j, 0) and euler (0, 0, j / 8).
struct CachedPoint {
  int floats = 3;  // length of both float arrays
  bool present = true;
};

class ChainPsrCache : public ChainPsr {
 protected:
  // Builds the two collections that cache mode reads: the clocks, one "idx" per key node, and per
  // object a "cpPSR" list of points. A point is found by adding the frame within the segment to
  // the node's clock and subtracting 1.
  bNode* cacheNode(const std::vector<int32_t>& clocks, int32_t objects, int32_t points) {
    bNode* n = host.node("KOVRA_NodeStart", "Cache", "Cache");
    n->prop = host.group("");
    // The clock list is added before the curve cache because the test on clock types reaches it as
    // the first member of the group.
    IDProperty* clockList = host.add(n->prop, host.collection("cp节点序时刻ξ", static_cast<int32_t>(clocks.size())));
    for (size_t i = 0; i < clocks.size(); ++i)
      host.add(&static_cast<IDProperty*>(clockList->data.pointer)[i], host.intProperty("idx", clocks[i]));
    IDProperty* cache = host.add(n->prop, host.collection("C物序cp曲线缓存", objects));
    for (int32_t o = 0; o < objects; ++o) {
      IDProperty* element = &static_cast<IDProperty*>(cache->data.pointer)[o];
      IDProperty* list = host.add(element, host.collection("cpPSR", points));
      for (int32_t j = 0; j < points; ++j) {
        IDProperty* point = &static_cast<IDProperty*>(list->data.pointer)[j];
        const float loc[3] = {float(j), float(100 + j), 0}, rot[3] = {0, 0, float(j) / 8};
        // A short point gets two floats in both arrays, and the copies below are sized to match so
        // that they don't write past the property's data.
        const int floats = j == shortPoint ? 2 : 3;
        std::memcpy(host.add(point, host.arrayProperty("fvp3loc", IDP_FLOAT, floats))->data.pointer, loc,
                    sizeof(float) * floats);
        std::memcpy(host.add(point, host.arrayProperty("fvp3euler", IDP_FLOAT, floats))->data.pointer, rot,
                    sizeof(float) * floats);
      }
    }
    return n;
  }
  // The default matches no index. It has to be set before cacheNode is called, which reads it
  // while building the points.
  int32_t shortPoint = -1;  // a point whose float arrays hold only two floats
};

TEST_F(ChainPsrCache, LocationAndRotationComeFromTheCachedPoint) {
  bNode* node = cacheNode({1, 11}, 2, 30);
  // The keys lie far from the cached points: at h = n the interpolation would give 40, but the
  // last row expects point 11 + 10 - 1 = 20, whose third angle is 20 / 8 = 2.5.
  const float start[3] = {0, 0, 0}, end[3] = {40, 40, 40};
  struct Case {
    const char* mode;
    int32_t objectIndex, nodeIndex, h;
    Vec3 expected;
  } cases[] = {
      {"P", 0, 1, 3, {13, 113, 0}},        // point idx + h - 1 = 11 + 3 - 1
      {"PR", 1, 0, 1, {1, 101, 0}},        // the first frame of the first segment: point 1
      {"R", 0, 1, 10, {0, 0, 20.0f / 8}},  // h = n: still the cached point
  };
  for (const Case& c : cases) {
    Object* o = host.object("OBCached");
    float result[3];
    ConsoleCapture console;
    ΔΔPSR插值(nullptr, c.objectIndex, c.nodeIndex, node, o, 50 + c.h, 10, 50, 0, 0, 1, start, end, 2, 0, c.mode,
              result);
    console.stop();
    EXPECT_EQ(console.outUtf8(), "");
    EXPECT_EQ(vec(result), c.expected) << c.mode;
    if (c.mode[0] == 'R') {
      EXPECT_EQ(vec(o->rot), c.expected);
    } else {
      EXPECT_EQ(vec(o->loc), c.expected);
      // Without a parent the translation row equals the location.
      EXPECT_EQ(vec(o->obmat[3]), c.expected);
    }
  }
}

TEST_F(ChainPsrCache, GapsInTheCacheEndTheAssignmentOrLeaveTheValue) {
  // Two outcomes are told apart. Without a clock, or with a point index outside the path, the
  // assignment ends and neither the object nor its child changes. Without an entry for the object,
  // or with a point of too few floats, the passed value 7 is written as it stands and the child
  // follows. Frame 20 gives 11 + 20 - 1 = 30, the first index beyond the 30 points.
  struct Case {
    const char* what;
    const char* mode;
    int32_t objectIndex, nodeIndex, h;
    bool written;         // the object (and its child) updated
    Vec3 expected;        // the value afterwards
    const char* printed;  // UTF-8
  } cases[] = {
      {"node index -1", "P", 0, -1, 3, false, {7, 7, 7}, "ip从开始第几个节点==-1 "},
      {"node index past the clock list", "P", 0, 2, 3, false, {7, 7, 7}, ""},
      {"negative node index", "P", 0, -2, 3, false, {7, 7, 7}, ""},
      {"point past the path", "P", 0, 1, 20, false, {7, 7, 7}, "没有  fvp3缓存loc 属性  20   i=11    \n"},
      {"point past the path, rotation", "R", 0, 1, 20, false, {7, 7, 7}, "没有  fvp3缓存euler 属性  20   i=11    \n"},
      {"point index that wraps",
       "P",
       0,
       1,
       INT32_MAX,
       false,
       {7, 7, 7},
       "没有  fvp3缓存loc 属性  2147483647   i=11    \n"},
      {"object index past the cache", "P", 2, 1, 3, true, {7, 7, 7}, ""},
      {"negative object index", "R", -1, 1, 3, true, {7, 7, 7}, ""},
      {"a point with two floats", "P", 0, 1, 5, true, {7, 7, 7}, ""},
      {"scale reads no point", "S", 0, 1, 3, true, {7, 7, 7}, ""},
      {"a point that exists", "P", 0, 1, 4, true, {14, 114, 0}, ""},
  };
  for (const Case& c : cases) {
    shortPoint = 15;  // 11 + 5 - 1
    bNode* node = cacheNode({1, 11}, 2, 30);
    Object* o = host.object("OBCached");
    Object* child = host.object("OBBelow", OB_EMPTY, o);
    // The offset makes sure that an update changes the child's bytes, which is how the test sees
    // that the descendants were reached.
    setVec(child->loc, {0, 0, 1});
    buildRegistry({o, child});
    const std::vector<unsigned char> before = bytesOf(o), childBefore = bytesOf(child);
    float value[3] = {7, 7, 7};
    ConsoleCapture console;
    Δ赋值PSR(o, node, c.objectIndex, c.nodeIndex, c.h, 3, value, c.mode, 1);
    console.stop();
    EXPECT_EQ(console.outUtf8(), c.printed) << c.what;
    EXPECT_EQ(vec(value), c.expected) << c.what;
    EXPECT_EQ(bytesOf(o) != before, c.written) << c.what;
    EXPECT_EQ(bytesOf(child) != childBefore, c.written) << c.what;
    // Clears the registry for the next row, which registers a new pair of objects.
    clearQuietly();
  }
}

// "idx" of another type: a whole frame stored as a float or double is that frame, anything
// else ends the assignment as a missing "idx" does.
TEST_F(ChainPsrCache, ClockOfAnotherTypeIsReadExactlyOrMissing) {
  // The range check shows in the double 4294967296: cut to 32 bits it would be 0, and point 0 + 3
  // - 1 = 2 exists, so a location would be written where none is expected.
  struct Case {
    const char* what;
    char type;
    double stored;
    bool found;
  } cases[] = {
      {"double 11", IDP_DOUBLE, 11.0, true},
      {"float 11", IDP_FLOAT, 11.0, true},
      {"double 11.5", IDP_DOUBLE, 11.5, false},
      {"double past the int range", IDP_DOUBLE, 4294967296.0, false},
      {"string", IDP_STRING, 0, false},
  };
  for (const Case& c : cases) {
    bNode* node = cacheNode({1, 11}, 1, 30);
    IDProperty* clocks = static_cast<IDProperty*>(node->prop->data.group.first);
    // Element 1 of the clocks belongs to the node index used below, and "idx" is its first and
    // sole member.
    IDProperty* idx = static_cast<IDProperty*>(static_cast<IDProperty*>(clocks->data.pointer)[1].data.group.first);
    // The type is changed in place and the value's bytes are then replaced to suit it. A double
    // takes up eight bytes from val on. For the string row the old integer bytes stay, so reading
    // them without a look at the type would wrongly find a clock.
    idx->type = c.type;
    if (c.type == IDP_DOUBLE) std::memcpy(&idx->data.val, &c.stored, sizeof c.stored);
    if (c.type == IDP_FLOAT) {
      const float f = static_cast<float>(c.stored);
      std::memcpy(&idx->data.val, &f, sizeof f);
    }
    Object* o = host.object("OBCached");
    float value[3] = {7, 7, 7};
    Δ赋值PSR(o, node, 0, 1, 3, 3, value, "P", 1);
    EXPECT_EQ(vec(value), (c.found ? Vec3{13, 113, 0} : Vec3{7, 7, 7})) << c.what;
    EXPECT_EQ(vec(o->loc), (c.found ? Vec3{13, 113, 0} : Vec3{0, 0, 0})) << c.what;
  }
}

// The steps build on one another: the same node gains a group, then clocks without a member, then
// an "idx". The object must stay untouched until the last step, so one byte image serves all the
// earlier checks.
TEST_F(ChainPsrCache, ACacheNodeWithoutTheCollectionsWritesAccordingly) {
  float value[3] = {7, 7, 7};
  Object* o = host.object("OBCached");
  const std::vector<unsigned char> before = bytesOf(o);

  bNode* bare = host.node("KOVRA_NodeStart", "Bare", "Bare");
  ConsoleCapture noGroup;
  Δ赋值PSR(o, bare, 0, 0, 1, 3, value, "P", 1);
  noGroup.stop();
  EXPECT_EQ(noGroup.outUtf8(), "  idp==NULL 0  \n");
  EXPECT_EQ(bytesOf(o), before) << "no clock collection: nothing written";

  bare->prop = host.group("");
  Δ赋值PSR(o, bare, 0, 0, 1, 3, value, "P", 1);
  EXPECT_EQ(bytesOf(o), before);

  // Clocks without "idx", then clocks but no path cache: the value is written as passed.
  IDProperty* clocks = host.add(bare->prop, host.collection("cp节点序时刻ξ", 2));
  Δ赋值PSR(o, bare, 0, 0, 1, 3, value, "P", 1);
  EXPECT_EQ(bytesOf(o), before);
  host.add(&static_cast<IDProperty*>(clocks->data.pointer)[0], host.intProperty("idx", 1));
  // Now the clock is found but there is no path cache. A missing clock stops the write, while a
  // missing cache merely means that the passed value is not replaced.
  Δ赋值PSR(o, bare, 0, 0, 1, 3, value, "P", 1);
  EXPECT_EQ(vec(o->loc), (Vec3{7, 7, 7}));
}

// ---- ΔΔPSR插值3 ---------------------------------------------------------------------------

TEST_F(ChainPsr, LocationAndRotationTogetherWriteTheObjectAndTheSockets) {
  Object* parent = host.object("OBParent");
  setMatrix(parent->obmat, kBusyMatrix);
  Object* o = host.object("OBBoth", OB_EMPTY, parent);
  Object* child = host.object("OBBelow", OB_EMPTY, o);
  buildRegistry({parent, o, child});
  setMatrix(o->obmat, kBusyMatrix);
  setVec(o->size, {1, 2, 0.5f});
  const std::vector<unsigned char> childBefore = bytesOf(child);
  bNodeSocket* sockets[3];
  for (bNodeSocket*& s : sockets) {
    s = host.socket("VALUE");
    host.vectorValue(s, {-1, -1, -1});
  }
  const float ls[3] = {0, 1, 2}, le[3] = {10, 1, -2}, rs[3] = {0, 0.5f, 0}, re[3] = {1, 0.5f, 0.3f};
  // Frame 32 of a segment from 30 with length 10 gives h = 2. The first location component becomes
  // 0.8, the second stays 1, and the third goes from 2 by -4 * 0.08 = -0.32 to 1.68.
  ΔΔPSR插值3(o, 32, 10, 30, 1, ls, le, rs, re, 0, 0, 2, sockets[0], sockets[1], sockets[2]);

  Vec3 location, rotation;
  for (int i = 0; i < 3; ++i) {
    location[i] = ls[i] + easeOffset(le[i] - ls[i], 2, 10, 2);
    rotation[i] = rs[i] + easeOffset(re[i] - rs[i], 2, 10, 2);
  }
  EXPECT_EQ(vec(o->loc), location);
  EXPECT_EQ(vec(o->rot), rotation);
  const R3 r = euler(rotation.data());
  M4 expected = kBusyMatrix;
  // The axes come from the Euler matrix and the object's size alone, although the object has a
  // parent with a scaled matrix. Δ赋值PSR would take that parent into account.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) expected[i][j] = o->size[i] != 1.0f ? r[i][j] * o->size[i] : r[i][j];
  for (int j = 0; j < 3; ++j) expected[3][j] = location[j];  // the parent is not taken into account
  expected[3][3] = 1;
  EXPECT_EQ(matrixOf(o->obmat), expected);
  EXPECT_EQ(vec(static_cast<bNodeSocketValueVector*>(sockets[0]->default_value)->value), location);
  EXPECT_EQ(vec(static_cast<bNodeSocketValueVector*>(sockets[1]->default_value)->value), rotation);
  // The second and the third socket both receive the rotation.
  EXPECT_EQ(vec(static_cast<bNodeSocketValueVector*>(sockets[2]->default_value)->value), rotation);
  EXPECT_EQ(static_cast<bNodeSocketValueVector*>(sockets[0]->default_value)->subtype, 0) << "only the floats";
  EXPECT_EQ(bytesOf(child), childBefore) << "descendants are not updated";

  // Sockets that are missing or hold no value record are passed over.
  bNodeSocket* empty = host.socket("VALUE");
  ΔΔPSR插值3(o, 32, 10, 30, 0, ls, le, rs, re, 0, 0, 2, nullptr, empty, nullptr);
  // A socket without a value record is left without one; none is created for it.
  EXPECT_EQ(empty->default_value, nullptr);
}

TEST_F(ChainPsr, OnlyTheSingleValueInterpolationReachesTheEndAtTheLastFrame) {
  // With k = 0 the kernel sits halfway on every frame, h = n included; ΔΔPSR插值 takes the
  // difference itself at h = n, ΔΔPSR插值3 has no such case.
  const float start[3] = {0, 0, 0}, end[3] = {10, 0, 0};
  Object* single = host.object("OBSingle");
  float result[3];
  // At h = n no frames are left, and the kernel's zero to the power 0 counts as 1. It would return
  // 10 - 5 = 5, which is what the second half of this test expects from ΔΔPSR插值3.
  interpolate(single, 10, 10, 0, start, end, 0, "P", result);
  EXPECT_EQ(result[0], 10.0f);
  EXPECT_EQ(single->loc[0], 10.0f);

  Object* both = host.object("OBBoth");
  ΔΔPSR插值3(both, 10, 10, 0, 0, start, end, start, end, 0, 0, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(both->loc[0], 5.0f);
  EXPECT_EQ(both->rot[0], 5.0f);
}

}  // namespace
