// Mesh analysis over a mesh object's arrays and over caller-supplied point lists.
//
// Mesh data is read where the host keeps it: Object.data (the Mesh), Mesh.mvert (stride 20),
// Mesh.mloop, Mesh.mpoly, Mesh.totvert, Mesh.totpoly, Mesh.totloop, KeyBlock.data. Nothing
// here writes to a host record. A face's corners are Mesh.mloop[loopstart] ..
// [loopstart + totloop - 1] (MPoly.loopstart, MPoly.totloop).
// The exports run on the caller's thread; the process-wide lists are unsynchronised.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "kovra/api.h"
#include "kovra/records.h"
#include "kovra/values.h"

// ==== Face geometry =============================================================
//
// Unreadable faces. The host always keeps MPoly.loopstart >= 0, MPoly.totloop >= 0,
// loopstart + totloop <= Mesh.totloop (the number of loops in Mesh.mloop) and every MLoop.v
// below Mesh.totvert. A face that breaks this (negative loopstart or totloop, a loop range
// ending past Mesh.totloop, or a corner naming a vertex the position source does not have)
// is never read past its arrays: it is answered as a face without corners, as each export
// below states. A caller that builds a mesh must fill in Mesh.totloop: with Mesh.totloop
// left 0 every face is unreadable and gets that neutral answer, without an error.
//
// The triangle corner list is process-wide: iΔ收集三角面点ξLIB rebuilds it, the triangle
// mode of ΔΔΔ收集面位法 and the connectivity export read it. It starts empty at load.

KOVRA_BEGIN_DECL

/// Centre of one face: the corner positions summed per component in corner order from 0,
/// each sum divided by (float)MPoly.totloop.
/// Inputs: mesh (may be null; when given, the loop range is checked against Mesh.totloop
/// and the corners against Mesh.totvert), verts (the vertex array), loops (the whole
/// Mesh.mloop), poly (one polygon record). Without a mesh only a negative loop range is
/// caught: a non-negative one is trusted to lie inside loops and its corners inside verts.
/// Result: the centre. A face with no corners, a negative loop range, or (with a mesh) a
/// loop range ending past Mesh.totloop or a corner outside Mesh.totvert gives (0, 0, 0).
KOVRA_API kovra::v vΔ求面位LIB(kovra::Mesh* mesh, kovra::MVert* verts, kovra::MLoop* loops,
                              kovra::MPoly* poly) KOVRA_NOEXCEPT;

/// Unit normal of a point list (one face's corner positions in corner order; x, y, z of
/// each element read). 3 points: (p0 - p1) x (p1 - p2); 4 or more: the diagonals of the
/// first four, (p0 - p2) x (p1 - p3). Normalised without a guard: one reciprocal of
/// sqrt((x*x + y*y) + z*z) multiplies all three components, so collinear or repeated
/// points give NaN components. Fewer than 3 points: (0, 0, 1).
KOVRA_API kovra::v vΔ求面法线LIB(kovra::Vv& points) KOVRA_NOEXCEPT;

/// Unit normal of one mesh face into out[0..2]. Corners are read through Mesh.mloop,
/// positions from verts. 3 corners: (c0 - c1) x (c1 - c2); 4: (c0 - c2) x (c1 - c3); each
/// with the guarded normalisation, so a zero-area or collinear face gives (0, 0, 0).
/// 5 or more: Newell's method, guarded, (0, 0, 1) when its sum has length 0.
/// 0 to 2 corners, a negative loop range, a loop range ending past Mesh.totloop or a
/// corner outside Mesh.totvert: (0, 0, 1).
/// Inputs: mesh (its mloop, totloop and totvert are used), verts (the vertex array), poly
/// (one polygon record), out (3 floats), none null.
KOVRA_API void Δ求面法线LIB(kovra::Mesh* mesh, kovra::MVert* verts, kovra::MPoly* poly, float* out) KOVRA_NOEXCEPT;

/// The vertex indices of every face: `faces` is resized to Mesh.totpoly entries, entry f to
/// min(MPoly.totloop, 5) indices (MLoop.v of each corner in corner order); earlier content
/// is replaced. A face with a negative loop range or one ending past Mesh.totloop gets an
/// empty entry.
/// Inputs: object (a mesh object, not null). Outputs: faces. Should memory run out, faces
/// is left empty.
KOVRA_API void Δ收集面点ξLIB(kovra::Object* object, std::vector<kovra::Vi>& faces) KOVRA_NOEXCEPT;

/// Rebuilds the process-wide triangle corner list by fan triangulation of every face of
/// the object's mesh: a face of corners w0 .. w(k-1) gives (w0, w1, w2), (w0, w2, w3) ..
/// (w0, w(k-2), w(k-1)). A face of fewer than three corners (or a negative loop range, or
/// one ending past Mesh.totloop) still gives one triangle, its missing entries 0. Indices are copied as the loops hold
/// them, not checked against Mesh.totvert.
/// Result: the number of triangles (0 and an empty list should memory run out).
KOVRA_API int32_t iΔ收集三角面点ξLIB(kovra::Object* object) KOVRA_NOEXCEPT;

/// A copy of the triangle corner list: one Vi of three vertex indices per triangle.
/// The list itself is unchanged. Should memory run out, the copy is empty.
KOVRA_API std::vector<kovra::Vi> VΔΔ得V三角面序Vi面点ξtempLIBGLIB() KOVRA_NOEXCEPT;

/// A copy of the process-wide triangle centre list, which nothing fills: always empty.
KOVRA_API kovra::Vv VΔΔ得V三角面序v面位tempLIBGLIB() KOVRA_NOEXCEPT;

/// Centre and normal of every face (triangles = false) or of every triangle of the
/// triangle corner list (triangles = true) of a mesh object.
/// Corner lists: faces use their first five corners at most; triangle mode uses the list
/// as it stands and builds it from this object first only when it is empty.
/// Positions: Mesh.mvert, or KeyBlock.data of key block `keyIndex` (-1 none, -2 the
/// reference block, 0 and up by position; no block found: Mesh.mvert).
/// Per corner list of n indices: centre = per-component sum / (float)n; normal as
/// vΔ求面法线LIB on the positions (NaN for collinear corners). With `world`, Object.obmat
/// carries the centre as a point (row 3 added) and the normal by its 3x3 part only, not
/// renormalised. A list with no corners (a face whose loop range is negative or ends past
/// Mesh.totloop has none), or naming a vertex the position source does not have (below
/// Mesh.totvert and, with a key block, below KeyBlock.totelem), gets centre (0, 0, 0) and
/// normal (0, 0, 1) before the world transform.
/// Outputs: centres and normals, N by 3 floats each, N = Mesh.totpoly (faces) or the
/// count iΔ收集三角面点ξLIB returned (triangles).
/// Console: face mode prints "V面序Vi面点ξ.size()=0  \n" and then "V面序Vi面点ξ= <N>" and a
/// line end on the narrow stream, on every call; triangle mode prints the first line only
/// when it has to build the list.
KOVRA_API void ΔΔΔ收集面位法(kovra::Object* object, bool triangles, bool world, int32_t keyIndex, float* centres,
                           float* normals) KOVRA_NOEXCEPT;

// ==== Nearest search and point in polygon ===============================================
//
// Point lists are kovra::Vv; only x, y and z of each element are read, and an element's
// index is its position in the list. Shared rules of the searches:
// - tolerance box: candidate k passes for point p when |k.x - p.x| <= t, |k.y - p.y| <= t
//   and |k.z - p.z| <= t, each difference in single precision (a NaN fails);
// - distance: sqrt((dx*dx + dy*dy) + dz*dz) in single precision; an exact 0 counts as
//   0.00001, so a coincident candidate is found and no distance is ever 0.
// None of these exports reads a host record or keeps state between calls.

/// The candidate nearest to one point inside the tolerance box.
/// Inputs: point, 3 floats (not null); candidates, any length; tolerance, 1 float (not null).
/// Result: the index of the nearest candidate in the box; among equal distances the first
/// in the list wins. -1 for an empty list, no candidate in the box, or only candidates at a
/// distance of 1 000 000 or more.
KOVRA_API int32_t iΔΔ这点寻找最近距离ξLIB(const float* point, const kovra::Vv& candidates,
                                           const float* tolerance) KOVRA_NOEXCEPT;

/// For every query point, `*count` (N) near candidates: first from the tolerance box, then
/// filled up from the other candidates without a tolerance.
/// Inputs: count, tolerance: 1 int32 / 1 float (not null). world: when true each query point
/// is carried to world space by toWorldA and each candidate by toWorldB (4 by 4 floats, row 3
/// the translation; p' = x*m[0] + y*m[1] + z*m[2] + m[3], summed left to right); when false
/// both matrices are ignored and may be null. queries, candidates: any length.
/// Outputs: result is resized to queries.size() entries of exactly N candidate indices each
/// (-1 where no candidate could be placed). The entries are in slot order, not sorted by
/// distance: slots fill in list order, and a nearer candidate replaces the farthest slot
/// (the last one of several equally far). With at least N candidates in the box the entry
/// holds the N nearest of them (tracked below a bound of 1 000 000 that the farthest slot
/// resets); otherwise every candidate in the box, then the nearest of the others; with fewer
/// than N candidates in all the trailing slots stay -1.
/// Result: the number of query points processed (0 for an empty query list, which empties
/// result). N <= 0 gives an empty entry per query point. Should memory run out, the result
/// is the number of entries completed before it.
KOVRA_API int32_t ΔΔ寻找最近距离几个元素LIB(const int32_t* count, const float* tolerance, bool world,
                                           const float* toWorldA, const float* toWorldB,
                                           const kovra::Vv& queries, const kovra::Vv& candidates,
                                           std::vector<kovra::Vi>& result) KOVRA_NOEXCEPT;

/// Normalised inverse-distance weights keyed by candidate index.
/// Inputs: distances, n floats; indices, the candidate index of each distance.
/// Outputs: weights[indices[i]] = w(i) / T for i < n in order (a repeated key keeps its last
/// write; keys not listed keep their entries; the map is not cleared), with S the sum of the
/// distances in order, w(i) = 1 / (distances[i] / S) and T the sum of the w(i) in order.
/// When some distances are exactly 0 those candidates coincide with the point: they share
/// the weight equally (1 / their number each) and every other listed key gets 0.
/// n is the smaller of the two list lengths; empty lists leave the map unchanged.
KOVRA_API void ΔΔ计算最近距离几个权重LIB(const kovra::Vf& distances, const kovra::Vi& indices,
                                         std::map<int32_t, float>& weights) KOVRA_NOEXCEPT;

/// Whether a point lies inside a planar polygon given by its corners in order (closed
/// implicitly). The plane is chosen from the corners' bounding box: (y, z) when its x extent
/// is below `flatness`, else (x, z) when its y extent is, else (x, y). The point must lie in
/// the box on the plane's two axes (bounds inclusive; the third coordinate is never looked
/// at); with fullTest false that alone decides, otherwise an even-odd crossing test in the
/// plane follows. Boundary rules of the crossing test: a ray runs from the point toward
/// increasing b ((y,z): z, (x,z): z, (x,y): x), edges are half-open in the other axis a, so
/// an edge parallel to the ray never counts, and a point exactly on an edge or corner is
/// inside on the edges facing decreasing b and outside on those facing increasing b (in the
/// (x, y) plane the unit square owns its left and bottom edges without their far corners
/// (0, 1) and (1, 0), and nothing of its right and top edges).
/// The bounding box is the corners' own, however far from the origin the polygon lies, and a
/// point with a NaN coordinate on the plane's axes is outside it.
/// Degenerate polygons: an empty one contains nothing; with fullTest, a polygon of one corner
/// or a zero-area polygon (two corners included) pairs every crossing, so false except for
/// points on its own line, where rounding decides.
/// Inputs: point, 3 floats (not null); polygon, any length.
KOVRA_API bool bΔΔ是在多边形内LIB(const float* point, const kovra::Vv& polygon, float flatness,
                                   bool fullTest) KOVRA_NOEXCEPT;

// ==== Side directions along a line ==============================================
//
// A line drawn over the mesh is a caller-owned array of points, 3 floats each (x, y, z),
// in the mesh's own coordinates. Each point gets the face it lies on, then a side
// direction: a unit vector in that face's plane, perpendicular to the line there, and on
// the same side of the line as the previous point's direction. Nothing is printed.

/// The face of each line point: the face whose centre (as vΔ求面位LIB) is nearest, by
/// sqrt((dy*dy + dx*dx) + dz*dz), among those whose centre differs from the point by at
/// most `tolerance` in each of x, y and z; a distance tie goes to the lower face index, and
/// a face at distance 1 000 000 or more is never taken. Faces without a readable centre
/// (no corners, a negative loop range or one ending past Mesh.totloop, a corner outside
/// Mesh.totvert) are never taken.
/// Inputs: object (a mesh object, not null); unused1, unused2 (not read); points (count by
/// 3 floats); count (0 or less: nothing is done); tolerance.
/// Outputs: faces (count face indices). Once a point finds no face, that entry is left as
/// it was and every later entry gets the last face found before it (0 if none), without
/// a search.
/// Result: true when some point found no face (also for a mesh without faces), else false.
KOVRA_API bool GetShortestFacesF(kovra::Object* object, void* unused1, void* unused2, float* points, int32_t count,
                                 float tolerance, int32_t* faces) KOVRA_NOEXCEPT;

/// The side direction of line point `index`. A side that comes in with length 0 (its
/// squared length 0) is computed on face faces[index]: vΔ寻找不平行Г from the point to
/// the line's end, else from the line's start, else vΔΔ求面x方向 carried by Object.obmat
/// as a point (translation included). The side is then normalised without a guard (one
/// reciprocal of sqrt((x*x + y*y) + z*z)). When index != 0 and `previous` is not
/// (0, 0, 0), theta = acos (single precision) of the dot product of the side and
/// `previous`, each divided by its own length: theta >= 3pi/4 flips the side; pi/2 <=
/// theta < 3pi/4 flips it and, with `smooth`, divides it by its length once more;
/// pi/4 < theta < pi/2 with `smooth` only divides it by its length; otherwise (NaN too)
/// it stays. The result goes to both `previous` and `side`.
/// Inputs: object (a mesh object, not null); index; count (points in the line); points
/// (count by 3 floats); faces (count face indices); smooth; previous (3 floats, in and
/// out, not null); side (in and out, not null). points and faces are read only when the
/// side must be computed.
/// No direction: when the side must be computed and `index` lies outside 0 .. count - 1,
/// or faces[index] outside 0 .. Mesh.totpoly - 1, or every fallback gives a vector of
/// length 0, the side is set to (0, 0, 0) and `previous` is left unchanged.
KOVRA_API void RepairFrontBackLinesCrossF(kovra::Object* object, int32_t index, int32_t count, float* points,
                                          int32_t* faces, bool smooth, float* previous, kovra::v* side) KOVRA_NOEXCEPT;

/// The first side vector along the line: N x (point(i + 1) - point(i)) for i = start,
/// start + 1, .. while i < end - 1, N the face normal as Δ求面法线LIB gives it; the first
/// with a component other than 0 (NaN included) is returned as it is, not normalised.
/// Inputs: mesh (not null; its mloop, totloop and totvert are used), verts (the vertex
/// array), poly (one polygon record), points (at least `end` points of 3 floats), unusedFaces
/// (not read), end, start (a start below 0 searches from 0).
/// Result: that vector, or (0, 0, 0) when no segment gives one (also when start >= end - 1).
KOVRA_API kovra::v vΔ寻找不平行Г(kovra::Mesh* mesh, kovra::MVert* verts, kovra::MPoly* poly, float* points,
                                 int32_t* unusedFaces, int32_t end, int32_t start) KOVRA_NOEXCEPT;

/// The face's x direction: position of corner 0 minus position of corner 1, not normalised.
/// Inputs: mesh (not null; its mloop, totloop and totvert are used), verts (the vertex
/// array), poly (one polygon record).
/// Result: that difference; (0, 0, 0) for a face of fewer than two corners, a negative
/// loop range or one ending past Mesh.totloop, or a corner 0 or 1 outside Mesh.totvert.
KOVRA_API kovra::v vΔΔ求面x方向(kovra::Mesh* mesh, kovra::MVert* verts, kovra::MPoly* poly) KOVRA_NOEXCEPT;

// ==== Vertex connectivity =======================================================
//
// Unreadable elements. An edge with an end not below Mesh.totvert is left out whole (both
// of its directions), a corner whose MLoop.v is not below Mesh.totvert is left out, and so
// is a triangle corner of the process-wide list that is not below Mesh.totvert (the list
// may have been built for another mesh); the triangle's other corners still count. A
// polygon with a negative loopstart or totloop, or a loop range ending past Mesh.totloop,
// has no corners. Negative counts count as 0.

namespace kovra {

/// What touches one vertex; the records of a mesh are indexed by vertex index.
struct VertexLinks {
  Vi ViFace;  // polygons with a corner on the vertex, in polygon order, once per such corner
  Vi ViTri;   // triangles of the triangle corner list with a corner on it, in list order
  Vi ViEdge;  // the other end of each edge at the vertex, in edge order
  Vi ViP3;    // vertices within three edge steps (see below), ascending, no repeats
};

}  // namespace kovra

/// The connectivity record of every vertex of a mesh object.
/// Inputs: object (a mesh object, not null; Object.data its Mesh). The triangle corner list
/// as the last iΔ收集三角面点ξLIB left it (empty if never built) is read, not changed.
/// Outputs: links, resized to Mesh.totvert records; earlier content is destroyed.
///   ViEdge: for each edge (v1, v2) in Mesh.medge order, v2 goes to v1's list and v1 to
///     v2's, so an edge from a vertex to itself lists that vertex twice.
///   ViP3 of vertex i: every u of ViEdge[i]; every w of ViEdge[u] other than i; and, for
///     each such w other than u, every x of ViEdge[w] (i itself included, so a vertex on a
///     triangle of edges finds itself); sorted ascending without repeats. Empty without
///     edges.
///   ViTri: triangle t is listed at each of its three corners, t in list order.
///   ViFace: polygon p is listed at the vertex of each of its corners, p in order.
/// Console: for a mesh of more than 35 vertices, vertex 35's walk is traced on the narrow
/// stream, one line "<size of ViEdge[w]> i连点ξ2=<w> ViP3.push_back<x>" per x gathered
/// (repeats included, in walk order), then "i点ξ=35  ViP3.size=<n>", then
/// "----vector ViP3＝ ------------------------", one "Vi[ i ] =   <e>     " line per entry
/// and "--------------------".
/// Should memory run out, links is left empty.
KOVRA_API void ΔΔ收集连点点面LIB(kovra::Object* object, std::vector<kovra::VertexLinks>& links) KOVRA_NOEXCEPT;

KOVRA_END_DECL

