// Side directions along a line and the point-in-polygon test on damaged input: faces with
// loop ranges of any int32 loopstart and totloop, corners naming vertices the mesh does not
// have, repeated and non-finite positions, null arrays with positive counts, line points
// that repeat or are NaN or infinite, face indices and point indices of any int32 (the
// arrays always hold `count` entries, as the contract asks), previous sides of any value,
// and polygons of any length and any coordinates. When every value came from the small
// palette (no raw bits: no overflow, underflow or NaN), each side must come out unit
// length or (0, 0, 0); beyond that only crashes and undefined behaviour are looked for.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_reader.h"
#include "kovra/mesh.h"

using namespace kovra;

using kovra::fuzz::Reader;

namespace {

bool ordinary = true;  // no value of this input was read as raw bits

float rawBits(Reader& in) {
  ordinary = false;
  return in.real();
}

float coordinate(Reader& in) {
  const uint8_t kind = in.byte();
  if ((kind & 0xC0) == 0xC0) return rawBits(in);
  return static_cast<float>(kind % 5) - 2.0f;  // few values: repeats and collinear points
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  ordinary = true;
  const int vertexCount = in.byte() % 16;
  const int loopCount = in.byte() % 32;
  const int polyCount = in.byte() % 10;

  std::vector<MVert> verts(static_cast<size_t>(vertexCount) + 1);
  for (MVert& vert : verts)
    for (float& c : vert.co) c = coordinate(in);
  std::vector<MLoop> loops(static_cast<size_t>(loopCount) + 1);
  for (MLoop& loop : loops) loop.v = (in.byte() & 0xC0) == 0xC0 ? static_cast<uint32_t>(in.int32()) : in.byte() % 20;
  std::vector<MPoly> polys = kovra::fuzz::damagedFaces(in, polyCount, loopCount);

  const uint8_t damage = in.byte();
  Mesh mesh{};
  std::strcpy(mesh.id.name, "MEFuzz");
  mesh.mvert = (damage & 0x01) ? nullptr : verts.data();
  mesh.mloop = (damage & 0x02) ? nullptr : loops.data();
  mesh.mpoly = (damage & 0x04) ? nullptr : polys.data();
  mesh.totvert = vertexCount;
  mesh.totloop = (damage & 0x08) ? -1 - in.byte() % 4 : in.byte() % (loopCount + 2);
  mesh.totpoly = polyCount;
  Object object{};
  std::strcpy(object.id.name, "OBFuzz");
  object.type = OB_MESH;
  object.data = &mesh;
  for (auto& row : object.obmat)
    for (float& e : row) e = (in.byte() & 0x0F) == 0 ? rawBits(in) : static_cast<float>(in.byte() % 3);

  const int32_t count = 1 + in.byte() % 12;
  std::vector<float> points(3 * static_cast<size_t>(count));
  for (float& c : points) c = coordinate(in);
  std::vector<int32_t> faces(static_cast<size_t>(count));
  for (int32_t& f : faces) f = (in.byte() & 0x80) ? in.int32() : in.byte() % (polyCount + 2) - 1;

  const bool smooth = in.byte() & 1;
  float previous[3] = {coordinate(in), coordinate(in), coordinate(in)};
  for (int step = in.byte() % 6; step >= 0; --step) {
    const int32_t index = (in.byte() & 0x80) ? in.int32() : in.byte() % (count + 2) - 1;
    v side = (in.byte() & 1) ? v{coordinate(in), coordinate(in), coordinate(in)} : v(0.0f, 0.0f, 0.0f);
    RepairFrontBackLinesCrossF(&object, index, count, points.data(), faces.data(), smooth, previous, &side);
    // Unit length (to the rounding of one reciprocal square root) or no direction;
    // smoothing divides a unit side by its length once more, which keeps it unit.
    const float length = std::sqrt(side.x * side.x + side.y * side.y + side.z * side.z);
    const bool zero = side.x == 0.0f && side.y == 0.0f && side.z == 0.0f;
    if (ordinary && !zero && !(std::fabs(length - 1.0f) <= 1.0e-3f)) std::abort();
  }

  for (const MPoly& poly : polys) {
    const int32_t end = in.byte() % (count + 1);
    const int32_t start = static_cast<int32_t>(in.byte() % (count + 2)) - 1;
    vΔ寻找不平行Г(&mesh, mesh.mvert, const_cast<MPoly*>(&poly), points.data(), nullptr, end, start);
    vΔΔ求面x方向(&mesh, mesh.mvert, const_cast<MPoly*>(&poly));
  }

  Vv polygon(in.byte() % 9);
  for (v& corner : polygon) corner = v{coordinate(in), coordinate(in), coordinate(in)};
  const float point[3] = {coordinate(in), coordinate(in), coordinate(in)};
  const float flatness = (in.byte() & 1) ? in.real() : 0.001f;
  bΔΔ是在多边形内LIB(point, polygon, flatness, true);
  bΔΔ是在多边形内LIB(point, polygon, flatness, false);
  return 0;
}
