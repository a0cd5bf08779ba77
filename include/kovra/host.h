// Shape-key and mesh accessors: small reads of an object's mesh and shape-key records.
//
// Key-block index (every `keyIndex` below): -2 the reference block (Key.refkey), -1 none,
// 0 and up the block at that position of Key.block; any other negative value selects none.
// Only mesh (type 1) and curve (type 2) objects have key blocks. Messages go to standard
// output in GBK.
#pragma once

#include <cstdint>

#include "kovra/api.h"
#include "kovra/records.h"

KOVRA_BEGIN_DECL

/// The element at position `index` of a host list.
/// Inputs: list (not null). Result: the element, or null for a negative index or a list that
/// ends first (an empty list always gives null).
KOVRA_API void* kbΔBLI_findlink(kovra::ListBase* list, int32_t index) KOVRA_NOEXCEPT;

/// The key block `keyIndex` of a mesh or curve object.
/// Result: the block or null (null object, no shape keys, index past the last block, -1).
/// An object of another type prints "error type   %d \n" for index -2 and for 0 and up.
KOVRA_API kovra::KeyBlock* kbΔ返回指定KeyBlockLIB(kovra::Object* object, int32_t keyIndex) KOVRA_NOEXCEPT;

/// The Key.block list head of a mesh or curve object's shape keys, or null when it has
/// none. Another object type prints "error type   %d \n" and gives null.
KOVRA_API kovra::ListBase* lbΔ返回KB的ListBaseLIB(kovra::Object* object) KOVRA_NOEXCEPT;

/// Mesh.totvert of a mesh object.
KOVRA_API int32_t iΔ返回网点数LIB(kovra::Object* object) KOVRA_NOEXCEPT;

/// The element index of the newest selection-history entry when it is of `kind`
/// (0 vertex, 1 edge, 2 face); -1 for an empty history or another kind. Only the last entry
/// is looked at. Takes the Mesh itself: mesh (not null).
KOVRA_API int32_t iΔΔBKE_mesh_mselect_active_get(kovra::Mesh* mesh, int32_t kind) KOVRA_NOEXCEPT;

/// Polygon index: always 0.
KOVRA_API int32_t iΔΔrna_MeshPolygon_index_get() KOVRA_NOEXCEPT;

/// The vertex indices of the first polygon of the mesh of `object` into `out` (room for its corner count),
/// each printed as "面点ξ为=  %d \n". A mesh without polygons writes and prints nothing.
KOVRA_API void ΔΔrna_MeshPoly_vertices_get(kovra::Object* object, int32_t* out) KOVRA_NOEXCEPT;

/// One coordinate (`axis` 0..2) of vertex `vertex` in key block `keyIndex`.
/// Without an object or block: prints "没有!o||!kbA\n" and gives -1.0. The vertex and
/// axis must lie within the block.
KOVRA_API float fΔΔ根据ξ返回SK位置(int32_t vertex, int32_t axis, kovra::Object* object,
                                  int32_t keyIndex) KOVRA_NOEXCEPT;

/// All vertex positions of key block `keyIndex` (the mesh's own positions when there is no
/// block, and for vertices past the block's totelem) into Mesh.totvert separate
/// destinations: out[i] points at 3 floats for vertex i.
/// Prints "返回kbA==  %s %s\n" with the block name (empty without a block) and ID.name.
/// Inputs: object (a mesh object).
KOVRA_API void ΔΔ根据点ξ返回网点coL(kovra::Object* object, int32_t keyIndex, float** out) KOVRA_NOEXCEPT;

/// All vertex positions of key block `keyIndex` (the mesh's own without a block, and for
/// vertices past the block's totelem) into one flat array of 3 x Mesh.totvert floats. Prints "id名= %s\n" with the mesh's ID.name.
/// Index -1 makes no block lookup at all. Inputs: object (a mesh object). Outputs: out.
KOVRA_API void Δ根据SKξ返回网点coLIB(kovra::Object* object, int32_t keyIndex, float* out) KOVRA_NOEXCEPT;

/// Prints each of the 3 x totelem floats of key block `keyIndex` of `object` as
/// "C__kb->data=%f\n"; nothing without a block.
KOVRA_API void ΔΔ打印SKco(kovra::Object* object, int32_t keyIndex) KOVRA_NOEXCEPT;

KOVRA_END_DECL
