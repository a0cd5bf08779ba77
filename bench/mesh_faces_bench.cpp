// Face geometry on grids of quads (10 000 to 1 000 000 faces): the bulk centres and normals
// (face and triangle mode) and the fan triangulation, against the straightforward
// algorithm they must match, which builds a Vi per corner list and a Vv per point list.
// The run ends with the time ratio straightforward / library per size, and checks once that
// both give the same bits. The library's console lines go to /dev/null.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "kovra/mesh.h"

using namespace kovra;
using kovra::bench::Grid;

namespace {

// ---- the straightforward algorithm -------------------------------------------------------

std::vector<Vi> faceLists(const Mesh& me) {
  std::vector<Vi> lists(static_cast<size_t>(me.totpoly));
  for (int f = 0; f < me.totpoly; ++f) {
    const MPoly& p = me.mpoly[f];
    // At most the first five corners enter the list, so a larger polygon's centre is the mean of
    // those five; the grid's quads give all four.
    for (int i = 0; i < std::min(p.totloop, 5); ++i) lists[f].push_back(int(me.mloop[p.loopstart + i].v));
  }
  return lists;
}

// Every triangle of a polygon shares its first corner, so n corners give n - 2 triangles and fewer
// than three give none. A quad (a, b, c, d) becomes (a, b, c), (a, c, d), which is why the
// triangle buffers below hold six floats per quad.
std::vector<Vi> fanLists(const Mesh& me) {
  std::vector<Vi> lists;
  for (int f = 0; f < me.totpoly; ++f) {
    const MPoly& p = me.mpoly[f];
    const MLoop* w = me.mloop + p.loopstart;
    for (int j = 2; j < p.totloop; ++j) lists.push_back({int(w[0].v), int(w[j - 1].v), int(w[j].v)});
  }
  return lists;
}

// Writes three floats per list to each output, at the list's own index, so the caller sizes both
// for 3 * lists.size(). Each list needs at least three corners, because the normal reads points 0,
// 1 and 2 or 3.
void straightforward(const Object& o, const std::vector<Vi>& lists, bool world, float* centres, float* normals) {
  const Mesh& me = *static_cast<const Mesh*>(o.data);
  for (size_t k = 0; k < lists.size(); ++k) {
    Vv points;
    float s[3] = {0, 0, 0};
    for (int index : lists[k]) {
      const float* c = me.mvert[index].co;
      points.emplace_back(c[0], c[1], c[2]);
      for (int d = 0; d < 3; ++d) s[d] += c[d];
    }
    const float count = float(lists[k].size());
    float centre[3] = {s[0] / count, s[1] / count, s[2] / count};
    // A triangle takes its normal from the edges p0 - p1 and p1 - p2, a larger face from the
    // diagonals p0 - p2 and p1 - p3. For the unit square (0,0), (1,0), (1,1), (0,1) that is
    // (-1,-1,0) x (1,-1,0) = (0,0,2), scaled to (0,0,1).
    const size_t i = points.size() == 3 ? 1 : 2, l = points.size() == 3 ? 2 : 3;
    float a[3], b[3];
    for (int d = 0; d < 3; ++d) a[d] = points[0].data()[d] - points[i].data()[d], b[d] = points[1].data()[d] - points[l].data()[d];
    float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    // Multiplying by the reciprocal can round differently from dividing each component, and
    // sameResults compares bits.
    const float r = 1.0f / std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (float& e : n) e = e * r;
    for (int j = 0; j < 3; ++j) {
      const auto& m = o.obmat;
      // Row 3 of the matrix is the translation: with the grid's matrix a local centre (0.5, 0.5,
      // 0) lands on (2, 2, 4).
      centres[3 * k + j] = world ? m[0][j] * centre[0] + m[1][j] * centre[1] + m[2][j] * centre[2] + m[3][j] : centre[j];
      // Normals skip the translation and are not rescaled afterwards, so the object's scale stays
      // in them: (0, 0, 1) becomes (0, -2, 0) on the grid.
      normals[3 * k + j] = world ? m[0][j] * n[0] + m[1][j] * n[1] + m[2][j] * n[2] : n[j];
    }
  }
}

// ---- benchmarks ----------------------------------------------------------------------------

void BM_FacesLibrary(benchmark::State& state) {
  Grid grid(int(state.range(0)));
  std::vector<float> c(3 * grid.polys.size()), n(c.size());
  for (auto _ : state) {
    ΔΔΔ收集面位法(grid.object.get(), false, true, -1, c.data(), n.data());
    benchmark::DoNotOptimize(c.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(grid.polys.size()));
}

void BM_FacesStraightforward(benchmark::State& state) {
  Grid grid(int(state.range(0)));
  std::vector<float> c(3 * grid.polys.size()), n(c.size());
  for (auto _ : state) {
    // The corner lists are rebuilt in every iteration, so their allocations count towards the
    // measured time.
    straightforward(*grid.object, faceLists(*grid.mesh), true, c.data(), n.data());
    benchmark::DoNotOptimize(c.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(grid.polys.size()));
}

void BM_TrianglesLibrary(benchmark::State& state) {
  Grid grid(int(state.range(0)));
  std::vector<float> c(6 * grid.polys.size()), n(c.size());
  for (auto _ : state) {
    // The fan comes before the triangle-mode call, which is passed no triangle list; sameResults
    // keeps the same order. Its time is included here, as that of fanLists is in the counterpart.
    iΔ收集三角面点ξLIB(grid.object.get());
    ΔΔΔ收集面位法(grid.object.get(), true, true, -1, c.data(), n.data());
    benchmark::DoNotOptimize(c.data());
    benchmark::ClobberMemory();
  }
  // Items are quads, not triangles, so the rates compare directly with the face benchmarks.
  state.SetItemsProcessed(state.iterations() * int64_t(grid.polys.size()));
}

void BM_TrianglesStraightforward(benchmark::State& state) {
  Grid grid(int(state.range(0)));
  std::vector<float> c(6 * grid.polys.size()), n(c.size());
  for (auto _ : state) {
    straightforward(*grid.object, fanLists(*grid.mesh), true, c.data(), n.data());
    benchmark::DoNotOptimize(c.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(grid.polys.size()));
}

void BM_FanLibrary(benchmark::State& state) {
  Grid grid(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(iΔ收集三角面点ξLIB(grid.object.get()));
  state.SetItemsProcessed(state.iterations() * int64_t(grid.polys.size()));
}

void BM_FanStraightforward(benchmark::State& state) {
  Grid grid(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(fanLists(*grid.mesh).size());
  state.SetItemsProcessed(state.iterations() * int64_t(grid.polys.size()));
}

// Grid sides 100, 316, 1000: 10 000, 99 856 and 1 000 000 faces.
#define KOVRA_GRIDS(bm) BENCHMARK(bm)->Arg(100)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond)
// These function names are also lookup keys: runWithRatios joins "BM_", a family from main,
// "Library/" or "Straightforward/" and the size. A renamed function or changed size drops out of
// the ratio table without a message.
KOVRA_GRIDS(BM_FacesLibrary);
KOVRA_GRIDS(BM_FacesStraightforward);
KOVRA_GRIDS(BM_TrianglesLibrary);
KOVRA_GRIDS(BM_TrianglesStraightforward);
KOVRA_GRIDS(BM_FanLibrary);
KOVRA_GRIDS(BM_FanStraightforward);

bool sameResults(int side) {
  Grid grid(side);
  bool same = true;
  for (bool triangles : {false, true}) {
    const std::vector<Vi> lists = triangles ? fanLists(*grid.mesh) : faceLists(*grid.mesh);
    std::vector<float> c(3 * lists.size()), n(c.size()), rc(c.size()), rn(c.size());
    if (triangles) iΔ收集三角面点ξLIB(grid.object.get());
    ΔΔΔ收集面位法(grid.object.get(), triangles, true, -1, c.data(), n.data());
    straightforward(*grid.object, lists, true, rc.data(), rn.data());
    // Comparing bytes is stricter than comparing floats: 0 and -0 count as different.
    same = same && std::memcmp(c.data(), rc.data(), c.size() * sizeof(float)) == 0 &&
           std::memcmp(n.data(), rn.data(), n.size() * sizeof(float)) == 0;
  }
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  return kovra::bench::runWithRatios(
      argc, argv,
      [] {
        // The text is returned rather than printed because standard output already points to
        // /dev/null when the check runs. A "NO" shows only in the report and leaves the exit code
        // unchanged.
        return std::string("identical to the straightforward algorithm (316 x 316 grid, world space): ") +
               (sameResults(316) ? "yes" : "NO");
      },
      {"Faces", "Triangles", "Fan"}, {"100", "316", "1000"});
}
