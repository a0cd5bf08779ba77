/* KOVRA_function64 for C and other non-C++ callers: every export whose parameters and result
   are plain C types. Compiles as C99 (and later) and as C++; in C++ it declares the same
   functions as the C++ headers, and the two may be included together.

   Each declaration carries the first sentence of its contract; the whole contract, with the
   behaviour for bad records and arguments, is in the C++ header its section names. The
   exports that take or return standard containers, strings or the value classes (kovra::v,
   q, m3, m), and the copy assignments of the exported classes, are declared in the C++
   headers only: they need a caller built with the library's own C++ toolchain.

   Types: the array words of the names (f3, f44, fn ...) are float arrays as described in
   kovra/values.h; wchar_t is 32 bits (UTF-32) on Linux and 16 bits (UTF-16) on Windows.
   Host records are passed by pointer and declared here as incomplete struct types
   (kovra_Object, kovra_Mesh ...): the caller passes the host's own pointers. Their byte
   layouts are those of kovra/records.h, for callers that build records themselves.

   Releasing c__ results. c__UTF8_unicode, c__WCHAR_Utf8 and c__wchar_char return a new
   zero-terminated char array that the caller owns. C++ callers release it with delete[].
   Callers in C or any other language release it with the C runtime's free(): the library
   allocates these arrays with new[] of char, which with the toolchains it is built with is
   that runtime's malloc (glibc on Linux; msvcrt.dll on Windows, where the DLL is built with
   MinGW-w64). On Windows the free must be msvcrt.dll's, as a MinGW-built program or Python's
   ctypes.cdll.msvcrt.free has it; the free of another C runtime (ucrtbase.dll, an MSVC
   program's static or debug runtime) must not be given these arrays. An MSVC-built caller
   takes msvcrt.dll's free from the loaded DLL (the library imports it, so it is loaded):
     void (*release)(void*) = (void (*)(void*))GetProcAddress(GetModuleHandleW(L"msvcrt.dll"), "free");
   A null result needs no release (free(NULL) does nothing). */
#ifndef KOVRA_KOVRA_C_H
#define KOVRA_KOVRA_C_H

#ifndef __cplusplus
#  include <stdbool.h>
#endif
#include <stddef.h>
#include <stdint.h>

#include "kovra/api.h"

#ifdef __cplusplus
#  include "kovra/records.h"
// The host records as the C++ headers declare them, so that both sets of declarations name
// the same functions.
typedef kovra::Base kovra_Base;
typedef kovra::IDProperty kovra_IDProperty;
typedef kovra::KeyBlock kovra_KeyBlock;
typedef kovra::ListBase kovra_ListBase;
typedef kovra::MPoly kovra_MPoly;
typedef kovra::MVert kovra_MVert;
typedef kovra::Mesh kovra_Mesh;
typedef kovra::Object kovra_Object;
typedef kovra::Scene kovra_Scene;
typedef kovra::bContext kovra_bContext;
typedef kovra::bNode kovra_bNode;
typedef kovra::bNodeSocket kovra_bNodeSocket;
typedef kovra::bNodeTree kovra_bNodeTree;
typedef kovra::bScreen kovra_bScreen;
#else
typedef struct kovra_Base kovra_Base;
typedef struct kovra_IDProperty kovra_IDProperty;
typedef struct kovra_KeyBlock kovra_KeyBlock;
typedef struct kovra_ListBase kovra_ListBase;
typedef struct kovra_MPoly kovra_MPoly;
typedef struct kovra_MVert kovra_MVert;
typedef struct kovra_Mesh kovra_Mesh;
typedef struct kovra_Object kovra_Object;
typedef struct kovra_Scene kovra_Scene;
typedef struct kovra_bContext kovra_bContext;
typedef struct kovra_bNode kovra_bNode;
typedef struct kovra_bNodeSocket kovra_bNodeSocket;
typedef struct kovra_bNodeTree kovra_bNodeTree;
typedef struct kovra_bScreen kovra_bScreen;
#endif

KOVRA_BEGIN_DECL

// ==== Math on plain float arrays: kovra/math.h ====

/// Copies a 3x3 matrix.
KOVRA_API void copy_f33_f33_(const float* src, float* dst) KOVRA_NOEXCEPT;

/// Copies a 3x3 matrix into the upper-left 3x3 of a 4x4.
KOVRA_API void copy_f33_f44_(const float* src, float* dst) KOVRA_NOEXCEPT;

/// Copies three floats.
KOVRA_API void copy_f3_f3_(const float* src, float* dst) KOVRA_NOEXCEPT;

/// Copies the upper-left 3x3 of a 4x4 matrix.
KOVRA_API void copy_f44_f33_(const float* src, float* dst) KOVRA_NOEXCEPT;

/// Copies a 4x4 matrix.
KOVRA_API void copy_f44_f44_(const float* src, float* dst) KOVRA_NOEXCEPT;

/// out[i] = a[i] - b[i], subtracted in double precision and then rounded to float.
KOVRA_API void d3一d3_f3(const double* a, const double* b, float* out) KOVRA_NOEXCEPT;

/// Midpoint of two 2D points: out[i] = (a[i] + b[i]) * 0.5.
KOVRA_API void f2十f2Ξ2_f2(const float* a, const float* b, float* out) KOVRA_NOEXCEPT;

/// out[i] = a[i] - b[i].
KOVRA_API void f3一f3_f3(const float* a, const float* b, float* out) KOVRA_NOEXCEPT;

/// out[i] = a[i] + b[i].
KOVRA_API void f3十f3_f3(const float* a, const float* b, float* out) KOVRA_NOEXCEPT;

/// Midpoint: out[i] = (a[i] + b[i]) * 0.5.
KOVRA_API void f3十f3Ξ2_f3(const float* a, const float* b, float* out) KOVRA_NOEXCEPT;

/// Cross product a x b: out = (a1 b2 - a2 b1, a2 b0 - a0 b2, a0 b1 - a1 b0).
KOVRA_API void f3Γf3_f3(const float* a, const float* b, float* out) KOVRA_NOEXCEPT;

/// Scales in place: a[i] = s * a[i].
KOVRA_API void fΧf3_(float s, float* a) KOVRA_NOEXCEPT;

/// out[i] = s * a[i].
KOVRA_API void fΧf3_f3(float s, const float* a, float* out) KOVRA_NOEXCEPT;

/// Sets three floats to (0, 0, 0).
KOVRA_API void ΔΔ归零f3B(float* a) KOVRA_NOEXCEPT;

/// Exact comparison of three floats: 0 when every component is == (so -0 equals +0), otherwise -1;
/// a NaN component gives -1, even against the same array.
KOVRA_API int32_t f3cmp(const float* a, const float* b) KOVRA_NOEXCEPT;

/// Comparison of three int32: 0 when all three are equal, otherwise -1.
KOVRA_API int32_t i3cmp(const int32_t* a, const int32_t* b) KOVRA_NOEXCEPT;

/// Distance between two points, sqrt((dx*dx + dy*dy) + dz*dz) in single precision.
KOVRA_API float length(const float* a, const float* b) KOVRA_NOEXCEPT;

/// Four-component dot product ((a0 b0 + a1 b1) + a2 b2) + a3 b3; for two unit quaternions the
/// cosine of half the angle between them.
KOVRA_API float fΔΔ四轴互相乘和f4一f4二(const float* a, const float* b) KOVRA_NOEXCEPT;

/// Scales four floats in place: a[i] = s * a[i].
KOVRA_API void ΔΔ积各轴f一给f4二(float s, float* a) KOVRA_NOEXCEPT;

/// Sets a 4x4 matrix to the identity (not to zeros).
KOVRA_API void ΔΔ归零f44(float* m) KOVRA_NOEXCEPT;

/// Scale matrix diag(s0, s1, s2), zeros elsewhere.
KOVRA_API void ΔΔ赋f3一缩予f33二(const float* s, float* out) KOVRA_NOEXCEPT;

/// out[i] = a[i] - b[i] for i < n.
KOVRA_API void fn一fn_fn(int32_t n, const float* a, const float* b, float* out) KOVRA_NOEXCEPT;

/// out[i] = a[i] + b[i] for i < n; overlap and n as for fn一fn_fn.
KOVRA_API void fn十fn_fn(int32_t n, const float* a, const float* b, float* out) KOVRA_NOEXCEPT;

/// Scales in place: a[i] = s * a[i] for i < n.
KOVRA_API void fΧfn_(int32_t n, float s, float* a) KOVRA_NOEXCEPT;

/// Linear interpolation out = a + (b - a) * t.
KOVRA_API void fnφ(int32_t n, const float* a, const float* b, float t, float* out) KOVRA_NOEXCEPT;

/// Interpolation along a power curve, out = a + (b - a) * t^p, as fnφ with the factor t^p
/// (exponentiation by squaring in single precision; 1 / t^|p| for negative p, so t = 0.5, p = -1
/// extrapolates past b; p = 0 gives the factor 1).
KOVRA_API void fnφφ(int32_t n, const float* a, const float* b, int32_t p, float t, float* out) KOVRA_NOEXCEPT;

/// Rotation of a 3x3 matrix as a unit quaternion.
KOVRA_API void ΔΔ变f33一为f4二向(const float* m, float* q) KOVRA_NOEXCEPT;

/// Rotation of the upper-left 3x3 of a 4x4 matrix, as ΔΔ变f33一为f4二向; translation and column 3 are
/// ignored.
KOVRA_API void ΔΔ变f44一为f4二向(const float* m, float* q) KOVRA_NOEXCEPT;

/// Rotation matrix of a quaternion, computed in double precision and rounded per element.
KOVRA_API void ΔΔ变f4_f33(const float* q, float* m) KOVRA_NOEXCEPT;

/// Same conversion as ΔΔ变f4_f33, bit for bit.
KOVRA_API void ΔΔ转f4_f33(const float* q, float* m) KOVRA_NOEXCEPT;

/// Object matrix from location, rotation and scale: the rotation matrix of q with column j scaled
/// by size[j] (the storage-order product R x diag(size)), loc in row 3, column 3 of rows 0..2 zero
/// and out[3][3] = 1.
KOVRA_API void ΔΔ变f3一位f4二向f3三缩为f44四(const float* loc, const float* q, const float* size,
                                    float* out) KOVRA_NOEXCEPT;

/// Lengths of the three axis rows of a 4x4 matrix: out[i] = sqrt((m[i][0]² + m[i][1]²) + m[i][2]²).
KOVRA_API void ΔΔ开方三轴互乘和f44一给f3二(const float* m, float* out) KOVRA_NOEXCEPT;

/// Inverse of a 4x4 matrix by Gauss-Jordan elimination with partial pivoting.
KOVRA_API int32_t ΔΔ反转f44一为f44二(const float* m, float* inv) KOVRA_NOEXCEPT;

/// Normalises a quaternion in place with one reciprocal of its length.
KOVRA_API float normalize_q(float* q) KOVRA_NOEXCEPT;

/// Circle through three 2D points.
KOVRA_API bool bΔΔ求圆心与半径坐标给f3四(const float* p1, const float* p2, const float* p3, float* out) KOVRA_NOEXCEPT;

/// Distance between two 2D points.
KOVRA_API float fΔΔ求两点UV长(const float* a, const float* b) KOVRA_NOEXCEPT;

/// Distance between two 3D points, bit for bit as `length`.
KOVRA_API float fΔΔ求两点对角线长(const float* a, const float* b) KOVRA_NOEXCEPT;

/// Direction angle of the segment q -> p (acos based, in [0, 2π); a downward direction prints
/// "y<=0\n") with arc added (add true) or subtracted, then reduced: minus 4π when angle + arc
/// exceeds 4π, else minus 2π, and plus 2π if that is negative.
KOVRA_API float fΔΔ求加弧正真(const float* p, const float* q, float arc, bool add) KOVRA_NOEXCEPT;

/// Angle of the triangle P1 P2 P3 at P3, in [0, π], by the law of cosines (not clamped: rounding
/// past ±1 and P3 equal to P1 or P2 give NaN).
KOVRA_API float fΔΔ知三点求对角弧(const float* p1, const float* p2, const float* p3) KOVRA_NOEXCEPT;


// ==== Text conversion: kovra/text.h ====

/// UTF-8 to the ANSI code page.
KOVRA_API char* c__UTF8_unicode(const char* utf8) KOVRA_NOEXCEPT;

/// Wide to UTF-8, the form the host stores names in.
KOVRA_API char* c__WCHAR_Utf8(const wchar_t* text) KOVRA_NOEXCEPT;

/// Wide to the ANSI code page.
KOVRA_API char* c__wchar_char(const wchar_t* text) KOVRA_NOEXCEPT;


// ==== Shape-key and mesh accessors: kovra/host.h ====

/// The element at position `index` of a host list.
KOVRA_API void* kbΔBLI_findlink(kovra_ListBase* list, int32_t index) KOVRA_NOEXCEPT;

/// The key block `keyIndex` of a mesh or curve object.
KOVRA_API kovra_KeyBlock* kbΔ返回指定KeyBlockLIB(kovra_Object* object, int32_t keyIndex) KOVRA_NOEXCEPT;

/// The Key.block list head of a mesh or curve object's shape keys, or null when it has none.
KOVRA_API kovra_ListBase* lbΔ返回KB的ListBaseLIB(kovra_Object* object) KOVRA_NOEXCEPT;

/// Mesh.totvert of a mesh object.
KOVRA_API int32_t iΔ返回网点数LIB(kovra_Object* object) KOVRA_NOEXCEPT;

/// The element index of the newest selection-history entry when it is of `kind` (0 vertex, 1 edge,
/// 2 face); -1 for an empty history or another kind.
KOVRA_API int32_t iΔΔBKE_mesh_mselect_active_get(kovra_Mesh* mesh, int32_t kind) KOVRA_NOEXCEPT;

/// Polygon index: always 0.
KOVRA_API int32_t iΔΔrna_MeshPolygon_index_get(void) KOVRA_NOEXCEPT;

/// The vertex indices of the mesh's first polygon into `out` (room for its corner count), each
/// printed as "面点ξ为=  %d \n".
KOVRA_API void ΔΔrna_MeshPoly_vertices_get(kovra_Object* object, int32_t* out) KOVRA_NOEXCEPT;

/// One coordinate (`axis` 0..2) of vertex `vertex` in key block `keyIndex`.
KOVRA_API float fΔΔ根据ξ返回SK位置(int32_t vertex, int32_t axis, kovra_Object* object,
                             int32_t keyIndex) KOVRA_NOEXCEPT;

/// All vertex positions of key block `keyIndex` (the mesh's own positions when there is no block,
/// and for vertices past the block's totelem) into Mesh.totvert separate destinations: out[i]
/// points at 3 floats for vertex i.
KOVRA_API void ΔΔ根据点ξ返回网点coL(kovra_Object* object, int32_t keyIndex, float** out) KOVRA_NOEXCEPT;

/// All vertex positions of key block `keyIndex` (the mesh's own without a block, and for vertices
/// past the block's totelem) into one flat array of 3 x Mesh.totvert floats.
KOVRA_API void Δ根据SKξ返回网点coLIB(kovra_Object* object, int32_t keyIndex, float* out) KOVRA_NOEXCEPT;

/// Prints each of the 3 x totelem floats of key block `keyIndex` as "C__kb->data=%f\n"; nothing
/// without a block.
KOVRA_API void ΔΔ打印SKco(kovra_Object* object, int32_t keyIndex) KOVRA_NOEXCEPT;


// ==== Custom-property lookup: kovra/properties.h ====

/// The member of `group` named `name` (UTF-8).
KOVRA_API kovra_IDProperty* idpΔΔ找字(kovra_IDProperty* group, const char* name) KOVRA_NOEXCEPT;

/// The member of `group` named `name`, given as wide text and compared in UTF-8.
KOVRA_API kovra_IDProperty* idpΔΔ找字wc(kovra_IDProperty* group, const wchar_t* name) KOVRA_NOEXCEPT;

/// As idpΔΔ找字wc, printing " 拥有的属性 = %s   %s  \n" for every member it passes (the matching one
/// included) with the member's name in the OEM code page and as stored; when none matches it then
/// prints "  lb->first=  %d \n" with the low 32 bits of the first member's address as a signed int
/// (0 for an empty group).
KOVRA_API kovra_IDProperty* idpΔΔ找字wcDB(kovra_IDProperty* group, const wchar_t* name) KOVRA_NOEXCEPT;

/// Prints "有属性=  %s\n" for every member, then 58 hyphens, a blank and a line end.
KOVRA_API int32_t idpΔΔ找所有字(kovra_IDProperty* group) KOVRA_NOEXCEPT;

/// Prints "c＝%s\n" for every member, then "i计＝%d\n" with their number.
KOVRA_API int32_t ΔΔidp打字(kovra_IDProperty* group) KOVRA_NOEXCEPT;


// ==== Object hierarchy: kovra/hierarchy.h ====

/// Builds the registry from the context's active scene.
KOVRA_API void ΔΔ场景建立父子LIB(kovra_bContext* context) KOVRA_NOEXCEPT;

/// Adds a record for `child` to the list of its Object.parent.
KOVRA_API void ΔΔ场景添加单个o子到父GGLIB(kovra_Scene* scene, kovra_Object* child) KOVRA_NOEXCEPT;

/// Empties the registry.
KOVRA_API void ΔΔ清空父子层级GGLIB(void) KOVRA_NOEXCEPT;

/// Removes `object`'s entry as a parent, with all its records.
KOVRA_API void ΔΔ删除这个物从父子层级GG(kovra_Object* object) KOVRA_NOEXCEPT;

/// Refills the nested copies of every record from the registry's lists, recursively.
KOVRA_API void ΔΔ再建父子嵌套关系(void) KOVRA_NOEXCEPT;

/// No effect: changes no record and prints nothing, whatever its arguments (all may be null).
KOVRA_API void outline_delete_hierarchy(kovra_bContext* context, kovra_Scene* scene,
                                        kovra_Base* base) KOVRA_NOEXCEPT;


// ==== Mesh analysis: kovra/mesh.h ====

/// Unit normal of one mesh face into out[0..2].
KOVRA_API void Δ求面法线LIB(kovra_Mesh* mesh, kovra_MVert* verts, kovra_MPoly* poly, float* out) KOVRA_NOEXCEPT;

/// Rebuilds the process-wide triangle corner list by fan triangulation of every face of the
/// object's mesh: a face of corners w0 ..
KOVRA_API int32_t iΔ收集三角面点ξLIB(kovra_Object* object) KOVRA_NOEXCEPT;

/// Centre and normal of every face (triangles = false) or of every triangle of the triangle corner
/// list (triangles = true) of a mesh object.
KOVRA_API void ΔΔΔ收集面位法(kovra_Object* object, bool triangles, bool world, int32_t keyIndex, float* centres,
                        float* normals) KOVRA_NOEXCEPT;

/// The face of each line point: the face whose centre (as vΔ求面位LIB) is nearest, by sqrt((dy*dy +
/// dx*dx) + dz*dz), among those whose centre differs from the point by at most `tolerance` in each
/// of x, y and z; a distance tie goes to the lower face index, and a face at distance 1 000 000 or
/// more is never taken.
KOVRA_API bool GetShortestFacesF(kovra_Object* object, void* unused1, void* unused2, float* points,
                                 int32_t count, float tolerance, int32_t* faces) KOVRA_NOEXCEPT;


// ==== Shape-key editing: kovra/shapekey.h ====

/// Whether the mesh's vertex count differs from the recorded count, the integer "iO".
KOVRA_API bool bΔΔ网格点是否改变(kovra_Object* object) KOVRA_NOEXCEPT;

/// Invalidates the recorded vertex count: "iO" := -1, so bΔΔ网格点是否改变 then reports a change for every
/// mesh.
KOVRA_API void ΔΔ删除记录点数(kovra_Object* object) KOVRA_NOEXCEPT;

/// Records the mesh's vertex count in the string "sO" as decimal text ("8" for eight vertices),
/// provided the object has "f_oA" / "fWeight" / "1".
KOVRA_API void ΔΔ物记录点数(kovra_Object* object) KOVRA_NOEXCEPT;

/// The other recorded object: the 32-bit integer "oA" sign-extended to a pointer (an "oA" of -1
/// gives the all-ones pointer, not null).
KOVRA_API kovra_Object* oΔΔ返回记录另一物体指针(kovra_Object* object) KOVRA_NOEXCEPT;

/// Writes one position into key block `keyIndex`: floats 3·vertex to 3·vertex + 2.
KOVRA_API void ΔΔ把记录的位置应用到SK(kovra_Object* object, int32_t vertex, const float* position,
                             int32_t keyIndex) KOVRA_NOEXCEPT;

/// Copies the active preset's recorded positions into key block `keyIndex`.
KOVRA_API void ΔΔ把记录的位置应用到SK2(kovra_Object* object, int32_t keyIndex) KOVRA_NOEXCEPT;

/// Prints the array "f_oA" / "test".
KOVRA_API void ΔΔ打印数组属性记录(kovra_Object* object) KOVRA_NOEXCEPT;

/// For every vertex of the mesh prints "此点i旗%d %f\n" with its flag byte as it was and the x of its
/// position, then sets the flag byte to 1 (selected, every other bit cleared, hidden ones shown);
/// after the last one "－－－－－－－－－－－－－－－\n".
KOVRA_API void ΔΔ打印另物名(kovra_Object* object) KOVRA_NOEXCEPT;

/// The object brush: limits how far the vertices of key block `keyIndex` of `target` move from
/// their reference positions near the brush object.
KOVRA_API void ΔΔ物体笔刷应用到SK(kovra_Object* brush, int32_t keyIndex, float radius,
                           kovra_Object* target) KOVRA_NOEXCEPT;

/// Distance weights of a node's group of objects.
KOVRA_API void ΔΔ计算V距离权重(kovra_bContext* context, kovra_bNode* node) KOVRA_NOEXCEPT;


// ==== Node chains: kovra/chain.h ====

/// Times the chain that `node` belongs to, and every node downstream of its start.
KOVRA_API void ΔΔUPDATE本链节点时刻(kovra_bNodeTree* tree, kovra_bNode* node) KOVRA_NOEXCEPT;

/// Walks the chain that `node` belongs to and collects its keys into the chain tables.
KOVRA_API void ΔΔ计算链节点数与路径点数(kovra_bNodeTree* tree, kovra_bNode* node, int32_t objectCount,
                             int32_t* out) KOVRA_NOEXCEPT;

/// Eases a location, rotation or scale between a segment's two keys and writes it into the object
/// (through Δ赋值PSR).
KOVRA_API void ΔΔPSR插值(void* unused, int32_t objectIndex, int32_t nodeIndex, kovra_bNode* cacheNode,
                       kovra_Object* object, int32_t frame, int32_t n, int32_t segmentStart,
                       uint8_t componentFlag, uint8_t hold, uint8_t cache, const float* start,
                       const float* end, int32_t k, intptr_t unused2, const char* mode,
                       float* result) KOVRA_NOEXCEPT;

/// Writes a value into the part of the object that `mode` selects, then recomputes the world
/// matrices of the object's registered descendants.
KOVRA_API void Δ赋值PSR(kovra_Object* object, kovra_bNode* cacheNode, int32_t objectIndex, int32_t nodeIndex,
                      int32_t h, int32_t componentCount, float* value, const char* mode,
                      uint8_t cache) KOVRA_NOEXCEPT;

/// Eases location and rotation together and writes them into the object and three vector sockets.
KOVRA_API void ΔΔPSR插值3(kovra_Object* object, int32_t frame, int32_t n, int32_t segmentStart,
                        uint8_t componentFlag, const float* locationStart, const float* locationEnd,
                        const float* rotationStart, const float* rotationEnd, intptr_t unused,
                        intptr_t unused2, int32_t k, kovra_bNodeSocket* locationSocket,
                        kovra_bNodeSocket* rotationSocket,
                        kovra_bNodeSocket* rotationSocket2) KOVRA_NOEXCEPT;

/// Computes the curve of one object of the last chain counted (ΔΔ计算链节点数与路径点数) and stores it in the
/// curve tables, the caller's arrays and the cache node.
KOVRA_API void ΔΔ计算本链节点曲线loc(kovra_bNode* node, kovra_Object* object, int32_t objectIndex,
                             int32_t pointCount, float* keyLocations, float* curveLocations,
                             float* keyRotations, float* curveRotations) KOVRA_NOEXCEPT;

/// The 2D point at t between m1 = (a + b) * 0.5 and m2 = (c + d) * 0.5: exactly m1 for t == 0,
/// exactly m2 for t == 1, otherwise (m2 - m1) * t + m1 per component.
KOVRA_API void ΔΔ计算前后节点位置(const float* a, const float* b, const float* c, const float* d, float t,
                          float* out) KOVRA_NOEXCEPT;

/// Flashes the playing node in the host's custom node colour, or switches that colour off.
KOVRA_API void ΔΔ节点渐变色(kovra_bScreen* screen, kovra_bNode* node, float frame, float span, uint8_t mode,
                       char* toggle) KOVRA_NOEXCEPT;


// ==== Diagnostics: kovra/diagnostics.h ====

/// Prints an f3: "----f3--<title>＝----------------------\n", then "%f  " per float, then "\n".
KOVRA_API void ΔΔ打印f3LIB(const char* title, const float* values) KOVRA_NOEXCEPT;

/// Prints a d3: "----d3--<title>＝----------------------\n", then "%f  " per double, then "\n".
KOVRA_API void ΔΔ打印d3LIB(const char* title, const double* values) KOVRA_NOEXCEPT;

/// Prints an f33: "----f33--<title>＝----------------------\n", then per row " %f  ," for each of
/// its floats and "\n".
KOVRA_API void ΔΔ打印f33LIB(const char* title, const float* matrix) KOVRA_NOEXCEPT;

/// Prints an f33: "----Matrix3X3 <title>＝------------------------\n", then "%f   %f   %f  \n" per
/// row.
KOVRA_API void ΔΔ打印Matrix3X3LIB(const char* title, const float* matrix) KOVRA_NOEXCEPT;

/// Prints an f44: "----f44 <title>＝------------------------\n", then per row " %f  ," for each of
/// its floats and "\n".
KOVRA_API void ΔΔ打印f44LIB(const char* title, const float* matrix) KOVRA_NOEXCEPT;

/// Prints an object's matrices, each as four rows of four "  %f  " and "\n", under the headers
/// "<ID.name> o->obmat＝ \n" (Object.obmat), "<ID.name> o->imat \n" (Object.imat) and "<ID.name>
/// f44反 \n" (the 4x4 inverse of Object.obmat computed into a zero-filled matrix; for a singular
/// obmat, whatever the elimination left there), then a line of thirteen full-width hyphens "－".
KOVRA_API void ΔΔ打印物f44(kovra_Object* object) KOVRA_NOEXCEPT;

/// Prints a first look at a mesh object's element arrays (Mesh := Object.data): "mesh->totvert＝%d
/// totselect=%d\n", then "Lmv->%f  %f  %f\n" with vertex 0's position, "Lme->%d  %d\n" with edge
/// 1's v1 and v2, and "Lmp->%d  %d  %d\n" with polygon 0's loopstart, totloop and mat_nr.
KOVRA_API void ΔΔ打印多边形(kovra_Object* object) KOVRA_NOEXCEPT;

/// Opens `path` (a folder, file or URL) with the desktop's default handler, after printing "
/// c文件夹路径= <path> \n".
KOVRA_API intptr_t OPEN_FLODER(const char* path) KOVRA_NOEXCEPT;

KOVRA_END_DECL

#endif
