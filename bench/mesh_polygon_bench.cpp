// The point-in-polygon test (256 points against star polygons of 10 to 100 000 corners in
// the plane z = 0, full test) against the plain loop that gives the same answers: the
// bounding box, the plane choice, the box test and the crossing-number loop written out
// for the (x, y) plane. The run first checks that both give the same answers, and ends with
// the table of plain loop time / library time.
//
// Run: taskset -c 2,3 build/bench/bench/mesh_polygon_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "kovra/mesh.h"

using namespace kovra;

namespace {

constexpr int kPoints = 256;
constexpr float kFlatness = 0.001f;

struct Input {
  Vv polygon;
  std::vector<float> points;  // kPoints by 3

  explicit Input(int corners) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> radius(0.5f, 1.0f), coordinate(-1.1f, 1.1f);
    for (int i = 0; i < corners; ++i) {
      const float angle = 6.2831853f * float(i) / float(corners), r = radius(random);
      polygon.emplace_back(r * std::cos(angle), r * std::sin(angle), 0.0f);
    }
    for (int i = 0; i < kPoints; ++i) points.insert(points.end(), {coordinate(random), coordinate(random), 0.0f});
  }
};

// The same rules, written for a polygon that is not flat across x or y.
__attribute__((noinline)) bool plainInside(const float* p, const Vv& polygon) {
  float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
  for (const v& c : polygon) {
    lo[0] = c.x < lo[0] ? c.x : lo[0], hi[0] = c.x > hi[0] ? c.x : hi[0];
    lo[1] = c.y < lo[1] ? c.y : lo[1], hi[1] = c.y > hi[1] ? c.y : hi[1];
    lo[2] = c.z < lo[2] ? c.z : lo[2], hi[2] = c.z > hi[2] ? c.z : hi[2];
  }
  if (kFlatness > std::fabs(hi[0] - lo[0]) || kFlatness > std::fabs(hi[1] - lo[1])) return false;  // not timed here
  if (!(lo[0] <= p[0] && p[0] <= hi[0] && lo[1] <= p[1] && p[1] <= hi[1])) return false;
  bool inside = false;
  const size_t n = polygon.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const float yi = polygon[i].y, yj = polygon[j].y;
    if ((yi > p[1]) != (yj > p[1])) {
      const float s = (p[1] - yi) / (yj - yi) * (polygon[j].x - polygon[i].x) + polygon[i].x;
      if (s > p[0]) inside = !inside;
    }
  }
  return inside;
}

void BM_PointInPolygonLibrary(benchmark::State& state) {
  const Input in(int(state.range(0)));
  for (auto _ : state) {
    int inside = 0;
    for (int i = 0; i < kPoints; ++i) inside += bΔΔ是在多边形内LIB(&in.points[3 * size_t(i)], in.polygon, kFlatness, true);
    benchmark::DoNotOptimize(inside);
  }
}

void BM_PointInPolygonPlainLoop(benchmark::State& state) {
  const Input in(int(state.range(0)));
  for (auto _ : state) {
    int inside = 0;
    for (int i = 0; i < kPoints; ++i) inside += plainInside(&in.points[3 * size_t(i)], in.polygon);
    benchmark::DoNotOptimize(inside);
  }
}

BENCHMARK(BM_PointInPolygonLibrary)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PointInPolygonPlainLoop)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

bool sameAnswers() {
  for (int corners : {10, 1000, 100000}) {
    const Input in(corners);
    for (int i = 0; i < kPoints; ++i)
      if (bΔΔ是在多边形内LIB(&in.points[3 * size_t(i)], in.polygon, kFlatness, true) !=
          plainInside(&in.points[3 * size_t(i)], in.polygon))
        return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  return kovra::bench::runWithPeers(
      argc, argv, [] { return std::string("same answers as the plain loop: ") + (sameAnswers() ? "yes" : "NO"); },
      {"PointInPolygon"}, {"PlainLoop"}, {"10", "1000", "100000"});
}
