// The nearest searches against their plain scans, bit for bit. N-nearest: clouds long enough
// for the library's index (256 candidates and more, two query points and more; 32 and
// more share the grid of every candidate): lattices and continuous clouds of any spacing
// and spread, candidates sorted, repeated or crowded into a few points, query points on
// candidates or beside them, coordinates and matrix entries that are NaN, infinite, huge or
// tiny, and tolerances from negative and NaN through a box holding everything. Nearest
// faces: meshes of 64 faces and more (the face-centre grid) with damaged loop ranges and
// corners, repeated and non-finite positions, and line points on centres or off the mesh.
// Any difference aborts.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

#include "../tests/support/nearest_reference.h"
#include "fuzz_reader.h"
#include "kovra/mesh.h"

using namespace kovra;

using kovra::fuzz::Reader;

namespace {

const float kInf = std::numeric_limits<float>::infinity();
const float kNan = std::numeric_limits<float>::quiet_NaN();

// Values a damaged or extreme input may hold in any coordinate.
float special(uint8_t code) {
  const float values[] = {kNan, kInf, -kInf, 0.0f, -0.0f, 1.0e30f, -1.0e30f, 3.0e6f, 1.0e-30f, 1.0e-40f, 0.5f, 1.0f};
  return values[code % (sizeof values / sizeof values[0])];
}

float tolerance(uint8_t code, Reader& in) {
  const float values[] = {0.0f, -0.0f, -1.0f, kNan, kInf, 1.0e7f, 0.05f, 0.3f, 0.75f, 1.0f, 1.5f, 2.5f, 4.0f, 10.0f};
  if (code & 0x80) return std::fabs(in.real());
  return values[code % (sizeof values / sizeof values[0])];
}

float matrixEntry(uint8_t code, Reader& in) {
  const float values[] = {0.0f, 1.0f, -1.0f, 0.5f, 2.0f, 1.0e-3f, 1.0e6f, 0.3f};
  if ((code & 0xF0) == 0xF0) return in.real();
  return values[code % (sizeof values / sizeof values[0])];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const int32_t n = 1 + in.byte() % 70;
  const float t = tolerance(in.byte(), in);
  const bool world = in.byte() & 1;
  float a[16], b[16];
  for (float& e : a) e = matrixEntry(in.byte(), in);
  for (float& e : b) e = matrixEntry(in.byte(), in);

  // The cloud: a seeded spread, on a lattice or not, then edited by the input.
  std::size_t candidateCount = 256 + in.byte() % 2 * 256;
  candidateCount += in.byte();
  const std::size_t queryCount = 2 + in.byte() % 40;
  std::mt19937 random(static_cast<uint32_t>(in.int32()));
  const float spreads[] = {1.0f, 5.0f, 14.0f, 1.0e-3f, 1.0e5f};
  const float spread = spreads[in.byte() % 5];
  const float lattices[] = {0.0f, 0.0f, 1.0f, 0.5f, 0.25f};
  const float lattice = lattices[in.byte() % 5] * spread;
  const uint8_t shape = in.byte();
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  auto point = [&] {
    float c[3];
    for (float& x : c) {
      x = spread * unit(random);
      if (lattice > 0) x = std::round(x / lattice) * lattice;
    }
    if (shape & 0x01) c[1] = c[2] = 0.0f;  // a line
    return v(c);
  };
  Vv candidates(candidateCount);
  for (v& c : candidates) c = point();
  if (shape & 0x02) std::sort(candidates.begin(), candidates.end(), [](const v& l, const v& r) { return l.x < r.x; });
  if (shape & 0x04)  // crowded into a few points
    for (v& c : candidates) c = candidates[static_cast<std::size_t>(random()) % 4];
  Vv queries(queryCount);
  for (v& q : queries) {
    q = (random() & 1) ? candidates[static_cast<std::size_t>(random()) % candidateCount] : point();
    if (random() % 3 == 0) q = v{q.x + unit(random), q.y + unit(random), q.z + unit(random)};
  }
  // Edits: a coordinate of a candidate or query point set to a special value or read as
  // bits, a candidate copied over another (duplicates), or whole runs of candidates edited.
  for (int edits = in.byte() % 24; edits > 0; --edits) {
    const uint8_t what = in.byte();
    std::size_t at = static_cast<std::size_t>(in.byte()) << 8;
    at |= in.byte();
    float value = (what & 0x08) ? in.real() : special(in.byte());
    v& target = (what & 0x10) ? queries[at % queryCount] : candidates[at % candidateCount];
    switch (what % 4) {
      case 0: target.x = value; break;
      case 1: target.y = value; break;
      case 2: target.z = value; break;
      case 3:
        if (what & 0x20) {
          for (std::size_t j = at % candidateCount, e = std::min(candidateCount, j + 64); j < e; ++j) candidates[j].x = value;
        } else {
          target = candidates[(at + 1) % candidateCount];
        }
        break;
    }
  }

  std::vector<Vi> expected, actual;
  const int expectedCount = test::referenceNearestSeveral(n, t, world, a, b, queries, candidates, expected);
  const int32_t actualCount = ΔΔ寻找最近距离几个元素LIB(&n, &t, world, a, b, queries, candidates, actual);
  if (actualCount != expectedCount || actual != expected) std::abort();

  // A mesh over the first candidates as vertices: faces of 3 to 5 corners, some damaged.
  const int vertexCount = 64 + in.byte();
  std::vector<MVert> verts(static_cast<std::size_t>(vertexCount));
  for (int i = 0; i < vertexCount; ++i) {
    const v& c = candidates[static_cast<std::size_t>(i) % candidateCount];
    verts[static_cast<std::size_t>(i)].co[0] = c.x, verts[static_cast<std::size_t>(i)].co[1] = c.y;
    verts[static_cast<std::size_t>(i)].co[2] = c.z;
  }
  const int faceCount = 64 + in.byte();
  std::vector<MLoop> loops;
  std::vector<MPoly> polys(static_cast<std::size_t>(faceCount));
  for (MPoly& poly : polys) {
    const int corners = 3 + static_cast<int>(random() % 3);
    poly.loopstart = static_cast<int32_t>(loops.size());
    poly.totloop = corners;
    for (int c = 0; c < corners; ++c) loops.push_back({static_cast<uint32_t>(random() % static_cast<uint32_t>(vertexCount)), 0});
  }
  for (int damage = in.byte() % 8; damage > 0; --damage) {
    const uint8_t what = in.byte();
    const std::size_t at = in.byte();
    if (what & 1)
      loops[at % loops.size()].v = (what & 2) ? static_cast<uint32_t>(in.int32()) : static_cast<uint32_t>(vertexCount);
    else
      ((what & 2) ? polys[at % polys.size()].loopstart : polys[at % polys.size()].totloop) = (what & 4) ? in.int32() : -1;
  }
  Mesh mesh{};
  mesh.mvert = verts.data();
  mesh.mloop = loops.data();
  mesh.mpoly = polys.data();
  mesh.totvert = vertexCount;
  mesh.totloop = static_cast<int32_t>(loops.size());
  mesh.totpoly = faceCount;
  Object object{};
  object.type = OB_MESH;
  object.data = &mesh;
  const int32_t pointCount = 8 + in.byte() % 24;
  std::vector<float> points(3 * static_cast<std::size_t>(pointCount));
  for (int32_t i = 0; i < pointCount; ++i) {
    const v& q = queries[static_cast<std::size_t>(i) % queryCount];
    points[3 * i] = q.x, points[3 * i + 1] = q.y, points[3 * i + 2] = q.z;
  }
  const float faceTolerance = tolerance(in.byte(), in);
  std::vector<int32_t> expectedFaces(static_cast<std::size_t>(pointCount), -7), actualFaces(expectedFaces);
  const bool expectedFailed =
      test::referenceNearestFaces(&mesh, points.data(), pointCount, faceTolerance, expectedFaces.data());
  const bool actualFailed =
      GetShortestFacesF(&object, nullptr, nullptr, points.data(), pointCount, faceTolerance, actualFaces.data());
  if (actualFailed != expectedFailed || actualFaces != expectedFaces) std::abort();
  return 0;
}
