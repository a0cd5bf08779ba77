// Nearest searches against the peers a user would reach for, on the same inputs in one run.
//
// N-nearest (world flag clear) on clouds of one point per unit cube, the candidates in
// random order, for N = 8 and 64 and tolerances from a box holding none to a box holding
// every candidate. Two peers, each built and queried per call as the library is, each
// giving the same index sets (the contract's rule: the N nearest in the box, or every
// candidate in the box and the nearest of the others), in no fixed slot order:
// - nanoflann's kd-tree at leaf size 32 (its fastest here): an N-nearest query; when the
//   N-th is farther than the tolerance, a radius search over the box's corners for the box's
//   candidates, and an (N + box)-nearest query for the others;
// - a plain uniform grid (two points per cell) with a ring search outward from the query
//   point, keeping the N best by (outside the box, distance): the floor, as it keeps no
//   order among the candidates.
// The goal per row: the library at most nanoflann's time and at most 1.5 times the grid's.
//
// GetShortestFacesF over grids of quads, 10 000 line points: against the straightforward
// scan (every face centre for every point; timed on fewer points where all 10 000 would
// take minutes, and scaled up, as the table says), and its per-call index (a call with 8
// points) against a tight loop computing every face centre.
//
// The run first checks that the library gives the plain scan's results and the peers its
// index sets, then prints the runs and the ratio tables.
#include <benchmark/benchmark.h>
#include <nanoflann.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../tests/support/nearest_reference.h"
#include "bench_support.h"
#include "kovra/mesh.h"

namespace {

using kovra::v;
using kovra::Vi;
using kovra::Vv;

// ---- N nearest --------------------------------------------------------------------------

struct Size {
  const char* name;
  int64_t candidates, queries;
};
const Size kSizes[] = {{"100k x 100k", 100000, 100000}, {"1024 x 100k", 100000, 1024}, {"1024 x 1M", 1000000, 1024}};

struct Tolerance {
  const char* name;
  float t;
};
// Candidates in the box, on average: (2t)^3; none and few fill up from the others.
const Tolerance kTolerances[] = {{"none", 0.05f}, {"few", 0.3f}, {"1.25", 1.25f}, {"1.5", 1.5f}, {"2", 2.0f},
                                 {"3", 3.0f},     {"4", 4.0f},   {"6", 6.0f},     {"10", 10.0f}, {"huge", 1.0e7f}};
const int32_t kCounts[] = {8, 64};

struct Regime {
  std::string name;
  int64_t candidates, queries;
  float tolerance;
  int32_t count;
};

const std::vector<Regime>& regimeList() {
  static const std::vector<Regime> list = [] {
    std::vector<Regime> out;
    for (const int32_t n : kCounts)
      for (const Size& size : kSizes)
        for (const Tolerance& t : kTolerances)
          out.push_back({std::string(size.name) + ", N " + std::to_string(n) + ", t " + t.name, size.candidates,
                         size.queries, t.t, n});
    return out;
  }();
  return list;
}

// Points uniform in a cube whose side grows with the cloud (one point per unit cube).
struct Cloud {
  Vv candidates, queries;
  Cloud(int64_t size, int64_t queryCount) {
    std::mt19937 random(11);
    const float side = std::cbrt(static_cast<float>(size));
    std::uniform_real_distribution<float> coordinate(0.0f, side);
    candidates.reserve(size);
    for (int64_t i = 0; i < size; ++i) candidates.emplace_back(coordinate(random), coordinate(random), coordinate(random));
    for (int64_t i = 0; i < queryCount; ++i)
      queries.emplace_back(coordinate(random), coordinate(random), coordinate(random));
  }
};

const Cloud& cloudOf(int64_t size, int64_t queries) {
  static std::map<std::pair<int64_t, int64_t>, std::unique_ptr<Cloud>> clouds;
  auto& cloud = clouds[{size, queries}];
  if (!cloud) cloud = std::make_unique<Cloud>(size, queries);
  return *cloud;
}

bool inBox(const v& k, const v& p, float t) {
  return std::fabs(k.x - p.x) <= t && std::fabs(k.y - p.y) <= t && std::fabs(k.z - p.z) <= t;
}

float squared(const v& k, const v& p) {
  const float dx = k.x - p.x, dy = k.y - p.y, dz = k.z - p.z;
  return dx * dx + dy * dy + dz * dz;
}

// nanoflann reads the candidates where they lie.
struct CloudAdaptor {
  const Vv& points;
  std::size_t kdtree_get_point_count() const { return points.size(); }
  float kdtree_get_pt(std::size_t i, std::size_t axis) const { return points[i].data()[axis]; }
  template <class Box>
  bool kdtree_get_bbox(Box&) const {
    return false;
  }
};
using KdTree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, CloudAdaptor>, CloudAdaptor, 3>;

void nanoflannNearest(const Cloud& cloud, float t, int32_t n, std::vector<Vi>& result) {
  const CloudAdaptor adaptor{cloud.candidates};
  const KdTree tree(3, adaptor, nanoflann::KDTreeSingleIndexAdaptorParams(32));
  result.resize(cloud.queries.size());
  std::vector<uint32_t> indices(static_cast<std::size_t>(n));
  std::vector<float> distances(static_cast<std::size_t>(n));
  std::vector<std::pair<uint32_t, float>> box;
  for (std::size_t q = 0; q < cloud.queries.size(); ++q) {
    const v& p = cloud.queries[q];
    std::size_t found = tree.knnSearch(p.data(), static_cast<std::size_t>(n), indices.data(), distances.data());
    Vi& entry = result[q];
    entry.assign(indices.begin(), indices.begin() + static_cast<std::ptrdiff_t>(found));
    // The N nearest lie within t: all of them in the box, and nothing nearer outside it.
    if (found == 0 || !(t >= 0.0f) || distances[found - 1] <= t * t) continue;
    // The box's candidates lie within its corners' distance.
    tree.radiusSearch(p.data(), 3.0f * t * t * 1.0001f, box, nanoflann::SearchParams(32, 0.0f, false));
    box.erase(std::remove_if(box.begin(), box.end(), [&](const auto& c) { return !inBox(cloud.candidates[c.first], p, t); }),
              box.end());
    entry.clear();
    if (box.size() >= static_cast<std::size_t>(n)) {
      std::nth_element(box.begin(), box.begin() + (n - 1), box.end(),
                       [](const auto& a, const auto& b) { return a.second < b.second; });
      for (int32_t i = 0; i < n; ++i) entry.push_back(static_cast<int32_t>(box[i].first));
      continue;
    }
    for (const auto& c : box) entry.push_back(static_cast<int32_t>(c.first));
    const std::size_t more = static_cast<std::size_t>(n) + box.size();
    std::vector<uint32_t> near(more);
    std::vector<float> nearDistances(more);
    found = tree.knnSearch(p.data(), more, near.data(), nearDistances.data());
    for (std::size_t i = 0; i < found && entry.size() < static_cast<std::size_t>(n); ++i)
      if (!inBox(cloud.candidates[near[i]], p, t)) entry.push_back(static_cast<int32_t>(near[i]));
  }
}

// A plain uniform grid, two candidates per cell, filled by a counting sort; each query
// searches rings of cells outward from its own, keeping the N best by (outside the box,
// squared distance), until no candidate not yet visited could be better.
class RingGrid {
 public:
  explicit RingGrid(const Vv& points) {
    float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (const v& p : points)
      for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], p.data()[a]), hi[a] = std::max(hi[a], p.data()[a]);
    double volume = 1.0;
    for (int a = 0; a < 3; ++a) volume *= std::max(double(hi[a]) - lo[a], 1e-9);
    cell_ = std::cbrt(volume * 2.0 / double(points.size()));
    inverse_ = 1.0 / cell_;
    for (int a = 0; a < 3; ++a) {
      origin_[a] = lo[a];
      dims_[a] = std::max(1, int(std::floor((double(hi[a]) - lo[a]) / cell_)) + 1);
    }
    // Counts per cell summed up to each cell's end, then filled from the back.
    const std::size_t cells = std::size_t(dims_[0]) * dims_[1] * dims_[2];
    start_.assign(cells + 1, 0);
    std::unique_ptr<uint32_t[]> cellOf(new uint32_t[points.size()]);
    for (std::size_t j = 0; j < points.size(); ++j) {
      int c[3];
      cellCoords(points[j], c);
      cellOf[j] = uint32_t(index(c[0], c[1], c[2]));
      ++start_[cellOf[j]];
    }
    for (std::size_t c = 1; c <= cells; ++c) start_[c] += start_[c - 1];
    entries_.reset(new Entry[points.size()]);
    for (std::size_t j = points.size(); j-- > 0;) {
      const v& p = points[j];
      entries_[--start_[cellOf[j]]] = {p.x, p.y, p.z, int32_t(j)};
    }
  }

  void query(const v& p, float t, int32_t n, Vi& out) const {
    best_.clear();
    int c[3];
    cellCoords(p, c);
    const bool boxOk = t >= 0.0f;
    for (int k = 0;; ++k) {
      const int x0 = std::max(0, c[0] - k), x1 = std::min(dims_[0] - 1, c[0] + k);
      const int y0 = std::max(0, c[1] - k), y1 = std::min(dims_[1] - 1, c[1] + k);
      const int z0 = std::max(0, c[2] - k), z1 = std::min(dims_[2] - 1, c[2] + k);
      for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) {
          const bool side = x == c[0] - k || x == c[0] + k || y == c[1] - k || y == c[1] + k;
          if (side) {
            visit(index(x, y, z0), index(x, y, z1) + 1, p, t, boxOk, n);
          } else {
            if (c[2] - k >= z0) visit(index(x, y, c[2] - k), index(x, y, c[2] - k) + 1, p, t, boxOk, n);
            if (k > 0 && c[2] + k <= z1) visit(index(x, y, c[2] + k), index(x, y, c[2] + k) + 1, p, t, boxOk, n);
          }
        }
      // Distance from p to the nearest face of the visited block that has cells beyond it,
      // and whether the block holds the whole box.
      double reach = INFINITY;
      bool holdsBox = true;
      for (int a = 0; a < 3; ++a) {
        const double at = p.data()[a];
        const double lowFace = origin_[a] + double(c[a] - k) * cell_, highFace = origin_[a] + double(c[a] + k + 1) * cell_;
        if (c[a] - k > 0) reach = std::min(reach, at - lowFace), holdsBox = holdsBox && at - t >= lowFace;
        if (c[a] + k < dims_[a] - 1) reach = std::min(reach, highFace - at), holdsBox = holdsBox && at + t <= highFace;
      }
      if (reach == INFINITY) break;
      if (int32_t(best_.size()) == n) {
        const Best& worst = best_.back();
        if (reach > 0 && reach * reach > double(worst.s) && (!worst.outside || holdsBox)) break;
      }
    }
    out.clear();
    for (const Best& b : best_) out.push_back(b.index);
  }

 private:
  struct Entry {
    float x, y, z;
    int32_t index;
  };
  struct Best {
    bool outside;
    float s;
    int32_t index;
    bool operator<(const Best& o) const { return outside != o.outside ? !outside : s < o.s; }
  };

  void visit(uint32_t first, uint32_t last, const v& p, float t, bool boxOk, int32_t n) const {
    for (uint32_t e = start_[first]; e < start_[last]; ++e) {
      const v k(entries_[e].x, entries_[e].y, entries_[e].z);
      const Best b{!(boxOk && inBox(k, p, t)), squared(k, p), entries_[e].index};
      if (int32_t(best_.size()) == n) {
        if (!(b < best_.back())) continue;
        best_.pop_back();
      }
      best_.insert(std::upper_bound(best_.begin(), best_.end(), b), b);
    }
  }
  void cellCoords(const v& p, int c[3]) const {
    for (int a = 0; a < 3; ++a)
      c[a] = int(std::min(double(dims_[a] - 1), std::max(0.0, (double(p.data()[a]) - origin_[a]) * inverse_)));
  }
  int64_t index(int x, int y, int z) const { return (int64_t(x) * dims_[1] + y) * dims_[2] + z; }

  double origin_[3], cell_, inverse_;
  int dims_[3];
  std::vector<uint32_t> start_;
  std::unique_ptr<Entry[]> entries_;
  mutable std::vector<Best> best_;
};

void gridNearest(const Cloud& cloud, float t, int32_t n, std::vector<Vi>& result) {
  const RingGrid grid(cloud.candidates);
  result.resize(cloud.queries.size());
  for (std::size_t q = 0; q < cloud.queries.size(); ++q) grid.query(cloud.queries[q], t, n, result[q]);
}

int32_t libraryNearest(const Cloud& cloud, float tolerance, int32_t n, std::vector<Vi>& result) {
  return ΔΔ寻找最近距离几个元素LIB(&n, &tolerance, false, nullptr, nullptr, cloud.queries, cloud.candidates, result);
}

// One timed search per iteration: `search(cloud, tolerance, N, result)`.
template <class Search>
void timeNearest(benchmark::State& state, Search search) {
  const Regime& regime = regimeList()[std::size_t(state.range(0))];
  const Cloud& cloud = cloudOf(regime.candidates, regime.queries);
  std::vector<Vi> result;
  for (auto _ : state) {
    search(cloud, regime.tolerance, regime.count, result);
    benchmark::DoNotOptimize(result.data());
  }
  state.SetLabel(regime.name);
}

void BM_NearestLibrary(benchmark::State& state) { timeNearest(state, libraryNearest); }
void BM_NearestNanoflann(benchmark::State& state) { timeNearest(state, nanoflannNearest); }
void BM_NearestGrid(benchmark::State& state) { timeNearest(state, gridNearest); }


// ---- Nearest faces ----------------------------------------------------------------------

constexpr int kLinePoints = 10000;
constexpr float kFaceTolerance = 1.0f;
const int kSides[] = {100, 316, 1000};  // 10 000, 99 856 and 1 000 000 faces
// Line points the straightforward scan is timed on, per grid side.
int straightforwardPoints(int side) { return side <= 100 ? kLinePoints : side <= 316 ? 1000 : 20; }

// A grid of quads with a line of points running over it along the diagonal, slightly above
// the surface.
struct FaceGrid : kovra::bench::Grid {
  std::vector<float> line;
  explicit FaceGrid(int side) : kovra::bench::Grid(side) {
    for (int i = 0; i < kLinePoints; ++i) {
      const float t = float(side) * (float(i) + 0.3f) / float(kLinePoints);
      line.insert(line.end(), {t, 0.9f * t + 0.2f, 0.1f});
    }
  }
};

FaceGrid& gridOf(int side) {
  static std::map<int, std::unique_ptr<FaceGrid>> grids;
  auto& grid = grids[side];
  if (!grid) grid = std::make_unique<FaceGrid>(side);
  return *grid;
}

// Every face's centre for every point (tests/support/nearest_reference.h).
bool straightforwardFaces(FaceGrid& grid, int points, int32_t* faces) {
  return kovra::test::referenceNearestFaces(grid.mesh.get(), grid.line.data(), points, kFaceTolerance, faces);
}

bool libraryFaces(FaceGrid& grid, int points, int32_t* faces) {
  return GetShortestFacesF(grid.object.get(), nullptr, nullptr, grid.line.data(), points, kFaceTolerance, faces);
}

void BM_FacesLibrary(benchmark::State& state) {
  FaceGrid& grid = gridOf(int(state.range(0)));
  std::vector<int32_t> faces(kLinePoints);
  for (auto _ : state) benchmark::DoNotOptimize(libraryFaces(grid, kLinePoints, faces.data()));
}

void BM_FacesStraightforward(benchmark::State& state) {
  FaceGrid& grid = gridOf(int(state.range(0)));
  const int points = straightforwardPoints(int(state.range(0)));
  std::vector<int32_t> faces(kLinePoints);
  for (auto _ : state) benchmark::DoNotOptimize(straightforwardFaces(grid, points, faces.data()));
}

// A call of 8 points: the per-call index and eight searches.
void BM_FacesIndex(benchmark::State& state) {
  FaceGrid& grid = gridOf(int(state.range(0)));
  std::vector<int32_t> faces(8);
  for (auto _ : state) benchmark::DoNotOptimize(libraryFaces(grid, 8, faces.data()));
}

// Every face centre of the mesh into an array, as a tight loop.
void BM_FaceCentrePass(benchmark::State& state) {
  FaceGrid& grid = gridOf(int(state.range(0)));
  const kovra::Mesh* me = grid.mesh.get();
  std::vector<float> centres(3 * static_cast<size_t>(me->totpoly));
  for (auto _ : state) {
    for (int32_t f = 0; f < me->totpoly; ++f) {
      const kovra::MPoly& poly = me->mpoly[f];
      float sum[3] = {0, 0, 0};
      for (int32_t c = 0; c < poly.totloop; ++c) {
        const float* co = me->mvert[me->mloop[poly.loopstart + c].v].co;
        sum[0] += co[0], sum[1] += co[1], sum[2] += co[2];
      }
      const float n = float(poly.totloop);
      for (int k = 0; k < 3; ++k) centres[3 * size_t(f) + k] = sum[k] / n;
    }
    benchmark::DoNotOptimize(centres.data());
  }
}

// The library's bulk pass over the same faces: centres and normals of every face
// (ΔΔΔ收集面位法, face mode, object space, no shape key; its console lines go to /dev/null).
void BM_FaceBulkPass(benchmark::State& state) {
  FaceGrid& grid = gridOf(int(state.range(0)));
  const std::size_t n = 3 * static_cast<std::size_t>(grid.mesh->totpoly);
  std::vector<float> centres(n), normals(n);
  for (auto _ : state) {
    ΔΔΔ收集面位法(grid.object.get(), false, false, -1, centres.data(), normals.data());
    benchmark::DoNotOptimize(centres.data());
  }
}

void sides(benchmark::internal::Benchmark* b) {
  for (const int side : kSides) b->Arg(side);
}

// ---- Checks and tables ------------------------------------------------------------------

// Entries as sets, for comparing with the peers.
std::vector<Vi> sorted(std::vector<Vi> entries) {
  for (Vi& e : entries) {
    e.erase(std::remove(e.begin(), e.end(), -1), e.end());
    std::sort(e.begin(), e.end());
  }
  return entries;
}

std::string checks() {
  std::ostringstream out;
  // The library against the plain two-pass scan, and the peers' sets against the library's,
  // on a cloud small enough for the scan.
  const Cloud& small = cloudOf(20000, 256);
  bool same = true, sameSets = true;
  for (const int32_t n : kCounts)
    for (const Tolerance& t : kTolerances) {
      std::vector<Vi> expected, actual, kd, grid;
      kovra::test::referenceNearestSeveral(n, t.t, false, nullptr, nullptr, small.queries, small.candidates, expected);
      libraryNearest(small, t.t, n, actual);
      nanoflannNearest(small, t.t, n, kd);
      gridNearest(small, t.t, n, grid);
      same = same && expected == actual;
      sameSets = sameSets && sorted(actual) == sorted(kd) && sorted(actual) == sorted(grid);
    }
  out << "N-nearest identical to the plain scan (256 x 20 000, N 8 and 64, every tolerance): " << (same ? "yes" : "NO")
      << "\nnanoflann and the grid give the library's index sets there: " << (sameSets ? "yes" : "NO") << "\n";
  FaceGrid& grid = gridOf(100);
  std::vector<int32_t> a(kLinePoints, -1), b(kLinePoints, -1);
  const bool failedA = libraryFaces(grid, kLinePoints, a.data());
  const bool failedB = straightforwardFaces(grid, kLinePoints, b.data());
  out << "GetShortestFacesF identical to the straightforward scan (10 000 points, 100 x 100 grid): "
      << (failedA == failedB && a == b ? "yes" : "NO");
  return out.str();
}

void tables(const std::map<std::string, double>& times, std::ostream& out) {
  auto timeOf = [&times](const std::string& name) {
    const auto it = times.find(name);
    return it != times.end() ? it->second : 0.0;
  };
  out << "\nN-nearest (build + query), real time; goal: library / nanoflann (leaf 32) <= 1 and\n"
         "library / grid ring search <= 1.5\n";
  for (std::size_t r = 0; r < regimeList().size(); ++r) {
    const double lib = timeOf("BM_NearestLibrary/" + std::to_string(r));
    const double kd = timeOf("BM_NearestNanoflann/" + std::to_string(r));
    const double grid = timeOf("BM_NearestGrid/" + std::to_string(r));
    if (lib > 0 && kd > 0 && grid > 0) {
      const bool met = lib / kd <= 1.0 && lib / grid <= 1.5;
      out << "  " << regimeList()[r].name << ": library " << lib << " ms, nanoflann " << kd << " ms, grid " << grid
          << " ms; ratios " << lib / kd << " (goal <= 1), " << lib / grid << " (goal <= 1.5): " << (met ? "met" : "NOT met")
          << "\n";
    }
  }
  out << "\nGetShortestFacesF, 10 000 points: straightforward / library (the straightforward time\n"
         "scaled from the points it was timed on), and the per-call index (a call of 8 points) / the\n"
         "face-centre passes\n";
  for (const int side : kSides) {
    const std::string s = std::to_string(side);
    const double lib = timeOf("BM_FacesLibrary/" + s);
    const double plain = timeOf("BM_FacesStraightforward/" + s) * kLinePoints / straightforwardPoints(side);
    const double index = timeOf("BM_FacesIndex/" + s);
    const double pass = timeOf("BM_FaceCentrePass/" + s);
    const double bulk = timeOf("BM_FaceBulkPass/" + s);
    if (lib > 0 && plain > 0)
      out << "  " << side * side << " faces: library " << lib << " ms, straightforward " << plain << " ms"
          << (straightforwardPoints(side) < kLinePoints ? " (scaled from " + std::to_string(straightforwardPoints(side)) + " points)" : "")
          << ", ratio " << plain / lib << "\n";
    if (index > 0 && pass > 0 && bulk > 0)
      out << "  " << side * side << " faces: index " << index << " ms; tight centre loop " << pass << " ms, ratio "
          << index / pass << "; library's bulk centre and normal pass " << bulk << " ms, ratio " << index / bulk
          << "\n";
  }
}

}  // namespace

BENCHMARK(BM_FacesLibrary)->Apply(sides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FacesStraightforward)->Apply(sides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FacesIndex)->Apply(sides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FaceCentrePass)->Apply(sides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FaceBulkPass)->Apply(sides)->Unit(benchmark::kMillisecond);

// The report goes to the original standard output; the library's console (the bulk pass
// prints on every call) to /dev/null.
int main(int argc, char** argv) {
  // The three sides of each N-nearest row run one after the other, so that a change in the
  // machine's load falls on a row's sides alike.
  for (std::size_t r = 0; r < regimeList().size(); ++r) {
    const int64_t row = static_cast<int64_t>(r);
    benchmark::RegisterBenchmark("BM_NearestLibrary", BM_NearestLibrary)->Arg(row)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_NearestNanoflann", BM_NearestNanoflann)->Arg(row)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_NearestGrid", BM_NearestGrid)->Arg(row)->Unit(benchmark::kMillisecond);
  }
  return kovra::bench::runWithTable(argc, argv, checks, [](std::ostream& out, kovra::bench::RatioReporter& reporter) {
    tables(reporter.times, out);
  });
}
