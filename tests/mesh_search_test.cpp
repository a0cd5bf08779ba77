// Nearest-candidate searches and inverse-distance weights over point lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <map>
#include <random>
#include <vector>

#include "kovra/mesh.h"
#include "support/host_fixture.h"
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

// ---- N nearest against the plain scan --------------------------------------------------

// Clouds large enough for the library's index (at least 256 candidates, two query points)
// against the plain two-pass scan, bit for bit. Each shape aims at one way the index could
// leave out a candidate the scan takes: ties and duplicates on a coarse lattice; candidates
// in spatial order, or ordered so that each one is nearer to a query point than the last
// (every one is taken); all candidates on one point; two clusters 3 000 000 apart, where the
// bound of 1 000 000 keeps far candidates out until a near one comes; a flat line; a cloud
// whose highest corner is the origin, searched from there, with candidate 0 at the far corner
// (the grid's last cell ends its entries: anything read past them must never count, and would
// look like candidate 0 at the origin); a dense cloud whose tolerance boxes hold hundreds to
// all of the candidates, searched only as far as the farthest slot; a cloud whose second
// run of 64 candidates is all NaN (a run with no grid). A few coordinates are NaN or
// infinite.
enum class Shape { Lattice, Continuous, SortedByX, NearerEachTime, Coincident, FarClusters, Line, BelowOrigin, Dense, NanRun };

struct Cloud {
  Vv candidates, queries;
};

Cloud makeCloud(Shape shape, int candidates, int queries, std::mt19937& random) {
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  auto around = [&random, &unit](float spread, float lattice) {
    float c[3];
    for (float& x : c) {
      x = spread * unit(random);
      if (lattice > 0) x = std::round(x / lattice) * lattice;
    }
    return v(c);
  };
  Cloud cloud;
  for (int i = 0; i < candidates; ++i) {
    switch (shape) {
      case Shape::Lattice: cloud.candidates.push_back(around(5.0f, 1.0f)); break;
      case Shape::Continuous:
      case Shape::NanRun:
      case Shape::SortedByX:
      case Shape::NearerEachTime: cloud.candidates.push_back(around(14.0f, 0.0f)); break;
      case Shape::Coincident: cloud.candidates.emplace_back(1.0f, 2.0f, 3.0f); break;
      case Shape::FarClusters: {
        v p = around(5.0f, 0.5f);
        if (i % 3 != 0) p.x += 3.0e6f;
        cloud.candidates.push_back(p);
        break;
      }
      case Shape::Line: cloud.candidates.emplace_back(0.25f * static_cast<float>(random() % 400), 0.0f, 0.0f); break;
      case Shape::BelowOrigin: {
        const v p = around(5.0f, 0.0f);
        cloud.candidates.push_back(i == 0 ? v(-10.0f, -10.0f, -10.0f) : v(p.x - 5.0f, p.y - 5.0f, p.z - 5.0f));
        break;
      }
      case Shape::Dense: cloud.candidates.push_back(around(2.0f, 0.0f)); break;
    }
  }
  for (int i = 0; i < queries; ++i) {
    v q = cloud.candidates[static_cast<std::size_t>(random()) % cloud.candidates.size()];
    if (i % 3 == 1) q = v(q.x + unit(random), q.y + unit(random), q.z + unit(random));
    if (i % 7 == 6) q = v(1.5e6f, 0.0f, 0.0f);  // between the far clusters
    if (shape == Shape::BelowOrigin && i % 2 == 0) q = v(0.0f, 0.0f, 0.0f);
    cloud.queries.push_back(q);
  }
  const v first = cloud.queries[0];
  auto distanceTo = [first](const v& a) { return std::hypot(a.x - first.x, a.y - first.y, a.z - first.z); };
  if (shape == Shape::SortedByX)
    std::sort(cloud.candidates.begin(), cloud.candidates.end(), [](const v& a, const v& b) { return a.x < b.x; });
  if (shape == Shape::NearerEachTime)
    std::sort(cloud.candidates.begin(), cloud.candidates.end(),
              [&distanceTo](const v& a, const v& b) { return distanceTo(a) > distanceTo(b); });
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  if (shape == Shape::NanRun)
    for (std::size_t i = 64; i < 128; ++i) cloud.candidates[i].x = nan;
  cloud.candidates[3].y = nan;
  cloud.candidates[7].x = inf;
  cloud.candidates[cloud.candidates.size() - 2].z = -inf;
  cloud.queries[1].z = nan;
  return cloud;
}

TEST(MeshNearestSeveral, MatchesThePlainScanOnAdversarialClouds) {
  std::mt19937 random(20240611);
  struct Config {
    const char* what;
    Shape shape;
    int candidates, queries;
  };
  const Config configs[] = {
      {"lattice", Shape::Lattice, 700, 40},
      {"continuous", Shape::Continuous, 3000, 16},
      {"sorted by x", Shape::SortedByX, 2000, 20},
      {"each nearer to query 0", Shape::NearerEachTime, 800, 12},
      {"coincident", Shape::Coincident, 300, 8},
      {"far clusters", Shape::FarClusters, 900, 28},
      {"line", Shape::Line, 1200, 30},
      {"below the origin", Shape::BelowOrigin, 2500, 12},
      {"dense", Shape::Dense, 4000, 24},
      // Enough query points for the grid of every candidate, which small boxes are read from.
      {"lattice, many queries", Shape::Lattice, 600, 100},
      {"continuous, many queries", Shape::Continuous, 800, 120},
      {"a run of NaN", Shape::NanRun, 1500, 12},
  };
  // 12, 17, 40, 100: passes of members not a power of two; 64: a full tree of members.
  const int32_t counts[] = {1, 3, 8, 12, 17, 40, 64, 100};
  const float inf = std::numeric_limits<float>::infinity();
  // 1: on the lattice, box corners lie exactly at the box's largest squared distance, 3.
  const float tolerances[] = {0.0f, -0.0f, 0.75f, 1.0f, 2.5f, 1.0e7f, inf, std::nanf(""), -1.0f};
  for (const Config& config : configs) {
    const Cloud cloud = makeCloud(config.shape, config.candidates, config.queries, random);
    float a[16], b[16];
    std::uniform_real_distribution<float> entry(-1.5f, 1.5f);
    for (int i = 0; i < 16; ++i) a[i] = entry(random), b[i] = entry(random);
    std::vector<int32_t> ns(std::begin(counts), std::end(counts));
    if (config.shape == Shape::Coincident) ns.push_back(config.candidates + 5);  // more slots than candidates
    for (bool world : {false, true})
      for (const int32_t n : ns)
        for (const float t : tolerances) {
          std::vector<Vi> expected;
          const int expectedCount =
              kovra::test::referenceNearestSeveral(n, t, world, a, b, cloud.queries, cloud.candidates, expected);
          int32_t processed = -1;
          const std::vector<Vi> actual = nearestSeveral(n, t, cloud.queries, cloud.candidates, world, a, b, &processed);
          ASSERT_EQ(processed, expectedCount) << config.what;
          for (std::size_t q = 0; q < cloud.queries.size(); ++q)
            ASSERT_EQ(actual[q], expected[q]) << config.what << ", n " << n << ", t " << t << ", world " << world
                                              << ", query " << q;
        }
  }
}

// A candidate on the query point counts at the coincident distance 0.00001, so a later one
// nearer than that (a square root below it) still replaces it, and one on the point does
// not replace a nearer one. Far filler makes the list long enough for the index.
TEST(MeshNearestSeveral, CoincidentDistanceAgainstNearerCandidates) {
  const v q(1.0f, 2.0f, 3.0f), near(1.000001f, 2.0f, 3.0f);
  struct Case {
    const char* what;
    std::size_t onPoint, nearer;  // list positions
    Vi expected;
  };
  const Case cases[] = {
      {"the nearer one comes later and replaces the one on the point", 100, 200, Vi{200}},
      {"the one on the point comes later and replaces nothing", 200, 100, Vi{100}},
  };
  for (const Case& c : cases) {
    Vv candidates(300, v(50.0f, 50.0f, 50.0f));
    for (std::size_t i = 0; i < candidates.size(); ++i) candidates[i].x += static_cast<float>(i);
    candidates[c.onPoint] = q;
    candidates[c.nearer] = near;
    const Vv queries{q, q};
    std::vector<Vi> expected;
    kovra::test::referenceNearestSeveral(1, 1.0f, false, nullptr, nullptr, queries, candidates, expected);
    ASSERT_EQ(expected[0], c.expected) << c.what;  // the fixture shows the rule
    const std::vector<Vi> actual = nearestSeveral(1, 1.0f, queries, candidates);
    EXPECT_EQ(actual, expected) << c.what;
  }
}

// A run whose finds crowd into a few list positions: candidates 2048 .. 4095 lie far off but
// for 2048, 4095 and 3000 .. 3099, which lie near the query point, spread over several
// cells, behind a first 2048 farther than those but nearer than the rest. Their positions
// fill a few of the buckets they are ordered by, each more than a bucket sorted by
// insertion holds.
TEST(MeshNearestSeveral, FindsCrowdedInListPositions) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  auto at = [&random, &unit](float radius) {
    v p(unit(random), unit(random), unit(random));
    const float length = std::hypot(p.x, p.y, p.z) + 1e-3f;
    return v(p.x * radius / length, p.y * radius / length, p.z * radius / length);
  };
  Vv candidates;
  for (int i = 0; i < 4096; ++i) {
    const bool near = i == 2048 || i == 4095 || (i >= 3000 && i < 3100);
    candidates.push_back(i < 2048 ? at(300.0f + 100.0f * unit(random)) : near ? at(80.0f * std::fabs(unit(random))) : at(550.0f));
  }
  const Vv queries{v(0, 0, 0), v(1, -1, 0.5f)};
  for (const int32_t n : {40, 150}) {
    std::vector<Vi> expected;
    kovra::test::referenceNearestSeveral(n, 1.0e7f, false, nullptr, nullptr, queries, candidates, expected);
    EXPECT_EQ(nearestSeveral(n, 1.0e7f, queries, candidates), expected) << "n " << n;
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


// ---- Nearest face of each line point ----------------------------------------------------

namespace faces {

using kovra::Mesh;
using kovra::Object;
using kovra::test::HostFixture;
using Layout = HostFixture::MeshLayout;

constexpr int32_t kUnwritten = -7;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

struct Search {
  bool failed;
  std::vector<int32_t> faces;
  bool operator==(const Search& o) const { return failed == o.failed && faces == o.faces; }
};

Search library(Object* o, const std::vector<float>& points, float tolerance) {
  Search s{false, std::vector<int32_t>(points.size() / 3, kUnwritten)};
  std::vector<float> line = points;
  s.failed = GetShortestFacesF(o, nullptr, nullptr, line.data(), static_cast<int32_t>(s.faces.size()), tolerance,
                               s.faces.data());
  return s;
}

Search reference(const Object* o, const std::vector<float>& points, float tolerance) {
  Search s{false, std::vector<int32_t>(points.size() / 3, kUnwritten)};
  s.failed = kovra::test::referenceNearestFaces(static_cast<const Mesh*>(o->data), points.data(),
                                                static_cast<int32_t>(s.faces.size()), tolerance, s.faces.data());
  return s;
}

std::ostream& operator<<(std::ostream& out, const Search& s) {
  out << (s.failed ? "failed:" : "found:");
  for (const int32_t f : s.faces) out << " " << f;
  return out;
}

// A grid of quads (jittered, or exact so that points between centres tie), then faces that
// are hard to search: a duplicate of face 5 (a distance tie the lower index wins),
// triangles, and faces without a readable centre or with a non-finite one.
Layout hardMesh(std::mt19937& random, int side, float amount) {
  std::uniform_real_distribution<float> jitter(-amount, amount);
  Layout layout;
  for (int y = 0; y <= side; ++y)
    for (int x = 0; x <= side; ++x) layout.positions.push_back({x + jitter(random), y + jitter(random), jitter(random)});
  const uint32_t row = static_cast<uint32_t>(side) + 1;
  for (uint32_t y = 0; y < static_cast<uint32_t>(side); ++y)
    for (uint32_t x = 0; x < static_cast<uint32_t>(side); ++x) {
      const uint32_t a = y * row + x;
      layout.polygons.push_back({a, a + 1, a + 1 + row, a + row});
    }
  layout.polygons.push_back(layout.polygons[5]);
  layout.polygons.push_back({0, 1, row});
  const uint32_t nanVertex = static_cast<uint32_t>(layout.positions.size());
  layout.positions.push_back({kNaN, 1, 1});
  layout.positions.push_back({kInf, 1, 1});
  layout.polygons.push_back({0, 1, nanVertex});
  layout.polygons.push_back({0, 1, nanVertex + 1});
  layout.polygons.push_back({2, 3, static_cast<uint32_t>(layout.positions.size()) + 4});  // corner past totvert
  layout.polygons.push_back({});                                                          // no corners
  // Two vertices in the middle of the grid that damageFaces puts past totvert, named by a
  // quad (last corner), a triangle (first) and a pentagon (fifth) among intact faces of
  // three, four and five corners.
  const uint32_t missing = static_cast<uint32_t>(layout.positions.size());
  layout.positions.push_back({2.5f, 2.5f, 0.0f});
  layout.positions.push_back({3.5f, 1.5f, 0.0f});
  layout.polygons.push_back({row + 1, row + 2, 2 * row + 2, missing});
  layout.polygons.push_back({missing + 1, 1, 2});
  layout.polygons.push_back({1, 2, row + 2, row + 1, row});
  layout.polygons.push_back({0, 1, row + 1, row, missing + 1});
  layout.polygons.push_back({row + 2, 2 * row + 3, row + 3});
  layout.polygons.push_back(layout.polygons[12]);
  return layout;
}

// Face records the host would never write, on top of what hardMesh lays out, and the mesh's
// last two vertices left past its vertex count.
void damageFaces(Mesh* me) {
  me->totvert -= 2;
  me->mpoly[7].loopstart = -4;
  me->mpoly[8].totloop = -1;
  me->mpoly[9].loopstart = std::numeric_limits<int32_t>::max() - 1;
}

TEST(MeshNearestFaces, MatchesTheStraightforwardScan) {
  std::mt19937 random(77);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  const float tolerances[] = {0.0f, -0.0f, 0.3f, 1.0f, 2.5f, 1.0e7f, kInf, kNaN, -1.0f};
  for (int trial = 0; trial < 6; ++trial) {
    HostFixture host;
    Object* o = host.meshObject("Hard", hardMesh(random, 9 + 3 * trial, trial % 2 == 0 ? 0.0f : 0.2f));
    Mesh* me = static_cast<Mesh*>(o->data);
    damageFaces(me);
    // Points on centres, halfway between two centres (ties), one tolerance off on an axis,
    // far off, and not finite.
    auto centre = [me, &random](float* out) {
      while (!kovra::test::referenceFaceCentre(me, static_cast<int32_t>(random() % me->totpoly), out)) {
      }
    };
    for (const float t : tolerances) {
      std::vector<float> points;
      for (int i = 0; i < 80; ++i) {
        float a[3], b[3];
        centre(a);
        centre(b);
        switch (i % 6) {
          case 0: points.insert(points.end(), {a[0], a[1], a[2]}); break;
          case 1: points.insert(points.end(), {a[0] + 0.3f * unit(random), a[1] + 0.3f * unit(random), a[2]}); break;
          case 2: points.insert(points.end(), {(a[0] + b[0]) * 0.5f, (a[1] + b[1]) * 0.5f, (a[2] + b[2]) * 0.5f}); break;
          case 3: points.insert(points.end(), {a[0] + (std::isfinite(t) ? t : 1.0f), a[1], a[2]}); break;
          default: points.insert(points.end(), {a[0], a[1] - 0.01f, a[2] + 0.02f}); break;
        }
      }
      const std::vector<float> far{500.0f, 0.0f, 0.0f}, nan{0.0f, kNaN, 0.0f};
      // The whole line (the grid of centres), and each point alone (the plain scan) and
      // eight times over (the grid again); a far or NaN point fails the line from there.
      EXPECT_EQ(library(o, points, t), reference(o, points, t)) << "trial " << trial << ", t " << t;
      for (std::size_t i = 0; i < points.size(); i += 3) {
        const std::vector<float> one(points.begin() + i, points.begin() + i + 3);
        std::vector<float> eight;
        for (int k = 0; k < 8; ++k) eight.insert(eight.end(), one.begin(), one.end());
        ASSERT_EQ(library(o, one, t), reference(o, one, t)) << "trial " << trial << ", t " << t << ", point " << i / 3;
        ASSERT_EQ(library(o, eight, t), reference(o, eight, t)) << "trial " << trial << ", t " << t << ", point " << i / 3;
      }
      for (const std::vector<float>* bad : {&far, &nan}) {
        std::vector<float> line = points;
        line.insert(line.begin() + 30, bad->begin(), bad->end());
        EXPECT_EQ(library(o, line, t), reference(o, line, t)) << "trial " << trial << ", t " << t;
      }
    }
  }
}

// A mesh whose arrays or counts a damaged file or another add-on left wrong: nothing is read
// past an array, and a face that cannot be read is never taken. Two unit squares centred at
// (0,0,0) and (2,0,0); the line's points lie 0.1 from each centre, tolerance 0.5, so an
// intact mesh gives faces [0, 1], repeated along the line.
TEST(MeshNearestFaces, DamagedMeshRecordsGiveTheNeutralAnswer) {
  struct Case {
    const char* what;
    std::function<void(Object*, Mesh*)> damage;
    bool failed;
    std::vector<int32_t> firstTwo;  // the rest of the line follows the failure rule
  };
  const Case cases[] = {
      {"intact", [](Object*, Mesh*) {}, false, {0, 1}},
      {"no mesh", [](Object* o, Mesh*) { o->data = nullptr; }, true, {kUnwritten, 0}},
      {"null polygon array", [](Object*, Mesh* me) { me->mpoly = nullptr; }, true, {kUnwritten, 0}},
      {"null loop array", [](Object*, Mesh* me) { me->mloop = nullptr; }, true, {kUnwritten, 0}},
      {"null vertex array", [](Object*, Mesh* me) { me->mvert = nullptr; }, true, {kUnwritten, 0}},
      {"negative face count", [](Object*, Mesh* me) { me->totpoly = -2; }, true, {kUnwritten, 0}},
      {"vertex count short of the corners", [](Object*, Mesh* me) { me->totvert = 6; }, true, {0, kUnwritten}},
      {"negative loop start", [](Object*, Mesh* me) { me->mpoly[0].loopstart = -1; }, true, {kUnwritten, 0}},
      {"negative corner count", [](Object*, Mesh* me) { me->mpoly[0].totloop = -4; }, true, {kUnwritten, 0}},
      {"loop range past the largest int32",
       [](Object*, Mesh* me) { me->mpoly[1].loopstart = std::numeric_limits<int32_t>::max() - 2; }, true,
       {0, kUnwritten}},
  };
  for (const Case& c : cases) {
    for (const int copies : {1, 8}) {
      HostFixture host;
      Layout layout;
      for (const float cx : {0.0f, 2.0f}) {
        const uint32_t first = static_cast<uint32_t>(layout.positions.size());
        for (const auto& corner : {std::array<float, 2>{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}})
          layout.positions.push_back({cx + corner[0], corner[1], 0.0f});
        layout.polygons.push_back({first, first + 1, first + 2, first + 3});
      }
      Object* o = host.meshObject("Two", layout);
      Mesh* me = static_cast<Mesh*>(o->data);
      std::vector<float> line;
      for (int k = 0; k < copies; ++k) line.insert(line.end(), {0.1f, 0.0f, 0.0f, 1.9f, 0.0f, 0.0f});
      // The fixture frees what it allocated: keep its pointers to restore after the call.
      Mesh saved = *me;
      c.damage(o, me);
      const Search s = library(o, line, 0.5f);
      o->data = me;
      *me = saved;
      EXPECT_EQ(s.failed, c.failed) << c.what << ", " << copies * 2 << " points";
      EXPECT_EQ(std::vector<int32_t>(s.faces.begin(), s.faces.begin() + 2), c.firstTwo) << c.what;
      const int32_t after = c.firstTwo[1] != kUnwritten ? c.firstTwo[1] : c.firstTwo[0] == kUnwritten ? 0 : c.firstTwo[0];
      for (std::size_t i = 2; i < s.faces.size(); ++i)
        ASSERT_EQ(s.faces[i], c.failed ? after : c.firstTwo[i % 2]) << c.what << ", point " << i;
    }
  }
}

}  // namespace faces

}  // namespace
