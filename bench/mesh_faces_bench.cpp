// Bulk face passes on grids of quads (10 000 to 1 000 000 faces), each against its peers in
// the same run:
// - the library's export;
// - TightLoop: the same arithmetic written as one plain scalar loop without checks (what a
//   user would write by hand; identical bits);
// - Memcpy: memcpy of as many bytes as the pass reads and writes (the memory-speed bound);
// - Straightforward (face passes): the algorithm as first written, a Vi per corner list and
//   a Vv per point list;
// - the bandwidth bound (1000 x 1000 grid): the bytes the pass reads and writes at this
//   machine's read and write rates, measured in the same run by a read-only sum and a memset.
// Work measured: centres and normals of every face (object space, world space, from a shape
// key) and of every triangle of the fan; the fan triangulation itself; the positions of a
// shape key into a flat array. The run first checks that every peer gives the library's
// bits, and ends with a table of peer time / library time per work and size and the table of
// library time / bound against the goal of 1.5. The library's
// console lines go to /dev/null.
//
// Run: cmake --preset bench && cmake --build --preset bench &&
//      taskset -c 2,3 build/bench/bench/mesh_faces_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "kovra/host.h"
#include "kovra/mesh.h"

using namespace kovra;

namespace {

// The grid with a shape key (the mesh positions lifted by 1 in z) and its fan.
struct Grid : kovra::bench::Grid {
  std::vector<float> keyData;
  KeyBlock block{};
  Key key{};
  std::vector<int32_t> fan;  // 3 vertex indices per triangle

  explicit Grid(int side) : kovra::bench::Grid(side) {
    for (const MVert& v : verts) keyData.insert(keyData.end(), {v.co[0], v.co[1], v.co[2] + 1.0f});
    block.data = keyData.data();
    block.totelem = int32_t(verts.size());
    key.block = {&block, &block};
    key.refkey = &block;
    mesh->key = &key;
    for (const MPoly& p : polys)
      for (int j = 2; j < p.totloop; ++j)
        fan.insert(fan.end(), {int32_t(loops[size_t(p.loopstart)].v), int32_t(loops[size_t(p.loopstart + j - 1)].v),
                               int32_t(loops[size_t(p.loopstart + j)].v)});
  }
};

std::map<int, std::unique_ptr<Grid>>& grids() {
  static std::map<int, std::unique_ptr<Grid>> cache;
  return cache;
}

Grid& gridOf(int side) {
  auto& slot = grids()[side];
  if (!slot) slot = std::make_unique<Grid>(side);
  return *slot;
}

// ---- tight loops: the same float operations, no checks ----------------------------------

// Centre and normal of the corner list q[0 .. k - 1], as the exports define them.
void listGeometry(const float* const* q, int k, bool world, const float (&m)[4][4], float* c, float* n) {
  float s[3] = {0, 0, 0};
  for (int i = 0; i < k; ++i)
    for (int d = 0; d < 3; ++d) s[d] = s[d] + q[i][d];
  float centre[3], normal[3];
  for (int d = 0; d < 3; ++d) centre[d] = s[d] / float(k);
  const float* b = k == 3 ? q[1] : q[2];
  const float* e = k == 3 ? q[2] : q[3];
  const float u[3] = {q[0][0] - b[0], q[0][1] - b[1], q[0][2] - b[2]};
  const float w[3] = {q[1][0] - e[0], q[1][1] - e[1], q[1][2] - e[2]};
  normal[0] = u[1] * w[2] - u[2] * w[1];
  normal[1] = u[2] * w[0] - u[0] * w[2];
  normal[2] = u[0] * w[1] - u[1] * w[0];
  const float r = 1.0f / std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
  for (float& x : normal) x = r * x;
  for (int j = 0; j < 3; ++j) {
    c[j] = world ? m[0][j] * centre[0] + m[1][j] * centre[1] + m[2][j] * centre[2] + m[3][j] : centre[j];
    n[j] = world ? m[0][j] * normal[0] + m[1][j] * normal[1] + m[2][j] * normal[2] : normal[j];
  }
}

const float* rowOf(const Grid& g, bool fromKey, uint32_t v) {
  return fromKey ? g.keyData.data() + 3 * size_t(v) : g.verts[v].co;
}

void tightFaces(const Grid& g, bool world, bool fromKey, float* c, float* n) {
  const float (&m)[4][4] = g.object->obmat;
  for (size_t f = 0; f < g.polys.size(); ++f) {
    const MPoly& p = g.polys[f];
    const MLoop* w = g.loops.data() + p.loopstart;
    const int k = std::min(p.totloop, 5);
    const float* q[5];
    for (int i = 0; i < k; ++i) q[i] = rowOf(g, fromKey, w[i].v);
    listGeometry(q, k, world, m, c + 3 * f, n + 3 * f);
  }
}

void tightTriangles(const Grid& g, bool world, float* c, float* n) {
  const float (&m)[4][4] = g.object->obmat;
  for (size_t t = 0; t < g.fan.size() / 3; ++t) {
    const float* q[3] = {g.verts[size_t(g.fan[3 * t])].co, g.verts[size_t(g.fan[3 * t + 1])].co,
                         g.verts[size_t(g.fan[3 * t + 2])].co};
    listGeometry(q, 3, world, m, c + 3 * t, n + 3 * t);
  }
}

// The fan into a buffer sized beforehand.
size_t tightFan(const Grid& g, int32_t* out) {
  int32_t* o = out;
  for (const MPoly& p : g.polys) {
    const MLoop* w = g.loops.data() + p.loopstart;
    for (int j = 2; j < p.totloop; ++j) {
      o[0] = int32_t(w[0].v), o[1] = int32_t(w[j - 1].v), o[2] = int32_t(w[j].v);
      o += 3;
    }
  }
  return size_t(o - out) / 3;
}

void tightKeyPositions(const Grid& g, float* out) {
  for (size_t i = 0; i < g.verts.size(); ++i)
    for (int d = 0; d < 3; ++d) out[3 * i + d] = g.keyData[3 * i + d];
}

// ---- the straightforward algorithm -------------------------------------------------------

std::vector<Vi> faceLists(const Grid& g) {
  std::vector<Vi> lists(g.polys.size());
  for (size_t f = 0; f < g.polys.size(); ++f) {
    const MPoly& p = g.polys[f];
    for (int i = 0; i < std::min(p.totloop, 5); ++i) lists[f].push_back(int(g.loops[size_t(p.loopstart + i)].v));
  }
  return lists;
}

void straightforward(const Grid& g, const std::vector<Vi>& lists, bool world, bool fromKey, float* c, float* n) {
  for (size_t k = 0; k < lists.size(); ++k) {
    Vv points;
    for (int index : lists[k]) {
      const float* p = rowOf(g, fromKey, uint32_t(index));
      points.emplace_back(p[0], p[1], p[2]);
    }
    std::vector<const float*> q;
    for (const v& p : points) q.push_back(p.data());
    listGeometry(q.data(), int(q.size()), world, g.object->obmat, c + 3 * k, n + 3 * k);
  }
}

// ---- the work, by family -----------------------------------------------------------------

enum class Work { Faces, FacesWorld, FacesShapeKey, Triangles, Fan, KeyPositions };

struct Buffers {
  std::vector<float> c, n;
  std::vector<int32_t> fan;
  std::vector<unsigned char> from, to;  // memcpy peer
};

// Bytes the pass reads: each array it reads from, once.
size_t bytesRead(const Grid& g, Work work) {
  const size_t faces = g.polys.size(), loops = g.loops.size(), vertices = g.verts.size(), triangles = g.fan.size() / 3;
  switch (work) {
    case Work::Faces:
    case Work::FacesWorld:
      return faces * sizeof(MPoly) + loops * sizeof(MLoop) + vertices * sizeof(MVert);
    case Work::FacesShapeKey:
      return faces * sizeof(MPoly) + loops * sizeof(MLoop) + vertices * 12;
    case Work::Triangles:
      return triangles * 12 + vertices * sizeof(MVert);
    case Work::Fan:
      return faces * sizeof(MPoly) + loops * sizeof(MLoop);
    case Work::KeyPositions:
      return vertices * 12;
  }
  return 0;
}

// Bytes the pass writes.
size_t bytesWritten(const Grid& g, Work work) {
  const size_t faces = g.polys.size(), vertices = g.verts.size(), triangles = g.fan.size() / 3;
  switch (work) {
    case Work::Faces:
    case Work::FacesWorld:
    case Work::FacesShapeKey:
      return faces * 24;
    case Work::Triangles:
      return triangles * 24;
    case Work::Fan:
      return triangles * 12;
    case Work::KeyPositions:
      return vertices * 12;
  }
  return 0;
}

size_t bytesTouched(const Grid& g, Work work) { return bytesRead(g, work) + bytesWritten(g, work); }

Buffers buffersFor(const Grid& g, Work work) {
  Buffers b;
  const size_t lists = (work == Work::Triangles ? g.fan.size() / 3 : work == Work::KeyPositions ? g.verts.size() : g.polys.size());
  b.c.assign(3 * lists, 0.0f);
  b.n.assign(3 * lists, 0.0f);
  b.fan.assign(g.fan.size(), 0);
  b.from.assign(bytesTouched(g, work), 1);
  b.to.assign(b.from.size(), 0);
  return b;
}

void runLibrary(Grid& g, Work work, Buffers& b) {
  Object* o = g.object.get();
  switch (work) {
    case Work::Faces: return ΔΔΔ收集面位法(o, false, false, -1, b.c.data(), b.n.data());
    case Work::FacesWorld: return ΔΔΔ收集面位法(o, false, true, -1, b.c.data(), b.n.data());
    case Work::FacesShapeKey: return ΔΔΔ收集面位法(o, false, false, 0, b.c.data(), b.n.data());
    case Work::Triangles: return ΔΔΔ收集面位法(o, true, true, -1, b.c.data(), b.n.data());
    case Work::Fan: benchmark::DoNotOptimize(iΔ收集三角面点ξLIB(o)); return;
    case Work::KeyPositions: return Δ根据SKξ返回网点coLIB(o, 0, b.c.data());
  }
}

void runTightLoop(Grid& g, Work work, Buffers& b) {
  switch (work) {
    case Work::Faces: return tightFaces(g, false, false, b.c.data(), b.n.data());
    case Work::FacesWorld: return tightFaces(g, true, false, b.c.data(), b.n.data());
    case Work::FacesShapeKey: return tightFaces(g, false, true, b.c.data(), b.n.data());
    case Work::Triangles: return tightTriangles(g, true, b.c.data(), b.n.data());
    case Work::Fan: benchmark::DoNotOptimize(tightFan(g, b.fan.data())); return;
    case Work::KeyPositions: return tightKeyPositions(g, b.c.data());
  }
}

void runStraightforward(Grid& g, Work work, Buffers& b) {
  const bool world = work == Work::FacesWorld, fromKey = work == Work::FacesShapeKey;
  straightforward(g, faceLists(g), world, fromKey, b.c.data(), b.n.data());
}

// Triangle mode reads the process-wide list: it is built for the grid once per benchmark.
void prepare(Grid& g, Work work) {
  if (work == Work::Triangles) iΔ收集三角面点ξLIB(g.object.get());
}

template <Work W>
void BM_Library(benchmark::State& state) {
  Grid& g = gridOf(int(state.range(0)));
  Buffers b = buffersFor(g, W);
  prepare(g, W);
  for (auto _ : state) {
    runLibrary(g, W, b);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytesTouched(g, W)));
}

template <Work W>
void BM_TightLoop(benchmark::State& state) {
  Grid& g = gridOf(int(state.range(0)));
  Buffers b = buffersFor(g, W);
  for (auto _ : state) {
    runTightLoop(g, W, b);
    benchmark::DoNotOptimize(b.c.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytesTouched(g, W)));
}

template <Work W>
void BM_Memcpy(benchmark::State& state) {
  Grid& g = gridOf(int(state.range(0)));
  Buffers b = buffersFor(g, W);
  for (auto _ : state) {
    std::memcpy(b.to.data(), b.from.data(), b.from.size());
    benchmark::DoNotOptimize(b.to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytesTouched(g, W)));
}

template <Work W>
void BM_Straightforward(benchmark::State& state) {
  Grid& g = gridOf(int(state.range(0)));
  Buffers b = buffersFor(g, W);
  for (auto _ : state) {
    runStraightforward(g, W, b);
    benchmark::ClobberMemory();
  }
}

// ---- the bandwidth bound ------------------------------------------------------------------
//
// This machine's rates for one thread, measured in the same run as the passes: a read-only
// sum over a buffer far larger than the caches, and a memset of another. The bound of a
// pass is its bytes read / read rate + its bytes written / write rate.

constexpr size_t kRateBytes = size_t(256) << 20;

std::vector<uint64_t>& rateBuffer() {
  static std::vector<uint64_t> buffer(kRateBytes / sizeof(uint64_t), 1);
  return buffer;
}

// Four independent sums, so the adds never wait on each other and the loads set the pace.
uint64_t readSum(const std::vector<uint64_t>& b) {
  uint64_t s[4] = {0, 0, 0, 0};
  for (size_t i = 0; i + 4 <= b.size(); i += 4)
    for (int l = 0; l < 4; ++l) s[l] += b[i + size_t(l)];
  return s[0] + s[1] + s[2] + s[3];
}

void BM_ReadRate(benchmark::State& state) {
  const std::vector<uint64_t>& b = rateBuffer();
  for (auto _ : state) benchmark::DoNotOptimize(readSum(b));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kRateBytes));
}

// Non-zero bytes: this machine writes whole lines of zeros about twice as fast as any other
// data, and the passes write other data.
void BM_WriteRate(benchmark::State& state) {
  std::vector<unsigned char> b(kRateBytes, 1);
  for (auto _ : state) {
    std::memset(b.data(), 0x5a, b.size());
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kRateBytes));
}

BENCHMARK(BM_ReadRate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRate)->Unit(benchmark::kMillisecond);

// Per pass on the 1000 x 1000 grid: the bytes, the bound, the library's time and its ratio
// to the bound, against the goal of 1.5.
void printBoundTable(std::ostream& out, kovra::bench::RatioReporter& reporter) {
  std::map<std::string, double>& seconds = reporter.seconds;
  if (!seconds.count("BM_ReadRate") || !seconds.count("BM_WriteRate")) return;
  const double readRate = double(kRateBytes) / seconds["BM_ReadRate"];
  const double writeRate = double(kRateBytes) / seconds["BM_WriteRate"];
  out << "\nbandwidth bound (1000 x 1000 grid): read " << readRate / 1e9 << " GB/s (sum), write " << writeRate / 1e9
      << " GB/s (memset)\n";
  out << "| work | read (MB) | written (MB) | bound (ms) | library (ms) | library / bound | goal | met |\n"
         "|---|---|---|---|---|---|---|---|\n";
  const Grid& g = gridOf(1000);
  const std::pair<const char*, Work> works[] = {{"Faces", Work::Faces},
                                                {"FacesWorld", Work::FacesWorld},
                                                {"FacesShapeKey", Work::FacesShapeKey},
                                                {"Triangles", Work::Triangles}};
  for (const auto& [family, work] : works) {
    const std::string lib = std::string("BM_") + family + "Library/1000";
    if (!seconds.count(lib)) continue;
    const double read = double(bytesRead(g, work)), written = double(bytesWritten(g, work));
    const double bound = read / readRate + written / writeRate;
    const double ratio = seconds[lib] / bound;
    out << "| " << family << " | " << read / 1e6 << " | " << written / 1e6 << " | " << bound * 1e3 << " | "
        << seconds[lib] * 1e3 << " | " << ratio << " | 1.5 | " << (ratio <= 1.5 ? "yes" : "no") << " |\n";
  }
}

// Grid sides 100, 316, 1000: 10 000, 99 856 and 1 000 000 faces.
#define KOVRA_GRIDS(name, fn) \
  BENCHMARK(fn)->Name(name)->Arg(100)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond)
#define KOVRA_WORK(family, work)                                              \
  KOVRA_GRIDS("BM_" family "Library", BM_Library<work>);                     \
  KOVRA_GRIDS("BM_" family "TightLoop", BM_TightLoop<work>);                 \
  KOVRA_GRIDS("BM_" family "Memcpy", BM_Memcpy<work>)

KOVRA_WORK("Faces", Work::Faces);
KOVRA_WORK("FacesWorld", Work::FacesWorld);
KOVRA_WORK("FacesShapeKey", Work::FacesShapeKey);
KOVRA_WORK("Triangles", Work::Triangles);
KOVRA_WORK("Fan", Work::Fan);
KOVRA_WORK("KeyPositions", Work::KeyPositions);
KOVRA_GRIDS("BM_FacesStraightforward", BM_Straightforward<Work::Faces>);
KOVRA_GRIDS("BM_FacesWorldStraightforward", BM_Straightforward<Work::FacesWorld>);

// Every peer that computes gives the library's bits on the 316 x 316 grid.
bool sameResults() {
  Grid& g = gridOf(316);
  bool same = true;
  const auto equal = [](const auto& a, const auto& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0;
  };
  for (Work w : {Work::Faces, Work::FacesWorld, Work::FacesShapeKey, Work::Triangles, Work::Fan, Work::KeyPositions}) {
    Buffers lib = buffersFor(g, w), tight = buffersFor(g, w);
    prepare(g, w);
    runLibrary(g, w, lib);
    runTightLoop(g, w, tight);
    if (w == Work::Fan) {
      std::vector<int32_t> list;
      for (const Vi& t : VΔΔ得V三角面序Vi面点ξtempLIBGLIB()) list.insert(list.end(), t.begin(), t.end());
      same = same && equal(list, tight.fan);
      continue;
    }
    same = same && equal(lib.c, tight.c) && equal(lib.n, tight.n);
    if (w == Work::Faces || w == Work::FacesWorld) {
      Buffers plain = buffersFor(g, w);
      runStraightforward(g, w, plain);
      same = same && equal(lib.c, plain.c) && equal(lib.n, plain.n);
    }
  }
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  return kovra::bench::runWithPeers(
      argc, argv,
      [] {
        return std::string("every peer gives the library's bits (316 x 316 grid): ") + (sameResults() ? "yes" : "NO");
      },
      {"Faces", "FacesWorld", "FacesShapeKey", "Triangles", "Fan", "KeyPositions"},
      {"TightLoop", "Memcpy", "Straightforward"}, {"100", "316", "1000"}, printBoundTable);
}
