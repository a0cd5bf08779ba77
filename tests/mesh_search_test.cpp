// Nearest-candidate searches and inverse-distance weights over point lists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "kovra/mesh.h"
#include "support/nearest_reference.h"

namespace {

using kovra::v;
using kovra::Vf;
using kovra::Vi;
using kovra::Vv;

// Placing every point on the x axis makes its distance to a query at the origin simply the
// absolute value of x, so the lists below read as distances.
Vv onXAxis(std::initializer_list<float> xs) {
  Vv points;
  for (const float x : xs) points.emplace_back(x, 0.0f, 0.0f);
  return points;
}

// Returns an index into candidates, or -1 when none qualifies. The library takes the tolerance
// through a pointer, so the address of this by-value copy is passed.
int32_t nearest(const float* point, const Vv& candidates, float tolerance) {
  return iΔΔ这点寻找最近距离ξLIB(point, candidates, &tolerance);
}

// Starts each call with an empty result and returns one index list per query point. By default it
// searches in local space without matrices; a caller that also wants the returned query count
// passes processed.
std::vector<Vi> nearestSeveral(int32_t n, float tolerance, const Vv& queries, const Vv& candidates,
                               bool world = false, const float* a = nullptr, const float* b = nullptr,
                               int32_t* processed = nullptr) {
  std::vector<Vi> result;
  const int32_t count = ΔΔ寻找最近距离几个元素LIB(&n, &tolerance, world, a, b, queries, candidates, result);
  if (processed) *processed = count;
  return result;
}

TEST(MeshNearestSingle, Cases) {
  const float origin[3] = {0, 0, 0};
  struct Case {
    const char* what;
    Vv candidates;
    float tolerance;
    int32_t expected;
  };
  // The tolerance bounds each axis separately, not the distance: (1, 1, 1) is about 1.73 away and
  // still passes with tolerance 1. Ties keep the earlier index, and the 1 000 000 limit applies
  // even when the box is wider, as with tolerance 1.0e7.
  const Case cases[] = {
      {"outside the box, then a tie at 0.5: the first of the tie", Vv{v(2, 0, 0), v(0.5f, 0, 0), v(0, 0.5f, 0)}, 1, 1},
      {"a candidate on the point counts as 0.00001", Vv{v(0.001f, 0, 0), v(0, 0, 0)}, 1, 1},
      {"the box is inclusive on every axis", Vv{v(1, 1, 1), v(1, 1, 1.0001f)}, 1, 0},
      {"empty list", Vv{}, 1, -1},
      {"nothing in the box", Vv{v(0, 0, 3), v(0, -3, 0)}, 1, -1},
      {"only candidates at 1 000 000 or farther", Vv{v(1.0e6f, 0, 0), v(0, 3.0e6f, 0)}, 1.0e7f, -1},
      {"a NaN tolerance passes nothing", Vv{v(0, 0, 0)}, std::nanf(""), -1},
  };
  for (const Case& c : cases) EXPECT_EQ(nearest(origin, c.candidates, c.tolerance), c.expected) << c.what;
}

TEST(MeshNearestSeveral, SlotCases) {
  struct Case {
    const char* what;
    int32_t n;
    Vv candidates;
    Vi expected;
  };
  // Expected lists are in slot order, not sorted by distance. With x = 9, 0.5, 3, 7, 2 and N = 2,
  // only index 1 is within the tolerance of 1 and takes slot 0; of the others, index 4 at distance
  // 2 is nearest and ends up in slot 1.
  const Case cases[] = {
      {"first pass: slots fill with 0 and 1, then 2 replaces the farthest (0)", 2, onXAxis({0.9f, 0.1f, 0.5f, 5}),
       Vi{2, 1}},
      {"second pass fills the empty slots in list order; 3 replaces nothing", 3, onXAxis({0.5f, 4, 3, 9}),
       Vi{0, 1, 2}},
      {"second pass keeps the nearest of the others", 2, onXAxis({9, 0.5f, 3, 7, 2}), Vi{1, 4}},
      {"fewer candidates than N: trailing -1", 3, onXAxis({0.2f, 6}), Vi{0, 1, -1}},
      {"no candidates", 2, Vv{}, Vi{-1, -1}},
      // 3 replaces the last of the three equal slots (2); 4 ties with the farthest and
      // replaces nothing; 5 replaces the last of the two equal slots left (1).
      {"ties: the last of equal farthest slots is replaced", 3, onXAxis({0.5f, 0.5f, 0.5f, 0.2f, 0.5f, 0.1f}),
       Vi{0, 5, 3}},
  };
  const Vv query{v(0, 0, 0)};
  for (const Case& c : cases) {
    // No valid count is -1, so a count that was not passed back would show.
    int32_t processed = -1;
    const std::vector<Vi> result = nearestSeveral(c.n, 1.0f, query, c.candidates, false, nullptr, nullptr, &processed);
    EXPECT_EQ(processed, 1) << c.what;
    // Stops the test here on a wrong size, because the next line indexes the first entry.
    ASSERT_EQ(result.size(), 1u) << c.what;
    EXPECT_EQ(result[0], c.expected) << c.what;
  }
}

TEST(MeshNearestSeveral, QueryListAndCount) {
  const Vv candidates = onXAxis({0.1f, 0.2f});
  // Two stale entries of different lengths make leftovers visible if the call does not clear the
  // list.
  std::vector<Vi> result{Vi{4, 4}, Vi{4}};
  int32_t n = 2;
  float t = 1.0f;
  EXPECT_EQ(ΔΔ寻找最近距离几个元素LIB(&n, &t, false, nullptr, nullptr, Vv{}, candidates, result), 0);
  EXPECT_TRUE(result.empty()) << "an empty query list empties the result";

  // N <= 0: one empty entry per query point.
  for (int32_t bad : {0, -3}) {
    // Five stale entries against three query points: the list has to shrink and each remaining
    // entry has to lose its 9.
    result.assign(5, Vi{9});
    EXPECT_EQ(ΔΔ寻找最近距离几个元素LIB(&bad, &t, false, nullptr, nullptr, Vv(3), candidates, result), 3);
    EXPECT_EQ(result, std::vector<Vi>(3)) << "N = " << bad;
  }

  // Entries are rebuilt whatever they held; each query point has its own slots.
  int32_t one = 1;
  // One overlong entry for two queries with N = 1: the list has to grow while the entry shrinks.
  // The second query lies on candidate 1, so the two answers differ.
  result.assign(1, Vi{7, 7, 7, 7, 7});
  EXPECT_EQ(ΔΔ寻找最近距离几个元素LIB(&one, &t, false, nullptr, nullptr, Vv{v(0, 0, 0), v(0.2f, 0, 0)}, candidates,
                                   result),
            2);
  EXPECT_EQ(result, (std::vector<Vi>{Vi{0}, Vi{1}}));
}

TEST(MeshNearestSeveral, WorldSpaceUsesEachSidesMatrix) {
  // A moves the query point to (10, 0, 0); B doubles the candidates and moves them by 10 on x.
  const float a[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
  // Elements 12 to 14 hold the translation, so B maps x to 2x + 10, for example 0.4 to 10.8.
  const float b[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 10, 0, 0, 1};
  const Vv candidates = onXAxis({3, 0.4f, -0.2f});  // world x: 16, 10.8, 9.6
  // The world distances from 10 are 6, 0.8 and 0.4. Index 1 stays ahead of the nearer index 2
  // because slots fill in list order.
  EXPECT_EQ(nearestSeveral(2, 1.0f, Vv{v(0, 0, 0)}, candidates, true, a, b)[0], (Vi{1, 2}));
  EXPECT_EQ(nearestSeveral(2, 1.0f, Vv{v(0, 0, 0)}, candidates, false, a, b)[0], (Vi{1, 2}))
      << "in local space (0.4 and 0.2 away) the same two";
  // This query tells the two spaces apart: locally it coincides with candidate 0, while in world
  // space the distances are 3, 2.2 and 3.4, so candidate 1 wins.
  EXPECT_EQ(nearestSeveral(1, 1.0f, Vv{v(3, 0, 0)}, candidates, false, a, b)[0], (Vi{0}));
  EXPECT_EQ(nearestSeveral(1, 1.0f, Vv{v(3, 0, 0)}, candidates, true, a, b)[0], (Vi{1}))
      << "query at world 13: nothing in the box, the second pass picks 10.8 over 16 and 9.6";

  // Row i of the matrix is the image of axis i: this one turns x into y and y into -x.
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Rows and columns must not be swapped. As written, (1, 0, 0) goes to (0, 1, 0) and matches the
  // first query below; read the other way it would land on (0, -1, 0).
  const float turn[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const Vv axes{v(0, 1, 0), v(1, 0, 0)};
  EXPECT_EQ(nearestSeveral(1, 0.1f, Vv{v(0, 1, 0)}, axes, true, identity, turn)[0], (Vi{1}));
  // Here the query side is turned instead, so (1, 0, 0) becomes (0, 1, 0) and matches candidate 0.
  // Swapping the two matrices inside the search would break this pair of checks.
  EXPECT_EQ(nearestSeveral(1, 0.1f, Vv{v(1, 0, 0)}, axes, true, turn, identity)[0], (Vi{0}));
  EXPECT_EQ(nearestSeveral(1, 0.1f, Vv{v(0, 1, 0)}, axes, false, identity, turn)[0], (Vi{0}));
}

// Random clouds against the plain scan, bit for bit. Coordinates on a coarse lattice give
// many equal distances and coincident points; far clouds (beyond the bound of 1 000 000)
// and a few non-finite coordinates take the rarely used branches. Large enough cases use
// the library's grid for the first pass.
TEST(MeshNearestSeveral, MatchesThePlainScanOnRandomClouds) {
  // The fixed seed makes a failure repeatable with the same standard library. The order of draws
  // matters: inserting one changes all the data after it.
  std::mt19937 random(20240611);
  struct Config {
    int candidates, queries;
    float lattice, spread, offset;
  };
  const Config configs[] = {
      {40, 30, 1.0f, 4.0f, 0.0f},         // small, dense ties
      {700, 40, 1.0f, 12.0f, 0.0f},       // grid, ties
      {1500, 60, 0.0f, 30.0f, 0.0f},      // grid, continuous coordinates
      {600, 20, 1.0e5f, 6.0e6f, 2.0e6f},  // distances around and beyond 1 000 000
  };
  // 50 is more than the 40 candidates of the first cloud, so running out of candidates is covered
  // too.
  const int32_t counts[] = {1, 2, 3, 5, 8, 50};
  // Zero accepts only coordinates equal on all axes, and -1 accepts nothing, since an absolute
  // difference cannot be below zero; that leaves all the work to the second pass.
  const float tolerances[] = {0.0f, 0.75f, 2.5f, 8.0f, 1.0e7f, std::numeric_limits<float>::infinity(), -1.0f};
  for (const Config& config : configs) {
    std::uniform_real_distribution<float> coordinate(-config.spread, config.spread);
    auto point = [&]() {
      float c[3];
      for (float& x : c) {
        x = coordinate(random);
        // Rounding comes before the offset, so the whole lattice shifts together and equal
        // spacings survive. A lattice of 0 keeps the coordinates continuous.
        if (config.lattice > 0) x = std::round(x / config.lattice) * config.lattice;
        x += config.offset;
      }
      return v(c);
    };
    Vv candidates, queries;
    for (int i = 0; i < config.candidates; ++i) candidates.push_back(point());
    // Every fifth query copies the candidate of the same index, giving zero distances. This needs
    // at least as many candidates as queries.
    for (int i = 0; i < config.queries; ++i) queries.push_back(i % 5 == 0 ? candidates[i] : point());
    // The spoiled candidates 3 and 7 and query 1 are not multiples of 5, so the copied pairs above
    // stay finite and coincident.
    candidates[3].y = std::numeric_limits<float>::quiet_NaN();
    candidates[7].x = std::numeric_limits<float>::infinity();
    queries[1].z = std::numeric_limits<float>::quiet_NaN();

    float a[16], b[16];
    std::uniform_real_distribution<float> entry(-1.5f, 1.5f);
    // All 16 entries are random, so the matrices scale and shear instead of merely moving points,
    // and distances differ between local and world space.
    for (int i = 0; i < 16; ++i) a[i] = entry(random), b[i] = entry(random);
    for (bool world : {false, true})
      for (const int32_t n : counts)
        for (const float t : tolerances) {
          std::vector<Vi> expected, actual;
          const int expectedCount = kovra::test::referenceNearestSeveral(n, t, world, a, b, queries, candidates, expected);
          int32_t processed = -1;
          actual = nearestSeveral(n, t, queries, candidates, world, a, b, &processed);
          ASSERT_EQ(processed, expectedCount);
          for (std::size_t q = 0; q < queries.size(); ++q)
            ASSERT_EQ(actual[q], expected[q]) << "cloud of " << config.candidates << ", n " << n << ", t " << t
                                              << ", world " << world << ", query " << q;
        }
  }
}

// The plain scan's bound of 1 000 000 holds for the first farthest slot too: with every
// candidate at 1 000 000 or farther the slots keep the first N in list order.
TEST(MeshNearestSeveral, FarCandidatesKeepTheFirstFill) {
  // The list gets nearer towards its end, so a search without the bound would return index 2
  // instead of 0. The tolerance of 1.0e7 lets all three into the box.
  const Vv candidates = onXAxis({3.0e6f, 2.0e6f, 1.5e6f});
  EXPECT_EQ(nearestSeveral(1, 1.0e7f, Vv{v(0, 0, 0)}, candidates)[0], (Vi{0}));
  // One candidate below the bound is enough to replace the first fill, and 1.5e6 after it is
  // farther than 5 and changes nothing.
  const Vv nearer = onXAxis({3.0e6f, 2.0e6f, 5.0f, 1.5e6f});
  EXPECT_EQ(nearestSeveral(1, 1.0e7f, Vv{v(0, 0, 0)}, nearer)[0], (Vi{2}));
}

TEST(MeshWeights, Cases) {
  struct Case {
    const char* what;
    Vf distances;
    Vi indices;
    std::map<int32_t, float> before, expected;
  };
  // Worked through for distances 1, 2, 4: the sum is 7, the inverses are 7, 3.5 and 1.75, their
  // total is 12.25, and the shares are about 0.571, 0.286 and 0.143.
  const float s = 1.0f + 2.0f + 4.0f;
  // The expected shares repeat the float operations step by step, because the comparison below is
  // exact; a simplified formula could differ in the last bit.
  const float w1 = 1.0f / (1.0f / s), w2 = 1.0f / (2.0f / s), w4 = 1.0f / (4.0f / s);
  const float total = w1 + w2 + w4;
  const Case cases[] = {
      {"equal distances share equally", {1, 1}, {7, 9}, {}, {{7, 0.5f}, {9, 0.5f}}},
      {"a repeated key keeps the last write", {1, 3}, {4, 4}, {}, {{4, 0.25f}}},
      {"order of the sums", {1, 2, 4}, {0, 1, 2}, {}, {{0, w1 / total}, {1, w2 / total}, {2, w4 / total}}},
      {"other keys stay, listed keys are overwritten", {1, 1}, {7, 9}, {{9, 3.0f}, {2, 8.0f}},
       {{2, 8.0f}, {7, 0.5f}, {9, 0.5f}}},
      {"empty lists leave the map alone", {}, {}, {{1, 1.0f}}, {{1, 1.0f}}},
      {"a coincident candidate takes all the weight", {2, 0, 5}, {3, 4, 5}, {}, {{3, 0.0f}, {4, 1.0f}, {5, 0.0f}}},
      {"coincident candidates share it", {0, 3, -0.0f, 1}, {1, 2, 3, 4}, {},
       {{1, 0.5f}, {2, 0.0f}, {3, 0.5f}, {4, 0.0f}}},
      {"a distance without an index is left out", {1, 1, 6}, {7, 9}, {}, {{7, 0.5f}, {9, 0.5f}}},
      {"an index without a distance is left out", {1, 1}, {7, 9, 11}, {}, {{7, 0.5f}, {9, 0.5f}}},
  };
  for (const Case& c : cases) {
    // The call writes into the map it is given, so each case works on a copy of its starting
    // contents.
    std::map<int32_t, float> weights = c.before;
    ΔΔ计算最近距离几个权重LIB(c.distances, c.indices, weights);
    // Map equality compares keys as well as values, so a missing, extra or wrongly removed key
    // fails too.
    EXPECT_EQ(weights, c.expected) << c.what;
  }
}

}  // namespace
