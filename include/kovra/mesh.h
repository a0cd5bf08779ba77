// Mesh analysis over a mesh object's arrays and over caller-supplied point lists.
//
// Mesh data is read where the host keeps it: Object.data (the Mesh), Mesh.mvert (stride 20),
// Mesh.mloop, Mesh.mpoly, Mesh.totvert, Mesh.totpoly, KeyBlock.data. Nothing here writes to
// a host record. A face's corners are Mesh.mloop[loopstart] .. [loopstart + totloop - 1].
// The exports run on the caller's thread; the process-wide lists are unsynchronised.
#pragma once

#include <cstdint>
#include <vector>

#include "kovra/api.h"
#include "kovra/records.h"
#include "kovra/values.h"

// ==== Face geometry =============================================================
//
// Unreadable faces. The host always keeps loopstart >= 0, totloop >= 0 and every MLoop.v
// below Mesh.totvert. A face that breaks this (negative loopstart or totloop, or a corner
// naming a vertex the position source does not have) is never read past its arrays: it
// is answered as a face without corners, as each export below states. The loop array has
// no count of its own in the host records, so a non-negative loop range is trusted to lie
// inside Mesh.mloop.
//
// The triangle corner list is process-wide: iΔ收集三角面点ξLIB rebuilds it, the triangle
// mode of ΔΔΔ收集面位法 and the connectivity export read it. It starts empty at load.

KOVRA_BEGIN_DECL

/// Centre of one face: the corner positions summed per component in corner order from 0,
/// each sum divided by (float)MPoly.totloop.
/// Inputs: mesh (may be null; when given, corners are checked against Mesh.totvert),
/// verts (the vertex array), loops (the whole Mesh.mloop), poly (one polygon record).
/// Result: the centre. A face with no corners, a negative loop range, or (with a mesh) a
/// corner outside Mesh.totvert gives (0, 0, 0).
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
/// 0 to 2 corners, a negative loop range or a corner outside Mesh.totvert: (0, 0, 1).
/// Inputs: mesh, verts, poly, out (3 floats), none null.
KOVRA_API void Δ求面法线LIB(kovra::Mesh* mesh, kovra::MVert* verts, kovra::MPoly* poly, float* out) KOVRA_NOEXCEPT;

/// The vertex indices of every face: `faces` is resized to Mesh.totpoly entries, entry f to
/// min(MPoly.totloop, 5) indices (MLoop.v of each corner in corner order); earlier content
/// is replaced. A face with a negative loop range gets an empty entry.
/// Inputs: object (a mesh object, not null). Outputs: faces. Should memory run out, faces
/// is left empty.
KOVRA_API void Δ收集面点ξLIB(kovra::Object* object, std::vector<kovra::Vi>& faces) KOVRA_NOEXCEPT;

/// Rebuilds the process-wide triangle corner list by fan triangulation of every face of
/// the object's mesh: a face of corners w0 .. w(k-1) gives (w0, w1, w2), (w0, w2, w3) ..
/// (w0, w(k-2), w(k-1)). A face of fewer than three corners (or a negative loop range)
/// still gives one triangle, its missing entries 0. Indices are copied as the loops hold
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
/// renormalised. A list with no corners, or naming a vertex the position source does not
/// have (below Mesh.totvert and, with a key block, below KeyBlock.totelem), gets centre
/// (0, 0, 0) and normal (0, 0, 1) before the world transform.
/// Outputs: centres and normals, N by 3 floats each, N = Mesh.totpoly (faces) or the
/// count iΔ收集三角面点ξLIB returned (triangles).
/// Console: face mode prints "V面序Vi面点ξ.size()=0  \n" and then "V面序Vi面点ξ= <N>" and a
/// line end on the narrow stream, on every call; triangle mode prints the first line only
/// when it has to build the list.
KOVRA_API void ΔΔΔ收集面位法(kovra::Object* object, bool triangles, bool world, int32_t keyIndex, float* centres,
                           float* normals) KOVRA_NOEXCEPT;

KOVRA_END_DECL

// ==== end Face geometry =========================================================

// ==== Vertex connectivity =======================================================
//
// Unreadable elements. An edge with an end not below Mesh.totvert is left out whole (both
// of its directions), a corner whose MLoop.v is not below Mesh.totvert is left out, and so
// is a triangle corner of the process-wide list that is not below Mesh.totvert (the list
// may have been built for another mesh); the triangle's other corners still count. A
// polygon with a negative loopstart or totloop has no corners. Negative counts count as 0.

namespace kovra {

/// What touches one vertex; the records of a mesh are indexed by vertex index.
struct VertexLinks {
  Vi ViFace;  // polygons with a corner on the vertex, in polygon order, once per such corner
  Vi ViTri;   // triangles of the triangle corner list with a corner on it, in list order
  Vi ViEdge;  // the other end of each edge at the vertex, in edge order
  Vi ViP3;    // vertices within three edge steps (see below), ascending, no repeats
};

}  // namespace kovra

KOVRA_BEGIN_DECL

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

// ==== end Vertex connectivity ===================================================
