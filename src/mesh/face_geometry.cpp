// Face centres and normals: of one face from the mesh arrays, of a point list, and of every
// face or triangle of a mesh object in one pass over its arrays.
#include "mesh/face_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KOVRA_FACES_SSE2 1
// Eight lists at a time where the processor has AVX2, sixteen triangles where it has
// AVX-512, chosen when the pass runs. Not on Windows, where GCC does not keep the stack
// aligned for 32- and 64-byte spills.
#if (defined(__GNUC__) || defined(__clang__)) && !defined(_WIN32)
#include <immintrin.h>
#define KOVRA_FACES_AVX2 1
#define KOVRA_TARGET_AVX2 __attribute__((target("avx2")))
#define KOVRA_TARGET_AVX512 __attribute__((target("avx512f")))
#endif
#endif

#include "host/accessors.h"
#include "math/vector_ops.h"
#include "mesh/triangle_lists.h"
#include "text/console.h"

namespace kovra::mesh {
namespace {

constexpr float kNeutralNormal[3] = {0.0f, 0.0f, 1.0f};

// Gives an unreadable or cornerless face a full record, so record k of the output still belongs to
// face k.
void setNeutral(float* centre, float* normal) {
  math::zero3(centre);
  std::copy(kNeutralNormal, kNeutralNormal + 3, normal);
}

// Corner positions summed per component in order, starting from 0, each divided by
// (float)count; count > 0.
void meanOf(const float* const* points, int32_t count, float* out) {
  float sum[3] = {0.0f, 0.0f, 0.0f};
  for (int32_t i = 0; i < count; ++i) math::add3(sum, points[i], sum);
  const float n = static_cast<float>(count);
  for (int c = 0; c < 3; ++c) out[c] = sum[c] / n;
}

// (a - b) x (c - d).
void crossOfDifferences(const float* a, const float* b, const float* c, const float* d, float* out) {
  float u[3], w[3];
  math::subtract3(a, b, u);
  math::subtract3(c, d, w);
  math::cross(u, w, out);
}

// Newell's sum over the corners, the previous corner starting at the last one; false
// (and nothing summed) when a corner lies outside the positions.
bool newellSum(const PositionView& positions, const MLoop* corners, int32_t count, float* out) {
  for (int32_t i = 0; i < count; ++i)
    if (!positions.contains(corners[i].v)) return false;
  math::zero3(out);
  const float* prev = positions.row(corners[count - 1].v);
  for (int32_t i = 0; i < count; ++i) {
    const float* c = positions.row(corners[i].v);
    out[0] += (prev[1] - c[1]) * (prev[2] + c[2]);
    out[1] += (prev[2] - c[2]) * (prev[0] + c[0]);
    out[2] += (prev[0] - c[0]) * (prev[1] + c[1]);
    prev = c;
  }
  return true;
}

// ---- The bulk pass ------------------------------------------------------------------------
//
// Each corner list (a face's first five corners, or a triangle) is checked once as it is
// gathered: its loop range came through the face view, and each vertex index is compared
// with the position count while its row address is formed, the outcome folded into one
// flag per list. The arithmetic then runs on rows known to exist.

// The rows of one corner list; count 0 when it has nothing to read (neutral answer).
struct CornerRows {
  const float* p[kMaxCollectedCorners];
  int32_t count;
};

// Rows of the vertex indices `vertexOf(0 .. k - 1)`; count 0 when one lies outside. Filled
// in place: the rows are read back one pointer at a time, as they were stored.
template <typename VertexOf>
void gather(const PositionView& positions, int32_t k, VertexOf vertexOf, CornerRows& rows) {
  bool outside = false;
  for (int32_t i = 0; i < k; ++i) {
    const uint32_t index = vertexOf(i);
    const bool inside = positions.contains(index);
    outside |= !inside;
    rows.p[i] = positions.row(inside ? index : 0);
  }
  rows.count = outside ? 0 : k;
}

// Where results go: object space as computed, or through Object.obmat (centre as a point,
// normal by the 3x3 part).
#if KOVRA_FACES_SSE2
struct MatrixLanes;
#endif

struct Output {
  float* centres;
  float* normals;
  bool world;
  float m[4][4];
#if KOVRA_FACES_SSE2
  const MatrixLanes* lanes;  // m, for four lists at a time
#endif

  void put(int64_t k, const float* centre, const float* normal) const {
    float* c = centres + 3 * k;
    float* n = normals + 3 * k;
    if (world) {
      math::transformByMatrix(m, centre, true, c);
      math::transformByMatrix(m, normal, false, n);
    } else {
      math::copyFloats(centre, c, 3);
      math::copyFloats(normal, n, 3);
    }
  }
};

// One corner list, as the straightforward form computes it.
void putOne(const Output& out, int64_t k, const CornerRows& rows) {
  float centre[3], normal[3];
  if (rows.count == 0) {
    setNeutral(centre, normal);
  } else {
    meanOf(rows.p, rows.count, centre);
    pointListNormal(rows.p, rows.count, normal);
  }
  out.put(k, centre, normal);
}

#if KOVRA_FACES_SSE2
// Four corner lists of the same corner count (3 or 4) at once, lane l holding list k + l.
// Every lane performs exactly the scalar operations of putOne in the same order: the same
// sums from 0, the same differences and products, and IEEE division and square root,
// which are correctly rounded in SSE as in scalar code (no reciprocal approximations, and
// the build contracts no multiply-add). So each lane's bits equal the scalar result.
struct Lanes {
  __m128 x, y, z;
};

// {x, y, z, 0} of one row, reading its 12 bytes only.
__m128 loadRow(const float* p) {
  double xy;  // rows are 4-byte aligned: copied, not loaded through a double*
  std::memcpy(&xy, p, sizeof xy);
  return _mm_movelh_ps(_mm_castpd_ps(_mm_set_sd(xy)), _mm_load_ss(p + 2));
}

// Corner c of the four lists, one component per register. A Wide row is read with one
// 16-byte load (its caller knows the 4 bytes past z are readable): the fourth lane lands in
// the transposed fourth register, which is dropped.
template <bool Wide, class RowOf>
Lanes corner(RowOf rowOf, int c) {
  const auto load = [](const float* p) { return Wide ? _mm_loadu_ps(p) : loadRow(p); };
  __m128 r0 = load(rowOf(0, c)), r1 = load(rowOf(1, c)), r2 = load(rowOf(2, c)), r3 = load(rowOf(3, c));
  _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
  return {r0, r1, r2};
}

Lanes minus(const Lanes& a, const Lanes& b) { return {_mm_sub_ps(a.x, b.x), _mm_sub_ps(a.y, b.y), _mm_sub_ps(a.z, b.z)}; }

// Object.obmat with each entry in all four lanes.
struct MatrixLanes {
  __m128 m[4][3];
  explicit MatrixLanes(const float (&from)[4][4]) {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = _mm_set1_ps(from[i][j]);
  }
};

// The scalar transformByMatrix: ((m[0][j] a0 + m[1][j] a1) + m[2][j] a2) (+ m[3][j]).
Lanes transform(const MatrixLanes& lanes, const Lanes& a, bool point) {
  const auto& m = lanes.m;
  __m128 r[3];
  for (int j = 0; j < 3; ++j) {
    r[j] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(m[0][j], a.x), _mm_mul_ps(m[1][j], a.y)), _mm_mul_ps(m[2][j], a.z));
    if (point) r[j] = _mm_add_ps(r[j], m[3][j]);
  }
  return {r[0], r[1], r[2]};
}

// Writes lanes 0..3 as four packed (x, y, z) triples: shuffles move bits unchanged. Stream:
// `out` is 16-byte aligned and the stores bypass the caches.
template <bool Stream>
void store(float* out, const Lanes& a) {
  const __m128 xy01 = _mm_unpacklo_ps(a.x, a.y);  // x0 y0 x1 y1
  const __m128 xy23 = _mm_unpackhi_ps(a.x, a.y);  // x2 y2 x3 y3
  const __m128 z0x1 = _mm_shuffle_ps(a.z, a.x, _MM_SHUFFLE(1, 1, 0, 0));
  const __m128 y1z1 = _mm_shuffle_ps(a.y, a.z, _MM_SHUFFLE(1, 1, 1, 1));
  const __m128 z2x3 = _mm_shuffle_ps(a.z, xy23, _MM_SHUFFLE(3, 2, 3, 2));  // z2 z3 x3 y3
  const __m128 q0 = _mm_shuffle_ps(xy01, z0x1, _MM_SHUFFLE(2, 0, 1, 0));
  const __m128 q1 = _mm_shuffle_ps(y1z1, xy23, _MM_SHUFFLE(1, 0, 2, 0));
  const __m128 q2 = _mm_shuffle_ps(z2x3, z2x3, _MM_SHUFFLE(1, 3, 2, 0));
  if (Stream) {
    _mm_stream_ps(out + 0, q0), _mm_stream_ps(out + 4, q1), _mm_stream_ps(out + 8, q2);
  } else {
    _mm_storeu_ps(out + 0, q0), _mm_storeu_ps(out + 4, q1), _mm_storeu_ps(out + 8, q2);
  }
}

// Lists k .. k + 3, corner c of lane l at rowOf(l, c).
template <int Corners, bool Wide, bool Stream, class RowOf>
void putFour(const Output& out, int64_t k, RowOf rowOf) {
  Lanes p[Corners];
  for (int c = 0; c < Corners; ++c) p[c] = corner<Wide>(rowOf, c);
  // meanOf: sums from 0 in corner order, divided by (float)count.
  Lanes sum = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
  for (int c = 0; c < Corners; ++c) sum = {_mm_add_ps(sum.x, p[c].x), _mm_add_ps(sum.y, p[c].y), _mm_add_ps(sum.z, p[c].z)};
  Lanes centre;
  if (Corners == 4) {
    // x / 4 and x * 0.25 are the same real number, so their correctly rounded results are
    // the same bits (NaN, infinities and subnormals included).
    const __m128 quarter = _mm_set1_ps(0.25f);
    centre = {_mm_mul_ps(sum.x, quarter), _mm_mul_ps(sum.y, quarter), _mm_mul_ps(sum.z, quarter)};
  } else {
    const __m128 n = _mm_set1_ps(static_cast<float>(Corners));
    centre = {_mm_div_ps(sum.x, n), _mm_div_ps(sum.y, n), _mm_div_ps(sum.z, n)};
  }
  // pointListNormal: (p0 - p1) x (p1 - p2) or (p0 - p2) x (p1 - p3), one reciprocal of
  // sqrt((x*x + y*y) + z*z) multiplying all three.
  const Lanes u = Corners == 3 ? minus(p[0], p[1]) : minus(p[0], p[2]);
  const Lanes w = Corners == 3 ? minus(p[1], p[2]) : minus(p[1], p[Corners - 1]);
  Lanes normal = {_mm_sub_ps(_mm_mul_ps(u.y, w.z), _mm_mul_ps(u.z, w.y)),
                  _mm_sub_ps(_mm_mul_ps(u.z, w.x), _mm_mul_ps(u.x, w.z)),
                  _mm_sub_ps(_mm_mul_ps(u.x, w.y), _mm_mul_ps(u.y, w.x))};
  const __m128 squared = _mm_add_ps(_mm_add_ps(_mm_mul_ps(normal.x, normal.x), _mm_mul_ps(normal.y, normal.y)),
                                    _mm_mul_ps(normal.z, normal.z));
  const __m128 inverse = _mm_div_ps(_mm_set1_ps(1.0f), _mm_sqrt_ps(squared));
  normal = {_mm_mul_ps(inverse, normal.x), _mm_mul_ps(inverse, normal.y), _mm_mul_ps(inverse, normal.z)};
  if (out.world) {
    const MatrixLanes& m = *out.lanes;
    centre = transform(m, centre, true);
    normal = transform(m, normal, false);
  }
  store<Stream>(out.centres + 3 * k, centre);
  store<Stream>(out.normals + 3 * k, normal);
}
#endif

// Corner lists k .. k + 3: four lanes at once when they share a corner count of 3 or 4,
// else one by one.
void putGroup(const Output& out, int64_t k, const CornerRows* rows) {
#if KOVRA_FACES_SSE2
  const int32_t count = rows[0].count;
  if (rows[1].count == count && rows[2].count == count && rows[3].count == count) {
    const auto rowOf = [rows](int l, int c) { return rows[l].p[c]; };
    if (count == 4) return putFour<4, false, false>(out, k, rowOf);
    if (count == 3) return putFour<3, false, false>(out, k, rowOf);
  }
#endif
  for (int l = 0; l < 4; ++l) putOne(out, k + l, rows[l]);
}

// Lists first .. last - 1, list i gathered by `rowsOf(i, rows)`.
template <typename RowsOf>
void putRange(const Output& out, int64_t first, int64_t last, RowsOf rowsOf) {
  int64_t k = first;
  CornerRows rows[4];
  for (; k + 4 <= last; k += 4) {
    for (int l = 0; l < 4; ++l) rowsOf(k + l, rows[l]);
    putGroup(out, k, rows);
  }
  for (; k < last; ++k) {
    rowsOf(k, rows[0]);
    putOne(out, k, rows[0]);
  }
}

// Lists per checked block (below).
constexpr int64_t kBlock = 64;

#if KOVRA_FACES_AVX2
// ---- Eight lists at a time ------------------------------------------------------------------
//
// putFour's operations on eight lanes: the low 128 bits hold lists k .. k + 3, the high 128
// bits lists k + 4 .. k + 7, each lane with the scalar operations in the scalar order.
// Rows are always read wide.

struct Lanes8 {
  __m256 x, y, z;
};

// Corner c of the eight lists, one component per register.
template <class RowOf>
KOVRA_TARGET_AVX2 inline Lanes8 corner8(RowOf rowOf, int c) {
  __m256 r[4];
  for (int l = 0; l < 4; ++l)
    r[l] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(rowOf(l, c))), _mm_loadu_ps(rowOf(l + 4, c)), 1);
  const __m256 xy01 = _mm256_unpacklo_ps(r[0], r[1]), xy23 = _mm256_unpacklo_ps(r[2], r[3]);
  const __m256 zw01 = _mm256_unpackhi_ps(r[0], r[1]), zw23 = _mm256_unpackhi_ps(r[2], r[3]);
  return {_mm256_shuffle_ps(xy01, xy23, _MM_SHUFFLE(1, 0, 1, 0)), _mm256_shuffle_ps(xy01, xy23, _MM_SHUFFLE(3, 2, 3, 2)),
          _mm256_shuffle_ps(zw01, zw23, _MM_SHUFFLE(1, 0, 1, 0))};
}

KOVRA_TARGET_AVX2 inline Lanes8 minus8(const Lanes8& a, const Lanes8& b) {
  return {_mm256_sub_ps(a.x, b.x), _mm256_sub_ps(a.y, b.y), _mm256_sub_ps(a.z, b.z)};
}

// Object.obmat with each entry in all eight lanes.
struct MatrixLanes8 {
  __m256 m[4][3];
};

KOVRA_TARGET_AVX2 inline MatrixLanes8 matrixLanes8(const float (&from)[4][4]) {
  MatrixLanes8 lanes;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) lanes.m[i][j] = _mm256_set1_ps(from[i][j]);
  return lanes;
}

// transform on eight lanes.
KOVRA_TARGET_AVX2 inline Lanes8 transform8(const MatrixLanes8& lanes, const Lanes8& a, bool point) {
  const auto& m = lanes.m;
  __m256 r[3];
  for (int j = 0; j < 3; ++j) {
    r[j] = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m[0][j], a.x), _mm256_mul_ps(m[1][j], a.y)), _mm256_mul_ps(m[2][j], a.z));
    if (point) r[j] = _mm256_add_ps(r[j], m[3][j]);
  }
  return {r[0], r[1], r[2]};
}

// store's shuffles in each 128-bit half, then the six 16-byte quarters in list order.
template <bool Stream>
KOVRA_TARGET_AVX2 inline void store8(float* out, const Lanes8& a) {
  const __m256 xy01 = _mm256_unpacklo_ps(a.x, a.y);
  const __m256 xy23 = _mm256_unpackhi_ps(a.x, a.y);
  const __m256 z0x1 = _mm256_shuffle_ps(a.z, a.x, _MM_SHUFFLE(1, 1, 0, 0));
  const __m256 y1z1 = _mm256_shuffle_ps(a.y, a.z, _MM_SHUFFLE(1, 1, 1, 1));
  const __m256 z2x3 = _mm256_shuffle_ps(a.z, xy23, _MM_SHUFFLE(3, 2, 3, 2));
  const __m256 q[3] = {_mm256_shuffle_ps(xy01, z0x1, _MM_SHUFFLE(2, 0, 1, 0)),
                       _mm256_shuffle_ps(y1z1, xy23, _MM_SHUFFLE(1, 0, 2, 0)),
                       _mm256_shuffle_ps(z2x3, z2x3, _MM_SHUFFLE(1, 3, 2, 0))};
  for (int i = 0; i < 3; ++i) {
    const __m128 low = _mm256_castps256_ps128(q[i]), high = _mm256_extractf128_ps(q[i], 1);
    if (Stream) {
      _mm_stream_ps(out + 4 * i, low), _mm_stream_ps(out + 12 + 4 * i, high);
    } else {
      _mm_storeu_ps(out + 4 * i, low), _mm_storeu_ps(out + 12 + 4 * i, high);
    }
  }
}

// The centre, and the normal before its scaling, of eight lists, corner c of lane l at
// rowOf(l, c).
struct Eight {
  Lanes8 centre, normal;
};

template <int Corners, class RowOf>
KOVRA_TARGET_AVX2 __attribute__((always_inline)) inline Eight sumsOfEight(RowOf rowOf) {
  Lanes8 p[Corners];
  for (int c = 0; c < Corners; ++c) p[c] = corner8(rowOf, c);
  Lanes8 sum = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
  for (int c = 0; c < Corners; ++c)
    sum = {_mm256_add_ps(sum.x, p[c].x), _mm256_add_ps(sum.y, p[c].y), _mm256_add_ps(sum.z, p[c].z)};
  Eight e;
  if (Corners == 4) {
    const __m256 quarter = _mm256_set1_ps(0.25f);
    e.centre = {_mm256_mul_ps(sum.x, quarter), _mm256_mul_ps(sum.y, quarter), _mm256_mul_ps(sum.z, quarter)};
  } else {
    const __m256 n = _mm256_set1_ps(static_cast<float>(Corners));
    e.centre = {_mm256_div_ps(sum.x, n), _mm256_div_ps(sum.y, n), _mm256_div_ps(sum.z, n)};
  }
  const Lanes8 u = Corners == 3 ? minus8(p[0], p[1]) : minus8(p[0], p[2]);
  const Lanes8 w = Corners == 3 ? minus8(p[1], p[2]) : minus8(p[1], p[Corners - 1]);
  e.normal = {_mm256_sub_ps(_mm256_mul_ps(u.y, w.z), _mm256_mul_ps(u.z, w.y)),
              _mm256_sub_ps(_mm256_mul_ps(u.z, w.x), _mm256_mul_ps(u.x, w.z)),
              _mm256_sub_ps(_mm256_mul_ps(u.x, w.y), _mm256_mul_ps(u.y, w.x))};
  return e;
}

// The normal scaled by the reciprocal of its length, both carried to world space when asked,
// and stored for lists k .. k + 7.
template <bool Stream>
KOVRA_TARGET_AVX2 __attribute__((always_inline)) inline void finishEight(const Output& out, const MatrixLanes8& m,
                                                                           int64_t k, Eight e) {
  Lanes8& normal = e.normal;
  const __m256 squared = _mm256_add_ps(
      _mm256_add_ps(_mm256_mul_ps(normal.x, normal.x), _mm256_mul_ps(normal.y, normal.y)), _mm256_mul_ps(normal.z, normal.z));
  const __m256 inverse = _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_sqrt_ps(squared));
  normal = {_mm256_mul_ps(inverse, normal.x), _mm256_mul_ps(inverse, normal.y), _mm256_mul_ps(inverse, normal.z)};
  if (out.world) {
    e.centre = transform8(m, e.centre, true);
    normal = transform8(m, normal, false);
  }
  store8<Stream>(out.centres + 3 * k, e.centre);
  store8<Stream>(out.normals + 3 * k, normal);
}

// Lists k .. k + kBlock - 1 eight at a time, in two passes over the block: first every
// centre and unscaled normal, then the square roots, divisions, matrix and stores. The
// long dependency chains of one group of eight are so cut in two, and the processor finds
// many independent groups in reach for each.
template <int Corners, bool Stream, class RowOf>
KOVRA_TARGET_AVX2 void putEights(const Output& out, int64_t k, RowOf rowOf) {
  constexpr int64_t kGroups = kBlock / 8;
  Eight groups[kGroups];
  for (int64_t g = 0; g < kGroups; ++g)
    groups[g] = sumsOfEight<Corners>([&rowOf, g](int l, int c) { return rowOf(8 * g + l, c); });
  const MatrixLanes8 m = matrixLanes8(out.m);
  for (int64_t g = 0; g < kGroups; ++g) finishEight<Stream>(out, m, k + 8 * g, groups[g]);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
// GCC 12's AVX-512 intrinsics pass a deliberately unset vector as the unused merge source.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// ---- Sixteen triangles at a time -----------------------------------------------------------
//
// The same for lists of three corners on sixteen lanes where the processor has AVX-512:
// 128-bit part q holds lists k + 4q .. k + 4q + 3. (Quads stay eight at a time: measured,
// their four corners cost more to load sixteen wide than the wider arithmetic saves.)

struct Lanes16 {
  __m512 x, y, z;
};

// Corner c of the sixteen lists, one component per register.
template <class RowOf>
KOVRA_TARGET_AVX512 inline Lanes16 corner16(RowOf rowOf, int c) {
  __m512 r[4];
  for (int l = 0; l < 4; ++l) {
    r[l] = _mm512_castps128_ps512(_mm_loadu_ps(rowOf(l, c)));
    r[l] = _mm512_insertf32x4(r[l], _mm_loadu_ps(rowOf(l + 4, c)), 1);
    r[l] = _mm512_insertf32x4(r[l], _mm_loadu_ps(rowOf(l + 8, c)), 2);
    r[l] = _mm512_insertf32x4(r[l], _mm_loadu_ps(rowOf(l + 12, c)), 3);
  }
  const __m512 xy01 = _mm512_unpacklo_ps(r[0], r[1]), xy23 = _mm512_unpacklo_ps(r[2], r[3]);
  const __m512 zw01 = _mm512_unpackhi_ps(r[0], r[1]), zw23 = _mm512_unpackhi_ps(r[2], r[3]);
  return {_mm512_shuffle_ps(xy01, xy23, _MM_SHUFFLE(1, 0, 1, 0)), _mm512_shuffle_ps(xy01, xy23, _MM_SHUFFLE(3, 2, 3, 2)),
          _mm512_shuffle_ps(zw01, zw23, _MM_SHUFFLE(1, 0, 1, 0))};
}

KOVRA_TARGET_AVX512 inline Lanes16 minus16(const Lanes16& a, const Lanes16& b) {
  return {_mm512_sub_ps(a.x, b.x), _mm512_sub_ps(a.y, b.y), _mm512_sub_ps(a.z, b.z)};
}

// Object.obmat with each entry in all sixteen lanes.
struct MatrixLanes16 {
  __m512 m[4][3];
};

KOVRA_TARGET_AVX512 inline MatrixLanes16 matrixLanes16(const float (&from)[4][4]) {
  MatrixLanes16 lanes;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) lanes.m[i][j] = _mm512_set1_ps(from[i][j]);
  return lanes;
}

// transform on sixteen lanes.
KOVRA_TARGET_AVX512 inline Lanes16 transform16(const MatrixLanes16& lanes, const Lanes16& a, bool point) {
  const auto& m = lanes.m;
  __m512 r[3];
  for (int j = 0; j < 3; ++j) {
    r[j] = _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(m[0][j], a.x), _mm512_mul_ps(m[1][j], a.y)), _mm512_mul_ps(m[2][j], a.z));
    if (point) r[j] = _mm512_add_ps(r[j], m[3][j]);
  }
  return {r[0], r[1], r[2]};
}

// store8 for sixteen triples, in three 64-byte stores: float 3i + j (component j of lane i)
// lands at position (3i + j) % 16 of store (3i + j) / 16. 3 is invertible mod 16 (3 x 11 =
// 33), so for each component the positions are all different: one permute per component
// (position p takes lane 11 (p - j) mod 16), then two blends per store pick the components.
// Stream: the stores bypass the caches (64 bytes at a time when `out` is on a 64-byte
// boundary, else 16; `out` is on a 16-byte boundary).
struct Spread16 {
  int32_t lane[3][16];
  __mmask16 of[3][3];  // of[store][component]: the positions holding that component
};
constexpr Spread16 spread16() {
  Spread16 s{};
  for (int j = 0; j < 3; ++j)
    for (int p = 0; p < 16; ++p) s.lane[j][p] = (11 * (p - j) % 16 + 16) % 16;
  for (int q = 0; q < 3; ++q)
    for (int p = 0; p < 16; ++p) s.of[q][(16 * q + p) % 3] = static_cast<__mmask16>(s.of[q][(16 * q + p) % 3] | (1u << p));
  return s;
}

template <bool Stream>
KOVRA_TARGET_AVX512 inline void store16(float* out, const Lanes16& a) {
  static constexpr Spread16 kSpread = spread16();
  const __m512 x = _mm512_permutexvar_ps(_mm512_loadu_si512(kSpread.lane[0]), a.x);
  const __m512 y = _mm512_permutexvar_ps(_mm512_loadu_si512(kSpread.lane[1]), a.y);
  const __m512 z = _mm512_permutexvar_ps(_mm512_loadu_si512(kSpread.lane[2]), a.z);
  for (int q = 0; q < 3; ++q) {
    const __m512 v = _mm512_mask_blend_ps(kSpread.of[q][2], _mm512_mask_blend_ps(kSpread.of[q][1], x, y), z);
    if (!Stream) {
      _mm512_storeu_ps(out + 16 * q, v);
    } else if ((reinterpret_cast<uintptr_t>(out) & 63) == 0) {
      _mm512_stream_ps(out + 16 * q, v);
    } else {
      _mm_stream_ps(out + 16 * q, _mm512_extractf32x4_ps(v, 0)), _mm_stream_ps(out + 16 * q + 4, _mm512_extractf32x4_ps(v, 1));
      _mm_stream_ps(out + 16 * q + 8, _mm512_extractf32x4_ps(v, 2)), _mm_stream_ps(out + 16 * q + 12, _mm512_extractf32x4_ps(v, 3));
    }
  }
}

// sumsOfEight for sixteen triangles.
struct Sixteen {
  Lanes16 centre, normal;
};

template <class RowOf>
KOVRA_TARGET_AVX512 __attribute__((always_inline)) inline Sixteen sumsOfSixteen(RowOf rowOf) {
  const Lanes16 p[3] = {corner16(rowOf, 0), corner16(rowOf, 1), corner16(rowOf, 2)};
  Lanes16 sum = {_mm512_setzero_ps(), _mm512_setzero_ps(), _mm512_setzero_ps()};
  for (int c = 0; c < 3; ++c)
    sum = {_mm512_add_ps(sum.x, p[c].x), _mm512_add_ps(sum.y, p[c].y), _mm512_add_ps(sum.z, p[c].z)};
  const __m512 three = _mm512_set1_ps(3.0f);
  const Lanes16 u = minus16(p[0], p[1]), w = minus16(p[1], p[2]);
  return {{_mm512_div_ps(sum.x, three), _mm512_div_ps(sum.y, three), _mm512_div_ps(sum.z, three)},
          {_mm512_sub_ps(_mm512_mul_ps(u.y, w.z), _mm512_mul_ps(u.z, w.y)),
           _mm512_sub_ps(_mm512_mul_ps(u.z, w.x), _mm512_mul_ps(u.x, w.z)),
           _mm512_sub_ps(_mm512_mul_ps(u.x, w.y), _mm512_mul_ps(u.y, w.x))}};
}

// finishEight for sixteen lists.
template <bool Stream>
KOVRA_TARGET_AVX512 __attribute__((always_inline)) inline void finishSixteen(const Output& out, const MatrixLanes16& m,
                                                                               int64_t k, Sixteen e) {
  Lanes16& normal = e.normal;
  const __m512 squared = _mm512_add_ps(
      _mm512_add_ps(_mm512_mul_ps(normal.x, normal.x), _mm512_mul_ps(normal.y, normal.y)), _mm512_mul_ps(normal.z, normal.z));
  const __m512 inverse = _mm512_div_ps(_mm512_set1_ps(1.0f), _mm512_sqrt_ps(squared));
  normal = {_mm512_mul_ps(inverse, normal.x), _mm512_mul_ps(inverse, normal.y), _mm512_mul_ps(inverse, normal.z)};
  if (out.world) {
    e.centre = transform16(m, e.centre, true);
    normal = transform16(m, normal, false);
  }
  store16<Stream>(out.centres + 3 * k, e.centre);
  store16<Stream>(out.normals + 3 * k, normal);
}

// putEights for a block of triangles, sixteen at a time.
template <bool Stream, class RowOf>
KOVRA_TARGET_AVX512 void putSixteens(const Output& out, int64_t k, RowOf rowOf) {
  constexpr int64_t kGroups = kBlock / 16;
  Sixteen groups[kGroups];
  for (int64_t g = 0; g < kGroups; ++g)
    groups[g] = sumsOfSixteen([&rowOf, g](int l, int c) { return rowOf(16 * g + l, c); });
  const MatrixLanes16 m = matrixLanes16(out.m);
  for (int64_t g = 0; g < kGroups; ++g) finishSixteen<Stream>(out, m, k + 16 * g, groups[g]);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

// The lists a pass computes at once in checked blocks: 16 (triangles; quads 8) where the
// processor has AVX-512, 8 where it has AVX2, else 4; lowered by setBulkLanes.
int widestLanes() {
#if KOVRA_FACES_AVX2
  static const int widest = __builtin_cpu_supports("avx512f") ? 16 : __builtin_cpu_supports("avx2") ? 8 : 4;
  return widest;
#else
  return 4;
#endif
}

int& lanesInUse() {
  static int lanes = widestLanes();
  return lanes;
}

#if KOVRA_FACES_AVX2
bool hasAvx2() { return lanesInUse() >= 8; }
bool hasAvx512() { return lanesInUse() >= 16; }
#endif

#if KOVRA_FACES_SSE2
// ---- Checked blocks ------------------------------------------------------------------------
//
// Lists are also taken in blocks of kBlock. A block in which every list has the same 3 or 4
// corners, read from one run of indices, and every index names a row a 16-byte load may
// start at, is checked as a whole before any row is read (vector compares over its face
// records and its run of indices), and then computed four, eight or sixteen lists at a time
// with no check per corner. Any other block, and the lists after the last whole block, take
// the list-by-list path, so a damaged record costs speed only in its own block.

// Results of a pass this large are written around the caches (non-temporal stores): they
// could not stay cached anyway, and an ordinary store to a line not in the cache first
// reads the line from memory.
constexpr int64_t kStreamBytes = int64_t(8) << 20;

// Rows 0 .. limit - 1 may be read by a 16-byte load: all rows when rows are 16 bytes apart
// or more (a vertex record: the 4 bytes after z are its own), all but the last when they
// are packed 12 bytes apart (the last one's 16 bytes would pass the end of the array).
uint32_t wideLimit(const PositionView& positions) {
  const int64_t rows = std::min<int64_t>(positions.size(), std::numeric_limits<uint32_t>::max());
  if (positions.stride() >= 16) return static_cast<uint32_t>(rows);
  return rows > 0 ? static_cast<uint32_t>(rows - 1) : 0;
}

// Unsigned a < b in each 32-bit lane: signed compare after flipping the sign bits.
__m128i below(__m128i a, __m128i b) {
  const __m128i sign = _mm_set1_epi32(std::numeric_limits<int32_t>::min());
  return _mm_cmplt_epi32(_mm_xor_si128(a, sign), _mm_xor_si128(b, sign));
}

// Whether every one of the `count` (a multiple of 4) 32-bit indices at `indices`, `step`
// indices apart (1 or 2), is below `limit`.
template <int Step>
bool indicesBelow(const unsigned char* indices, int64_t count, uint32_t limit) {
  const __m128i bound = _mm_set1_epi32(static_cast<int32_t>(limit));
  __m128i all = _mm_set1_epi32(-1);
  for (int64_t i = 0; i < count; i += 4, indices += 16 * Step) {
    __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(indices));
    if (Step == 2) {  // lanes 0 and 2 of two loads: MLoop.v of four loops
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + 16));
      four = _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(four), _mm_castsi128_ps(next), _MM_SHUFFLE(2, 0, 2, 0)));
    }
    all = _mm_and_si128(all, below(four, bound));
  }
  return _mm_movemask_epi8(all) == 0xffff;
}

#if KOVRA_FACES_AVX2
// indicesBelow with AVX2: the greatest of the indices (unsigned), compared once; `count` a
// multiple of 8.
template <int Step>
KOVRA_TARGET_AVX2 bool indicesBelowAvx2(const unsigned char* indices, int64_t count, uint32_t limit) {
  __m256i most = _mm256_setzero_si256();
  for (int64_t i = 0; i < count; i += 8, indices += 32 * Step) {
    __m256i eight = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(indices));
    if (Step == 2) {  // the even 32-bit lanes of two loads: MLoop.v of eight loops, in some order
      const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(indices + 32));
      eight = _mm256_castps_si256(
          _mm256_shuffle_ps(_mm256_castsi256_ps(eight), _mm256_castsi256_ps(next), _MM_SHUFFLE(2, 0, 2, 0)));
    }
    most = _mm256_max_epu32(most, eight);
  }
  __m128i m = _mm_max_epu32(_mm256_castsi256_si128(most), _mm256_extracti128_si256(most, 1));
  m = _mm_max_epu32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
  m = _mm_max_epu32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
  return static_cast<uint32_t>(_mm_cvtsi128_si32(m)) < limit;
}

// Whether polys[i] has `Corners` corners from loop start + Corners i, for i in 0 .. kBlock - 1
// (start + Corners kBlock fits in int32). Eight records are three 32-byte loads of
// (loopstart, totloop, mat_nr and pad) triples; each is compared with what it should hold,
// the mat_nr lanes masked off.
template <int Corners>
KOVRA_TARGET_AVX2 bool regularRunAvx2(const MPoly* polys, int32_t start) {
  static_assert(sizeof(MPoly) == 12, "records are read as int32 triples");
  constexpr int32_t c = Corners, step = 8 * Corners;
  __m256i expect[3] = {_mm256_setr_epi32(start, c, 0, start + c, c, 0, start + 2 * c, c),
                       _mm256_setr_epi32(0, start + 3 * c, c, 0, start + 4 * c, c, 0, start + 5 * c),
                       _mm256_setr_epi32(c, 0, start + 6 * c, c, 0, start + 7 * c, c, 0)};
  const __m256i mask[3] = {_mm256_setr_epi32(-1, -1, 0, -1, -1, 0, -1, -1), _mm256_setr_epi32(0, -1, -1, 0, -1, -1, 0, -1),
                           _mm256_setr_epi32(-1, 0, -1, -1, 0, -1, -1, 0)};
  const __m256i next[3] = {_mm256_setr_epi32(step, 0, 0, step, 0, 0, step, 0),
                           _mm256_setr_epi32(0, step, 0, 0, step, 0, 0, step),
                           _mm256_setr_epi32(0, 0, step, 0, 0, step, 0, 0)};
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(polys);
  __m256i wrong = _mm256_setzero_si256();
  for (int64_t i = 0; i < kBlock; i += 8, bytes += 8 * sizeof(MPoly))
    for (int j = 0; j < 3; ++j) {
      const __m256i got = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * j));
      wrong = _mm256_or_si256(wrong, _mm256_and_si256(_mm256_xor_si256(got, expect[j]), mask[j]));
      expect[j] = _mm256_add_epi32(expect[j], next[j]);
    }
  return _mm256_testz_si256(wrong, wrong) != 0;
}
#endif

// Faces f .. f + kBlock - 1 when each has `Corners` corners, each face's loops follow the
// previous face's, the run lies inside the loop array and names only rows below `limit`:
// the run's first loop; else null.
template <int Corners>
const MLoop* checkedFaceRun(const host::FaceView& faces, int64_t f, uint32_t limit) {
  const FaceCorners first = faces.corners(static_cast<int32_t>(f));
  if (first.count != Corners) return nullptr;
  const int64_t start = faces.polys[f].loopstart;
  if (start + Corners * kBlock > faces.loops.size()) return nullptr;
#if KOVRA_FACES_AVX2
  if (hasAvx2()) {
    const bool regular = regularRunAvx2<Corners>(faces.polys + f, static_cast<int32_t>(start)) &&
                         indicesBelowAvx2<2>(reinterpret_cast<const unsigned char*>(first.loops), Corners * kBlock, limit);
    return regular ? first.loops : nullptr;
  }
#endif
  bool regular = true;
  for (int64_t i = 1; i < kBlock; ++i) {
    const MPoly& p = faces.polys[f + i];
    regular &= p.totloop == Corners;
    regular &= p.loopstart == start + Corners * i;
  }
  if (!regular) return nullptr;
  return indicesBelow<2>(reinterpret_cast<const unsigned char*>(first.loops), Corners * kBlock, limit) ? first.loops
                                                                                                     : nullptr;
}

// Blocks of lists from `first` on: `fast(k)` computes block k .. k + kBlock - 1 when its
// check passes and says whether it did; `slow(first, last)` takes the rest.
template <class Fast, class Slow>
void putBlocks(int64_t first, int64_t total, Fast fast, Slow slow) {
  int64_t k = first;
  for (; k + kBlock <= total; k += kBlock)
    if (!fast(k)) slow(k, k + kBlock);
  slow(k, total);
}

// Where the streamed stores may begin: the first list whose centre and normal both start on
// a 64-byte boundary, else on a 16-byte one; -1 when no list's do (or the pass is too small
// to stream).
int64_t streamStart(const Output& out, int64_t total) {
  if (total * 24 < kStreamBytes) return -1;
  const uintptr_t c = reinterpret_cast<uintptr_t>(out.centres), n = reinterpret_cast<uintptr_t>(out.normals);
  if ((c & 3) != 0) return -1;
  // List k starts at c + 12 k, on a boundary of 4 b bytes when (c / 4 + 3 k) % b == 0: for
  // 64 bytes k = -11 (c / 4) mod 16 (3 x 11 = 33 = 1 mod 16), for 16 bytes k = c / 4 mod 4.
  if ((c & 63) == (n & 63)) return static_cast<int64_t>((16 - 11 * ((c & 63) / 4) % 16) % 16);
  if ((c & 15) == (n & 15)) return static_cast<int64_t>((c & 15) / 4);
  return -1;
}

// Every list: checked blocks (`check(k)`), each computed by `four(stream, k)` when its check
// passes, else gathered list by list by `rowsOf`.
template <class Check, class FastFour, class RowsOf>
void putChecked(const Output& out, int64_t total, Check check, FastFour four, RowsOf rowsOf) {
  const auto slow = [&out, &rowsOf](int64_t first, int64_t last) { putRange(out, first, last, rowsOf); };
  const int64_t head = streamStart(out, total);
  if (head < 0) {
    putBlocks(0, total, [&](int64_t k) { return check(k) && (four(std::false_type{}, k), true); }, slow);
    return;
  }
  slow(0, std::min(head, total));
  putBlocks(head, total, [&](int64_t k) { return check(k) && (four(std::true_type{}, k), true); }, slow);
  _mm_sfence();  // the streamed stores are seen before any later store of this thread
}
#endif

// Mesh.mvert, or the rows of key block `keyIndex` that are also mesh vertices.
PositionView meshPositions(const Object* object, const Mesh* mesh, int32_t keyIndex) {
  const PositionView vertices = host::vertexPositions(mesh);
  if (keyIndex == host::kNoKey) return vertices;
  // A block without data is taken as no block, as the Part's "lookup finds nothing".
  const KeyBlock* block = host::keyBlock(object, keyIndex);
  if (block == nullptr || block->data == nullptr) return vertices;
  return host::keyPositions(block).prefix(std::max<int32_t>(0, mesh->totvert));
}

void printListSize() { text::console::print("V面序Vi面点ξ.size()=%d  \n", 0); }

}  // namespace

bool cornerPositions(const PositionView& positions, const MLoop* loops, int32_t count, const float** out) {
  for (int32_t i = 0; i < count; ++i) {
    out[i] = positions.at(loops[i].v);
    if (out[i] == nullptr) return false;
  }
  return true;
}

bool readableFaceCentre(const PositionView& positions, const FaceCorners& corners, float* out) {
  if (corners.count == 0) return false;
  float sum[3] = {0.0f, 0.0f, 0.0f};
  for (int32_t i = 0; i < corners.count; ++i) {
    const float* c = positions.at(corners.loops[i].v);
    if (c == nullptr) return false;
    math::add3(sum, c, sum);
  }
  const float n = static_cast<float>(corners.count);
  for (int c = 0; c < 3; ++c) out[c] = sum[c] / n;
  return true;
}

#if KOVRA_FACES_SSE2
namespace {

// Row i as {x, y, z, 0}. A row with at least 16 bytes to the next is read by one 16-byte
// load, its fourth lane (bytes of the same record) then cleared; a packed row by its 12.
__m128 rowLanes(const PositionView& positions, uint32_t i, bool wide) {
  const float* p = positions.row(i);
  if (wide) return _mm_and_ps(_mm_loadu_ps(p), _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1)));
  return loadRow(p);
}

// One face's centre as readableFaceCentre computes it, the three components in lanes 0..2:
// each lane adds the same rows in the same order from 0 and divides by the same count, in
// IEEE single precision (correctly rounded, no contraction), so each lane has the scalar
// bits; x / 4 and x * 0.25 are the same real number and so round to the same bits. A face
// with no corners, or with a corner outside `positions`, gives NaN in every lane.
__m128 centreLanes(const PositionView& positions, const FaceCorners& corners, bool wide) {
  const MLoop* loops = corners.loops;
  const int32_t count = corners.count;
  __m128 sum = _mm_setzero_ps();
  if (count == 4 || count == 3) {
    const uint32_t a = loops[0].v, b = loops[1].v, c = loops[2].v, d = count == 4 ? loops[3].v : a;
    // All four corners lie in `positions` when the largest does: one test, no branch per corner.
    if (!positions.contains(std::max(std::max(a, b), std::max(c, d))))
      return _mm_set1_ps(std::numeric_limits<float>::quiet_NaN());
    sum = _mm_add_ps(sum, rowLanes(positions, a, wide));
    sum = _mm_add_ps(sum, rowLanes(positions, b, wide));
    sum = _mm_add_ps(sum, rowLanes(positions, c, wide));
    if (count == 3) return _mm_div_ps(sum, _mm_set1_ps(3.0f));
    sum = _mm_add_ps(sum, rowLanes(positions, d, wide));
    return _mm_mul_ps(sum, _mm_set1_ps(0.25f));
  }
  if (count == 0) return _mm_set1_ps(std::numeric_limits<float>::quiet_NaN());
  for (int32_t i = 0; i < count; ++i) {
    if (!positions.contains(loops[i].v)) return _mm_set1_ps(std::numeric_limits<float>::quiet_NaN());
    sum = _mm_add_ps(sum, rowLanes(positions, loops[i].v, wide));
  }
  return _mm_div_ps(sum, _mm_set1_ps(static_cast<float>(count)));
}

}  // namespace
#endif

void readableFaceCentres(const PositionView& positions, const host::FaceView& faces, int32_t first, int32_t last,
                         float* out, FiniteBox& box) {
#if KOVRA_FACES_SSE2
  const bool wide = positions.stride() >= 16;
  // The box in lanes x, y, z: minps(c, lo) is c < lo ? c : lo and maxps(c, hi) is
  // c > hi ? c : hi, the values std::min(lo, c) and std::max(hi, c) take.
  __m128 lo = _mm_setr_ps(box.lo[0], box.lo[1], box.lo[2], 0.0f), hi = _mm_setr_ps(box.hi[0], box.hi[1], box.hi[2], 0.0f);
  int64_t count = 0;
  auto next = [&positions, &faces, wide, &lo, &hi, &count](int32_t f) {
    const __m128 c = centreLanes(positions, faces.corners(f), wide);
    // x - x is 0 for a finite x, NaN for an infinity or a NaN.
    if ((_mm_movemask_ps(_mm_cmpeq_ps(_mm_sub_ps(c, c), _mm_setzero_ps())) & 7) == 7) {
      lo = _mm_min_ps(c, lo);
      hi = _mm_max_ps(c, hi);
      ++count;
    }
    return c;
  };
  int32_t f = first;
  // Each face but the last is stored with 16 bytes, the fourth landing on the next face's
  // x, which that face then overwrites.
  for (; f + 1 < last; ++f, out += 3) _mm_storeu_ps(out, next(f));
  float lanes[4];
  if (f < last) {
    _mm_storeu_ps(lanes, next(f));
    std::copy(lanes, lanes + 3, out);
  }
  _mm_storeu_ps(lanes, lo);
  std::copy(lanes, lanes + 3, box.lo);
  _mm_storeu_ps(lanes, hi);
  std::copy(lanes, lanes + 3, box.hi);
  box.count += count;
#else
  for (int32_t f = first; f < last; ++f, out += 3) {
    if (!readableFaceCentre(positions, faces.corners(f), out)) {
      std::fill(out, out + 3, std::numeric_limits<float>::quiet_NaN());
    } else if (std::isfinite(out[0]) && std::isfinite(out[1]) && std::isfinite(out[2])) {
      for (int c = 0; c < 3; ++c) box.lo[c] = std::min(box.lo[c], out[c]), box.hi[c] = std::max(box.hi[c], out[c]);
      ++box.count;
    }
  }
#endif
}

v faceCentre(const PositionView& positions, const FaceCorners& corners) {
  v centre;
  if (!readableFaceCentre(positions, corners, centre.data())) math::zero3(centre.data());
  return centre;
}

void faceNormal(const PositionView& positions, const FaceCorners& corners, float* out) {
  const int32_t count = corners.count;
  const float* p[4];
  if (count == 3 || count == 4) {
    if (!cornerPositions(positions, corners.loops, count, p)) return math::copyFloats(kNeutralNormal, out, 3);
    float n[3];
    if (count == 4)
      crossOfDifferences(p[0], p[2], p[1], p[3], n);
    else
      crossOfDifferences(p[0], p[1], p[1], p[2], n);
    math::normalizeGuarded(n, out);
    return;
  }
  if (count > 4) {
    float n[3];
    if (!newellSum(positions, corners.loops, count, n)) return math::copyFloats(kNeutralNormal, out, 3);
    if (math::normalizeGuarded(n, out) == 0.0f) math::copyFloats(kNeutralNormal, out, 3);
    return;
  }
  math::copyFloats(kNeutralNormal, out, 3);
}

// Corners past the fourth have no effect, unlike in faceNormal, so the two can disagree on a bent
// face of five corners.
void pointListNormal(const float* const* p, int32_t count, float* out) {
  if (count < 3) return math::copyFloats(kNeutralNormal, out, 3);
  float n[3];
  if (count == 3)
    crossOfDifferences(p[0], p[1], p[1], p[2], n);
  else
    crossOfDifferences(p[0], p[2], p[1], p[3], n);
  // No guard: a zero-length cross product gives 0 * inf = NaN.
  const float inverse = 1.0f / std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  math::scale(inverse, n, out, 3);
}

v pointListNormal(const Vv& points) {
  const float* p[4];
  // Capping at four keeps p within bounds without changing the answer, since the overload treats
  // every count from four up alike.
  const int32_t count = static_cast<int32_t>(std::min<size_t>(points.size(), 4));
  for (int32_t i = 0; i < count; ++i) p[i] = points[static_cast<size_t>(i)].data();
  v normal;
  pointListNormal(p, count, normal.data());
  return normal;
}

void collectFaceCorners(const Object* object, std::vector<Vi>& faces) {
  const host::FaceView view = host::facesOf(host::meshOf(object));
  try {
    faces.resize(static_cast<size_t>(view.count));
    for (int32_t f = 0; f < view.count; ++f) {
      const FaceCorners corners = view.corners(f);
      const int32_t k = std::min(corners.count, kMaxCollectedCorners);
      Vi& entry = faces[static_cast<size_t>(f)];
      entry.resize(static_cast<size_t>(k));
      for (int32_t i = 0; i < k; ++i) entry[static_cast<size_t>(i)] = static_cast<int32_t>(corners.loops[i].v);
    }
  } catch (...) {
    faces.clear();
  }
}

int bulkLanes() { return lanesInUse(); }

void setBulkLanes(int lanes) { lanesInUse() = std::min(lanes, widestLanes()); }

void centresAndNormals(const Object* object, bool triangles, bool world, int32_t keyIndex, float* centres,
                       float* normals) {
  const Mesh* mesh = host::meshOf(object);
  const host::FaceView faces = host::facesOf(mesh);
  if (triangles) {
    if (triangleCorners().empty()) {
      printListSize();
      rebuildTriangleCorners(object);
    }
  } else {
    printListSize();
    text::console::narrow() << text::console::gbk("V面序Vi面点ξ= ") << faces.count << std::endl;
  }
  Output out{centres, normals, world, {}, nullptr};
  if (world) std::copy(&object->obmat[0][0], &object->obmat[0][0] + 16, &out.m[0][0]);
#if KOVRA_FACES_SSE2
  const MatrixLanes lanes(out.m);
  out.lanes = &lanes;
#endif
  // Without a mesh there are no positions: every list gets the neutral answer.
  const PositionView positions = mesh != nullptr ? meshPositions(object, mesh, keyIndex) : PositionView();

  if (triangles) {
    const TriangleList list = triangleCorners();
    const auto rowsOf = [&positions, &list](int64_t k, CornerRows& rows) {
      const int32_t* corner = list.data[k].corner;
      gather(positions, 3, [corner](int32_t i) { return static_cast<uint32_t>(corner[i]); }, rows);
    };
    const int64_t total = static_cast<int64_t>(list.size);
#if KOVRA_FACES_SSE2
    static_assert(sizeof(Triangle) == 3 * sizeof(int32_t), "triangles are read as one run of indices");
    const uint32_t limit = wideLimit(positions);
    const auto check = [&list, limit](int64_t k) {
      const unsigned char* indices = reinterpret_cast<const unsigned char*>(list.data + k);
#if KOVRA_FACES_AVX2
      if (hasAvx2()) return indicesBelowAvx2<1>(indices, 3 * kBlock, limit);
#endif
      return indicesBelow<1>(indices, 3 * kBlock, limit);
    };
    const auto four = [&out, &positions, &list](auto stream, int64_t k) {
      constexpr bool kStream = decltype(stream)::value;
      const Triangle* t = list.data + k;
      const auto rowOf = [&positions, t](int64_t i, int c) { return positions.row(uint32_t(t[i].corner[c])); };
#if KOVRA_FACES_AVX2
      if (hasAvx512()) return putSixteens<kStream>(out, k, rowOf);
      if (hasAvx2()) return putEights<3, kStream>(out, k, rowOf);
#endif
      for (int64_t i = 0; i < kBlock; i += 4)
        putFour<3, true, kStream>(out, k + i, [&rowOf, i](int l, int c) { return rowOf(i + l, c); });
    };
    putChecked(out, total, check, four, rowsOf);
#else
    putRange(out, 0, total, rowsOf);
#endif
    return;
  }
  const auto rowsOf = [&positions, &faces](int64_t f, CornerRows& rows) {
    const FaceCorners corners = faces.corners(static_cast<int32_t>(f));
    gather(positions, std::min(corners.count, kMaxCollectedCorners), [&corners](int32_t i) { return corners.loops[i].v; },
           rows);
  };
#if KOVRA_FACES_SSE2
  // A run of quads or a run of triangles, each face's loops following the one before's.
  const uint32_t limit = wideLimit(positions);
  const MLoop* run = nullptr;
  int corners = 0;
  const auto check = [&faces, limit, &run, &corners](int64_t f) {
    run = checkedFaceRun<4>(faces, f, limit);
    corners = 4;
    if (run == nullptr) run = checkedFaceRun<3>(faces, f, limit), corners = 3;
    return run != nullptr;
  };
  const auto four = [&out, &positions, &run, &corners](auto stream, int64_t f) {
    constexpr bool kStream = decltype(stream)::value;
    const MLoop* w = run;
    if (corners == 4) {
      const auto rowOf = [&positions, w](int64_t i, int c) { return positions.row(w[4 * i + c].v); };
#if KOVRA_FACES_AVX2
      if (hasAvx2()) return putEights<4, kStream>(out, f, rowOf);
#endif
      for (int64_t i = 0; i < kBlock; i += 4)
        putFour<4, true, kStream>(out, f + i, [&rowOf, i](int l, int c) { return rowOf(i + l, c); });
    } else {
      const auto rowOf = [&positions, w](int64_t i, int c) { return positions.row(w[3 * i + c].v); };
#if KOVRA_FACES_AVX2
      if (hasAvx512()) return putSixteens<kStream>(out, f, rowOf);
      if (hasAvx2()) return putEights<3, kStream>(out, f, rowOf);
#endif
      for (int64_t i = 0; i < kBlock; i += 4)
        putFour<3, true, kStream>(out, f + i, [&rowOf, i](int l, int c) { return rowOf(i + l, c); });
    }
  };
  putChecked(out, faces.count, check, four, rowsOf);
#else
  putRange(out, 0, faces.count, rowsOf);
#endif
}

}  // namespace kovra::mesh
