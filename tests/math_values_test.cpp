// The value classes: a v's pointers always address its own components, assignment copies
// the components only, and == is exact.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "kovra/values.h"

using kovra::m;
using kovra::m3;
using kovra::q;
using kovra::v;

namespace {

// NaN is unequal to everything, itself included, so putting it in one component shows whether a
// comparison really reads that component, even with the same object on both sides.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

::testing::AssertionResult selfBound(const v& value) {
  // Addresses are compared, not values: pointers copied over from another object would still read
  // equal numbers but fail here.
  if (value.px == &value.x && value.py == &value.y && value.pz == &value.z) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pointers do not address the object's own components";
}

TEST(MathValues, EveryConstructorBindsOwnComponents) {
  const float f3[3] = {4, 5, 6};
  struct Row {
    v value;
    float x, y, z;
  };
  // A single number goes to all three components, so v(-3) expects -3 three times; the array form
  // takes its elements in order.
  const Row rows[] = {
      {v(), 0, 0, 0},
      {v(-3), -3, -3, -3},
      {v(2.5f), 2.5f, 2.5f, 2.5f},
      {v(1, 2, 3), 1, 2, 3},
      {v(f3), 4, 5, 6},
  };
  for (const Row& r : rows) {
    EXPECT_TRUE(selfBound(r.value));
    EXPECT_EQ(*r.value.px, r.x);
    EXPECT_EQ(*r.value.py, r.y);
    EXPECT_EQ(*r.value.pz, r.z);
  }
}

TEST(MathValues, CopyConstructionBindsTheCopy) {
  const v original(7, 8, 9);
  const v copy(original);
  EXPECT_TRUE(selfBound(copy));
  EXPECT_EQ(copy, original);
  EXPECT_NE(copy.px, original.px);
}

TEST(MathValues, AssignmentCopiesComponentsOnly) {
  v source(1, 2, 3);
  // The two fill patterns differ, so idle bytes carried over from the source would show up as 0x11
  // where 0xAB has to remain.
  std::memset(source.idle_, 0x11, sizeof source.idle_);
  v target(9, 9, 9);
  std::memset(target.idle_, 0xAB, sizeof target.idle_);
  unsigned char idleBefore[12];
  std::memcpy(idleBefore, target.idle_, sizeof idleBefore);

  target = source;
  EXPECT_EQ(target, source);
  EXPECT_TRUE(selfBound(target));
  EXPECT_EQ(std::memcmp(target.idle_, idleBefore, sizeof idleBefore), 0) << "idle bytes were written";

  // Writing through the target's pointers must not reach the source.
  *target.px = 100;
  EXPECT_EQ(source.x, 1);
}

TEST(MathValues, SelfAssignmentChangesNothing) {
  v value(1, 2, 3);
  v& alias = value;
  value = alias;
  EXPECT_EQ(value, v(1, 2, 3));
  EXPECT_TRUE(selfBound(value));
}

TEST(MathValues, VectorElementsStayBoundThroughReallocationAndShuffles) {
  kovra::Vv values;
  for (int i = 0; i < 100; ++i) values.push_back(v(static_cast<float>(i), 0, 0));  // reallocates often
  // The insert moves 3..99 up to indices 4..100, so index 10 holds 9. Erasing it brings the later
  // values back, and index 50 holds 50 again before the swap.
  values.insert(values.begin() + 3, v(-1));
  values.erase(values.begin() + 10);
  // The swap must exchange components only; swapping raw bytes would leave each element pointing
  // into the other.
  std::swap(values[0], values[50]);
  kovra::Vv copy = values;
  kovra::Vv moved = std::move(copy);
  for (const kovra::Vv* list : {&values, &moved}) {
    for (const v& value : *list) ASSERT_TRUE(selfBound(value)) << value.x;
  }
  EXPECT_EQ(values[0].x, 50.0f);  // 0..99 with -1 inserted at 3 and 9 erased
  EXPECT_EQ(values[3], v(-1));
  EXPECT_EQ(values[50].x, 0.0f);
  EXPECT_EQ(*moved[50].px, 0.0f);
}

TEST(MathValues, EqualityIsExactComponentwise) {
  // Zero and negative zero differ in their bits but compare equal, so == must compare floats, not
  // memory.
  EXPECT_EQ(v(0, 0, 0), v(-0.0f, 0, 0));
  EXPECT_NE(v(1, 2, 3), v(1, 2, 3.0000002f));
  const v withNaN(1, kNaN, 3);
  EXPECT_NE(withNaN, withNaN);
  EXPECT_FALSE(withNaN == withNaN);

  EXPECT_EQ(q(1, 0, 0, 0), q(1, -0.0f, 0, 0));
  EXPECT_NE(q(1, 0, 0, 0), q(1, 0, 0, 1e-30f));
  const q qNaN(kNaN, 0, 0, 0);
  EXPECT_NE(qNaN, qNaN);

  m3 a(2.0f);
  EXPECT_EQ(a, m3(2, 0, 0, 0, 2, 0, 0, 0, 2));
  // Only one element near the end is NaN, so a comparison that stops early or short-cuts on
  // identical addresses would wrongly report equality.
  a.e[2][1] = kNaN;
  EXPECT_NE(a, a);

  m b;
  EXPECT_EQ(b, m(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
  b.e[3][3] = kNaN;
  EXPECT_NE(b, b);
}

TEST(MathValues, DefaultsAndStorageOrder) {
  EXPECT_EQ(m3(), m3(0, 0, 0, 0, 0, 0, 0, 0, 0));
  const m3 rows(1, 2, 3, 4, 5, 6, 7, 8, 9);
  EXPECT_EQ(rows.e[1][0], 4.0f);
  // Rows are stored one after another: flat index 5 is 3 * 1 + 2, row 1 column 2. In the 4x4
  // below, 13 is 4 * 3 + 1, the second element of the translation row.
  EXPECT_EQ(reinterpret_cast<const float*>(&rows)[5], 6.0f);
  const m translated(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1);
  EXPECT_EQ(reinterpret_cast<const float*>(&translated)[13], 20.0f);
  const float f4[4] = {0.5f, 1, 2, 3};
  const q fromArray = q::fromWxyz(f4);
  EXPECT_EQ(fromArray.w, 0.5f);
  EXPECT_EQ(fromArray.z, 3.0f);
}

}  // namespace
