// Shape-key editing: per-object point records kept in custom properties, presets of
// recorded vertex positions applied to shape keys, the object brush and distance weights.
//
// Records are found by exact name among the members of ID.properties of the object (or of
// its mesh, Object.data), byte for byte, first match wins. A lookup in a null group prints
// "  idp==NULL %d  \n" with 0; a lookup inside a property that is not a group finds nothing
// and prints nothing. The library never creates these records, except the weight
// "fp距离权重" of the distance weights.
//
// Key-block index (every `keyIndex` below): -2 the reference block, -1 none, 0 and up the
// block at that position (see kovra/host.h). A key block holds KeyBlock.totelem positions;
// no position past that count is read or written.
//
// Objects passed as `object` are mesh objects unless a description says otherwise; none
// may be null. Messages go to standard output in GBK; host names are printed as their
// stored UTF-8 bytes, never past their field (KeyBlock.name 64 bytes, ID.name 66).
//
// What the records hold is the user's file, and is checked:
// - a member list that loops ends the walk; a record is found if the loop holds it;
// - arrays, strings and collections are read and written within min(len, totallen)
//   elements (bytes for a string, up to its first zero), whatever the other count says;
// - a record of another type than expected counts as missing, except that a whole number
//   ("iO", "oA") may be stored as an int, or as a float or double holding it exactly, and
//   the numbers of a position may be ints, floats or doubles; a write goes only into a
//   record of the type it was read as (an "iO" stored as a double is reset to -1.0);
// - an object without data (Object.data null) takes the path of a mesh without
//   properties or key blocks, and writes nothing; a scene base without object is skipped.
#pragma once

#include <cstdint>

#include "kovra/api.h"
#include "kovra/records.h"

KOVRA_BEGIN_DECL

/// Whether the mesh's vertex count differs from the recorded count, the integer "iO".
/// Inputs: object (a mesh object). Result: Mesh.totvert != "iO". Without a property
/// group: prints "  idp==NULL %d  \n" (0)
/// and "没有idp找\n" and gives false; without "iO": prints "没有idp找\n" and gives false.
KOVRA_API bool bΔΔ网格点是否改变(kovra::Object* object) KOVRA_NOEXCEPT;

/// Invalidates the recorded vertex count: "iO" := -1, so bΔΔ网格点是否改变 then reports a
/// change for every mesh. Messages when the group or "iO" is missing as bΔΔ网格点是否改变;
/// nothing is changed then. Inputs: object.
KOVRA_API void ΔΔ删除记录点数(kovra::Object* object) KOVRA_NOEXCEPT;

/// Records the mesh's vertex count in the string "sO" as decimal text ("8" for eight
/// vertices), provided the object has "f_oA" / "fWeight" / "1".
/// Messages: each lookup of the path in a null group prints "  idp==NULL %d  \n"; without
/// "1": "C__ΔΔ物记录点数没有idp找\n". Without "sO" nothing is printed or written.
/// The text goes into the string's own buffer (IDProperty.totallen bytes) with its
/// terminator and sets IDProperty.len to its size with the terminator; an "sO" that is not a
/// string, has no buffer, or whose buffer is too small for the text is left unchanged.
KOVRA_API void ΔΔ物记录点数(kovra::Object* object) KOVRA_NOEXCEPT;

/// The other recorded object: the 32-bit integer "oA" sign-extended to a pointer
/// (an "oA" of -1 gives the all-ones pointer, not null).
/// Without "oA": null, printing "C__oΔΔ返回物体指针没有idp找\n" (after "  idp==NULL %d  \n"
/// twice when the object has no property group).
KOVRA_API kovra::Object* oΔΔ返回记录另一物体指针(kovra::Object* object) KOVRA_NOEXCEPT;

/// Writes one position into key block `keyIndex` of `object`: floats 3·vertex to 3·vertex + 2.
/// Inputs: position, 3 floats. Without the block, with a block without data, or with a
/// vertex outside 0 .. KeyBlock.totelem - 1: prints "C==没有f3SK位置\n" and writes nothing.
KOVRA_API void ΔΔ把记录的位置应用到SK(kovra::Object* object, int32_t vertex, const float* position,
                                        int32_t keyIndex) KOVRA_NOEXCEPT;

/// Copies the active preset's recorded positions into key block `keyIndex`.
/// The preset: in the mesh's properties "MESH_BONE_PRESET" / "MESH_MT" / "MT" / <the string
/// "MESH_MT" / "sActive"> / "sDict", a collection whose element i holds vertex i's position
/// as three numbers (doubles; ints and floats are read too), each rounded to float.
/// Messages: "  idp==NULL %d  \n" for each lookup in a null group; without "MESH_MT":
/// "C=没有idpMeshS\n"; without a string "sActive": "C=没有idp激活的设置名\n"; "SK=%s\n" with the
/// block's name when the block exists.
/// Vertices 0 .. n - 1 are written, n the smallest of Mesh.totvert, the preset's element
/// count and KeyBlock.totelem; an element that is not an array of at least three numbers
/// leaves its vertex unchanged. An object that is not a mesh object writes nothing.
KOVRA_API void ΔΔ把记录的位置应用到SK2(kovra::Object* object, int32_t keyIndex) KOVRA_NOEXCEPT;

/// Prints the array "f_oA" / "test" of the properties of `object`.
/// A numeric array prints "C_ΔΔ打印记录i维＝%f %d\n" per element with its value (doubles as
/// they are, ints and floats widened) and the constant 8; a collection prints
/// "C_ΔΔ打印记录pointer2＝%f\n" for every number of every element that is a numeric array.
/// Other types, and a length of 0 or less, print nothing.
/// Messages: "  idp==NULL %d  \n" for each lookup in a null group, then
/// "C_ΔΔ打印记录idp没有找到\n" when "test" is missing.
KOVRA_API void ΔΔ打印数组属性记录(kovra::Object* object) KOVRA_NOEXCEPT;

/// For every vertex of the mesh of `object` prints "此点i旗%d %f\n" with its flag byte as it was and the x
/// of its position, then sets the flag byte to 1 (selected, every other bit cleared, hidden
/// ones shown); after the last one "－－－－－－－－－－－－－－－\n". An empty mesh prints only that
/// line.
KOVRA_API void ΔΔ打印另物名(kovra::Object* object) KOVRA_NOEXCEPT;

/// The object brush: limits how far the vertices of key block `keyIndex` of `target` move
/// from their reference positions near the brush object.
/// The reference positions are those of the reference block (Key.refkey) of the target;
/// editing the reference block itself therefore changes nothing. For each vertex whose
/// world position (through target's Object.obmat) lies strictly within `radius` of
/// brush's Object.loc, a displacement from the reference longer than the distance from the
/// reference's world position to the brush is shortened to that distance along the same
/// direction (the displacement in object space, the limit in world space, no scale
/// correction). Single precision throughout.
/// Vertices 0 .. n - 1 are looked at, n the smallest of Mesh.totvert and the totelem of both
/// blocks. Nothing changes without the block, without a reference block, with blocks without
/// data, or for a target that is not a mesh object (the key-block lookup prints as in
/// kovra/host.h).
KOVRA_API void ΔΔ物体笔刷应用到SK(kovra::Object* brush, int32_t keyIndex, float radius,
                                  kovra::Object* target) KOVRA_NOEXCEPT;

/// Distance weights of a node's group of objects.
/// The node's group "cp群组物体" is a collection whose entries each name a scene object in
/// their string "name"; "sp计算距离物体" names the anchor object. Names are compared in the
/// OEM code page, scene objects by ID.name without its type code, first base first.
/// With d_j the distance of the j-th found object (world locations, row 3 of obmat) from the
/// anchor and d_min the smallest (the first of equals), weight_j = (d_j - d_min) / Σ(d_k - d_min);
/// entry e of the collection receives weight_e in its float "fp距离权重", created when
/// missing (a creation is printed and logged); entries from the number of found objects on
/// are not written. When the sum is 0 (one object found, or all equally far) or not finite
/// (a non-finite position), each of the m found objects gets 1/m (single precision): no
/// weight is ever NaN.
/// Entries without a string "name" are skipped like names matching no object; an existing
/// "fp距离权重" of type double receives the weight as a double, one of another type is left
/// as it is. When no distance is below 1e8 the nearest is the smallest distance that is not
/// NaN (the first object when all are NaN).
/// Nothing is written without the collection, without a non-empty anchor name, without the
/// anchor object (or without a scene in the context), without any found object, or when
/// the memory for the group's tables cannot be had; the lookups print "  idp==NULL %d  \n"
/// for a node without properties.
KOVRA_API void ΔΔ计算V距离权重(kovra::bContext* context, kovra::bNode* node) KOVRA_NOEXCEPT;

KOVRA_END_DECL
