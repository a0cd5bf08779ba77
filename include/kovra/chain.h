// Node-chain animation: timing and walking chains of the add-on's nodes in a node tree,
// easing, the chain curve, shape-key morphing and the highlight of the playing node.
//
// A chain is a start node ("KOVRA_NodeStart") followed by key nodes ("KOVRA_NodePSR",
// "KOVRA_NodeLocation", "KOVRA_NodeRotate"), each key node's "INPUT" socket linked from
// the node before it. Frames are 32-bit whole frames; a chain's clock starts at 1. Frame
// times live in integer custom properties of the nodes and sockets, created on demand
// (each creation printed, the node relabelled with its name, a line logged). Messages go
// to standard output in GBK; node labels are printed as their stored UTF-8 bytes.
//
// Node graphs may hold cycles and chains that never reach a start node: every export ends
// on any graph, and the passes do not recurse on the machine stack (100 000-node chains
// are timed and walked). Records as a damaged file may leave them are survived: a looping
// list ends where it loops; a link without its source or target node is no link; one
// without its source socket leaves from no "NO_STOP", one without its target socket enters
// no "INPUT"; a socket whose link has no source node is unlinked. Names and identifiers
// are compared and printed within their 64-byte fields. A frame property holds an int; one
// stored as a float or double holding exactly a whole 32-bit int reads as that int, any
// other (a fraction, a string, a group) reads as 0, and none but an int property is ever
// written ("ip实际帧" excepted: the timing pass writes it in its own type, below). Out of
// memory, an export gives its neutral answer (below) and never throws.
#pragma once

#include <cstdint>
#include <string>

#include "kovra/api.h"
#include "kovra/records.h"
#include "kovra/values.h"

KOVRA_BEGIN_DECL

// ---- Chain timing and walk --------------------------------------------------------------

/// Times the chain that `node` belongs to, and every node downstream of its start.
/// Inputs: tree (its links; null: a tree without links), node (any node of the chain;
/// null: no chain).
/// The start node is found upstream along the links into each node's first "INPUT"
/// socket. Its start frame comes from what feeds its "start_frame" socket (that node's
/// "ip实际帧", less its "ip停止时间" when fed from "NO_STOP"; kept as it is when fed by a
/// "KOVRA_NodeOutPutGroup"; its "ip节点时间" when unlinked). From there every link of the
/// tree is followed, into any socket, depth first in link-list order: each node reached
/// gets its "INPUT" socket's "ip接口开始时刻" (the later of the frame it is reached at and
/// what feeds its "start_frame" socket) and its "ip实际帧" (start + "ip节点时间" +
/// "ip停止时间"; a start node's start is its frame). A node reached along several paths
/// is timed once per path and the last timing stays. A link back to a node whose timing
/// is in progress (a cycle) is not followed, and one pass follows at most
/// max((links in the tree)², 2^20) links, which bounds graphs whose paths multiply.
/// The frames are those of following every path in that order up to that budget, but a
/// repeat that cannot change anything is counted rather than done: when a node is reached
/// again with the frames of its last timing, that timing of everything below it changed
/// no value and created no property, and nothing has changed since, the links below it
/// count against the budget without being followed again. So a chain whose every node
/// also feeds the next one's "start_frame" (2^n paths) takes time linear in n, and in
/// general the work grows with the timings that change something. The budget still
/// binds, and the frames depend on where it runs out, where repeats keep changing frames:
/// paths that reach a node at different frames, one after the other, more than the budget
/// times (for example merges whose two paths differ in node time, twenty in a row), and
/// any graph with a cycle below the start node (there every path is followed, up to the
/// budget).
/// Every property the pass reads or writes is found or created (created with 0, traced,
/// the node relabelled, a line logged), "ip停止时间" of a node reached excepted: it is
/// only looked up (0 when absent). An "ip实际帧" stored as a float or double gets the
/// frame the pass computed in that type when the type holds it exactly (a float holds
/// every frame of magnitude up to 2^24) and keeps its value otherwise, as does one of any
/// other type; either way the pass goes on from the frame it computed, not the stored
/// value.
/// No start node upstream (a node without a linked "INPUT" socket, or a cycle): prints
/// " 找不到开始节点    \n" and changes nothing. Out of memory for the pass: nothing is
/// written.
KOVRA_API void ΔΔUPDATE本链节点时刻(kovra::bNodeTree* tree, kovra::bNode* node) KOVRA_NOEXCEPT;

/// Walks the chain that `node` belongs to and collects its keys into the chain tables.
/// Inputs: tree (null: a tree without links), node (any node of the chain; null: no chain),
/// objectCount (object indices 0 .. objectCount - 1; 0 or less: none), out (not null,
/// 2 ints).
/// Outputs: out[0] := the number of keys of object index 0 (the start node's and the
/// walked key nodes'; 0 without objects); out[1] += the sum of the walked key nodes'
/// "ip节点时间" (the path point count; unchanged when no key node is walked).
/// The walk follows links into "INPUT" sockets from the start node, depth first in
/// link-list order; it stops on a branch at a node that is not a key node (that node's
/// "ip从开始第几个节点" := the index of the last key node before it, -1 for none). Each key
/// node gets the next index from 0 and adds, for every object index whose element of its
/// "cp物序此节点关键帧记录" collection holds both "fvp3loc" and "fvp3euler" (3 floats each),
/// one key. A key node is walked once: a later link into it (a cycle) is not followed.
/// Elements past the collection's length count as missing.
/// No start node upstream: returns at once, the tables and out untouched. Out of memory
/// (an object count or a tree too large for the tables): the tables are left empty and
/// out untouched.
KOVRA_API void ΔΔ计算链节点数与路径点数(kovra::bNodeTree* tree, kovra::bNode* node, int32_t objectCount,
                                      int32_t* out) KOVRA_NOEXCEPT;

// ---- Keyframe interpolation -------------------------------------------------------------

/// Eases a location, rotation or scale between a segment's two keys and writes it into the
/// object (through Δ赋值PSR).
/// Inputs: unused, unused2 (not read; any value); objectIndex, nodeIndex (the key node's
/// "ip从开始第几个节点"), cacheNode: read in cache mode only (then not null); object (not
/// null unless the call returns before writing); frame, n (the segment length in frames),
/// segmentStart; componentFlag (1: four components, any other value: three); hold and cache
/// (zero: off, any other value: on); start, end (3 or 4 floats); k (the ease exponent); mode
/// (not null, see Δ赋值PSR).
/// Outputs: result, 3 or 4 floats (may be start or end).
/// Hold: result := start, nothing else. Otherwise h := frame - segmentStart and
/// D := end - start in single precision; when D's first three components are all exactly 0,
/// result := start and the object is untouched. Else value := start + offset, offset being
/// D itself when h == n and otherwise the ease kernel at h (below); Δ赋值PSR(object,
/// cacheNode, objectIndex, nodeIndex, h, count, value, mode, cache) writes it (in cache
/// mode a location or rotation is replaced there by the cached point), and result := value.
/// Ease kernel, per component in single precision, half = D * 0.5f, step = D / (float)n,
/// m = n / 2 (truncating): for h < m, pow((float)h * step / half, k) * half; otherwise
/// D - pow((float)t * step / half, k) * half with t = (m + (n & 1)) - h + m (n - h for
/// n >= 0); a pow term is 0 when half is exactly 0.
/// pow is an integer power by squaring on |k|, inverted for k < 0; k = 0 gives 1 (every
/// frame halfway). A segment of no length (n <= 0) has arrived at every frame: the offset
/// is D, whatever h and k, so nothing non-finite is written.
KOVRA_API void ΔΔPSR插值(void* unused, int32_t objectIndex, int32_t nodeIndex, kovra::bNode* cacheNode,
                       kovra::Object* object, int32_t frame, int32_t n, int32_t segmentStart, uint8_t componentFlag,
                       uint8_t hold, uint8_t cache, const float* start, const float* end, int32_t k,
                       intptr_t unused2, const char* mode, float* result) KOVRA_NOEXCEPT;

/// Writes a value into the part of the object that `mode` selects, then recomputes the
/// world matrices of the object's registered descendants.
/// Inputs: object (not null); cacheNode (read in cache mode only, then not null);
/// objectIndex, nodeIndex, h (the frame offset into the segment); componentCount (not
/// read); value (3 floats; in cache mode replaced by the cached point for "P"/"PS"/"PR"
/// and "R"); mode (not null); cache (zero: off).
/// Modes (exact strings): "P", "PS", "PR": Object.loc := value and obmat's row 3 := value
/// (with a parent: value as a point through Object.parentinv, then the parent's obmat).
/// "S", "SR": Object.size := value; obmat's rows 0 to 2 are normalised (guarded; column 3
/// divided by the same length unless it is 0), then row i's first three components are
/// multiplied by s[i] unless it is exactly 1, s being value (with a parent: value as a
/// point through parentinv and the parent's obmat). "R": Object.rot := value; obmat's 3x3
/// block := R(value) and [3][3] := 1 (with a parent: R(value) * the 3x3 block of
/// parentinv * parent's obmat, nothing else written), then the rows scaled by Object.size
/// as for "S". Any other string writes nothing. R(e) is the euler matrix (sines and cosines
/// in single precision, products in double): rows (cy cz, cy sz, -sy),
/// (sy sx cz - cx sz, sy sx sz + cx cz, cy sx), (sy cx cz + sx sz, sy cx sz - sx cz, cy cx).
/// Descendants (also after an unrecognised mode): every registered child record whose
/// object's Object.parent is this object gets obmat := L(its loc, rot, size) * (its
/// parentinv * this obmat), L having the 3x3 block diag(size) * R(rot) and row 3 (loc, 1);
/// then its own records, depth first in registry order (without recursion on the machine
/// stack; out of memory for a deeper level leaves the levels below it as they were).
/// Cache mode (curve cache of cacheNode): base := "cp节点序时刻ξ"[nodeIndex]."idx"; the
/// cached point is "C物序cp曲线缓存"[objectIndex]."cpPSR"[base + h - 1] with "fvp3loc" /
/// "fvp3euler". Ends without writing anything (no descendants either) when: the node has
/// no "cp节点序时刻ξ" (prints "  idp==NULL 0  \n" first when it has no property group);
/// nodeIndex is -1 (prints "ip从开始第几个节点==-1 "); the collection has no element
/// nodeIndex or it has no "idx" holding a whole frame (an int, or a float or double holding
/// exactly a whole 32-bit int); for a location or rotation, "cpPSR" has no element
/// base + h - 1 (prints "没有  fvp3缓存loc 属性  %d   i=%d    \n", or "euler" for "R", with h
/// and base). A missing "C物序cp曲线缓存", element objectIndex or "cpPSR", or a point without
/// three floats of its member, leaves value as passed and writes it.
KOVRA_API void Δ赋值PSR(kovra::Object* object, kovra::bNode* cacheNode, int32_t objectIndex, int32_t nodeIndex,
                      int32_t h, int32_t componentCount, float* value, const char* mode,
                      uint8_t cache) KOVRA_NOEXCEPT;

/// Eases location and rotation together and writes them into the object and three vector
/// sockets.
/// Inputs: object (not null); frame, n, segmentStart; componentFlag (not read: three
/// components always); locationStart, locationEnd, rotationStart, rotationEnd (3 floats
/// each); unused, unused2 (not read); k.
/// location := locationStart + ease(locationEnd - locationStart) and the same for rotation,
/// with the ease kernel of ΔΔPSR插值 at h = frame - segmentStart (no special case for
/// h == n; n <= 0 gives the end values). Object.loc := location, Object.rot := rotation,
/// obmat's row 3 := location (the parent is not taken into account), its 3x3 block
/// := R(rotation) and [3][3] := 1, then row i scaled by Object.size[i] unless it is exactly
/// 1. Descendants are not updated.
/// Outputs: the three floats of locationSocket's vector value := location, those of
/// rotationSocket and rotationSocket2 := rotation. A null socket, or one without a value
/// record, is skipped.
KOVRA_API void ΔΔPSR插值3(kovra::Object* object, int32_t frame, int32_t n, int32_t segmentStart,
                        uint8_t componentFlag, const float* locationStart, const float* locationEnd,
                        const float* rotationStart, const float* rotationEnd, intptr_t unused, intptr_t unused2,
                        int32_t k, kovra::bNodeSocket* locationSocket, kovra::bNodeSocket* rotationSocket,
                        kovra::bNodeSocket* rotationSocket2) KOVRA_NOEXCEPT;

// ---- Shape-key interpolation ------------------------------------------------------------

/// Morphs a mesh or curve object's first shape key after the basis (its second key block)
/// between two recorded point sets, with the ease kernel of ΔΔPSR插值.
/// Inputs: pointCount (points 0 .. pointCount - 1; 0 or less: none); frame, n (the segment
/// length in frames), segmentStart; k (the ease exponent); hold (non-zero: return at once,
/// nothing read or written); startName, endName (wide names of the two collections, as the
/// companion module holds them); object (not null unless hold is set).
/// Point sets: the collections startName and endName of the object's "SHAPEKEY"."MESH"
/// group (a mesh object) or "SHAPEKEY"."CURVE" group (a curve object); element j is an
/// array of three doubles (ints and floats are read as their values), point j's position.
/// With h = frame - segmentStart, for every point j held by both sets and by the key block
/// (its totelem): D := B - A per component in double precision, rounded to float, A and B
/// being the start and end positions; offset := the ease kernel of D at h (three components;
/// D itself for n <= 0); the first three floats of point j of the second key block's data
/// := offset + A in double precision, rounded to float. Points are 3 floats apart for a
/// mesh and 4 for a curve (the fourth float is never written); the basis is never written.
/// At h = 0 a point sits at A, at h = n (k >= 1) at B; equal A and B stay put.
/// Ends without a change when: the object has no custom properties (prints
/// "  idp==NULL 0  \n"); "SHAPEKEY", its "MESH" / "CURVE" group or either collection is
/// missing or not of its kind; the object is neither a mesh nor a curve; there is no second
/// key block or it has no data. A point whose element holds fewer than three numbers in
/// either set is left as it was.
KOVRA_API void ΔΔShapeKey插值(int32_t pointCount, int32_t frame, int32_t n, int32_t segmentStart, int32_t k,
                             uint8_t hold, const std::wstring& startName, const std::wstring& endName,
                             kovra::Object* object) KOVRA_NOEXCEPT;

// ---- Chain curve ------------------------------------------------------------------------

/// Fits a uniform cubic B-spline through points and samples it segment by segment.
/// Inputs: pointCount N (the first N elements of *points are fitted; a list holding fewer
/// counts as holding only those), sampleLimit S (at most S samples are written),
/// points (x, y, z of each element read), segmentSamples (element s: the number of samples
/// of the segment from point s to point s + 1; a segment without an element, or with 0 or
/// less, gets none).
/// Outputs: out[0 .. k - 1] := the k samples, x, y, z only, written by position (never
/// appended, never past out's end). The segment from point s gets its samples at
/// t = j / n (j = 0 .. n - 1) and starts exactly at point s (up to rounding); the last point
/// itself is not sampled. Keys whose y exceeds 100000 print "大于y=  %f    \n" and are
/// fitted.
/// N + 1 > S prints "!!! i网点数 > i最大点数sum   %d   %d   \n" (N + 1, S); otherwise
/// N + 1 < 3 prints " !!!i网点数 < 3   %d  \n" (N + 1); neither writes anything. A null list
/// counts as empty. The system is solved without pivot guard: non-finite points give
/// non-finite samples (the sign of a NaN follows the operand order the compiler picked
/// for each sum). The samples are those of Gauss-Jordan elimination on the whole
/// (N + 3)-square system, bit for bit, but finite points are solved on the coefficients
/// that can be non-zero, in time and memory about linear in N (10 000 keys: a few ms, about
/// 1 MB); points with a non-finite coordinate are solved on the whole system.
KOVRA_API void ΔΔB3Line(int32_t pointCount, int32_t sampleLimit, kovra::Vv* points, kovra::Vi* segmentSamples,
                       kovra::Vv* out) KOVRA_NOEXCEPT;

/// Computes the curve of one object of the last chain counted (ΔΔ计算链节点数与路径点数) and
/// stores it in the curve tables, the caller's arrays and the cache node.
/// Inputs: node (the cache node, not null; its "cp节点序时刻ξ" and "C物序cp曲线缓存"
/// collections are the caller's to create with enough elements), object (not null; its
/// parent, when set, turns what goes to the caller into world space), objectIndex,
/// pointCount (the path point count, at least the sum of the walked node times; 0 or less:
/// 0).
/// With K keys for the object (its entries of the location and euler key tables) and the
/// sample limit S = (largest node time) x (K - 1), location and euler keys are each fitted
/// as ΔΔB3Line does, sampled into a list of pointCount entries (entries no sample reaches
/// keep their last values, zero when new) and the last key is appended, so each curve
/// holds pointCount + 1 points. "----V 最后一个 LOC=＝ ..." prints the last location key.
/// Outputs (3 floats per point):
///   keyLocations, keyRotations: K points, the keys (through the parent's world matrix as
///     points when there is a parent; rotations get the same transformation).
///   curveLocations, curveRotations: pointCount + 1 points, written only when the cache
///     node has the object's element of "C物序cp曲线缓存" with a "cpPSR" collection.
/// Cache: element j of "cp节点序时刻ξ" gets "idx" := the j-th walked key node's start clock
/// (" idp2=  %d \n" with the member's address, "  Liξ开始时刻 L= %d   \n"; a missing
/// element prints "没有这个 idx   %d   \n"); element j of the object's "cpPSR" gets
/// "fvp3loc" and "fvp3euler" := curve point j as kept (untransformed); a missing element
/// prints "没有  fvp3loc 属性  idp3= %d   idp4=%d   i曲线点序=%d    \n". Missing members are
/// created (traced, the node relabelled, a line logged); an existing member of another
/// type, or a float array shorter than 3, is left alone. A node without properties prints
/// "  idp==NULL %d  \n" for each of the two collections; a missing object element prints
/// it once.
/// An object index without keys or outside the key tables: returns at once, nothing
/// changed. One key: S is 0, nothing is sampled, the key is appended.
KOVRA_API void ΔΔ计算本链节点曲线loc(kovra::bNode* node, kovra::Object* object, int32_t objectIndex,
                                   int32_t pointCount, float* keyLocations, float* curveLocations,
                                   float* keyRotations, float* curveRotations) KOVRA_NOEXCEPT;

/// The 2D point at t between m1 = (a + b) * 0.5 and m2 = (c + d) * 0.5: exactly m1 for
/// t == 0, exactly m2 for t == 1, otherwise (m2 - m1) * t + m1 per component.
/// Inputs: a, b, c, d (2 floats each, not null), t. Outputs: out (2 floats; may be one of
/// the inputs).
KOVRA_API void ΔΔ计算前后节点位置(const float* a, const float* b, const float* c, const float* d, float t,
                                float* out) KOVRA_NOEXCEPT;

// ---- Node highlight ---------------------------------------------------------------------

/// Flashes the playing node in the host's custom node colour, or switches that colour off.
///
/// mode 1 (switch off): when bit 0x8000 (custom colour) of bNode.flag is set, clears it and
/// asks the first node editor of `screen` to redraw (see below); otherwise does nothing.
///
/// Any other mode (switch on): from `span` (a length in frames) a divisor d is chosen:
///   span < 10:       d = (int)((double)(int)span * 0.5), at least 1;
///   10 <= span < 50: d = (int)((double)(int)span / 3.0), at least 1;
///   otherwise:       d = 40 for span > 300, 20 for span > 100, 10 for span > 50, else 5
///                    (span 50 or NaN).
/// The period is p = (int)(span / d), divided in single precision. Only when
/// (int)frame % p == 1 (remainder with the sign of the dividend) and the custom-colour bit
/// is still clear, the bit is set, bNode.color becomes (1, 1, 0) unless it already is
/// exactly that, and a toggle byte of 1 becomes 0. No redraw is requested.
/// Casts truncate toward zero. Degenerate input never highlights: a period of 0, and a
/// frame or a span/d that is NaN, infinite or truncates outside the 32-bit int range.
///
/// Redraw request: the areas of bScreen.areabase are visited in order; in each node editor
/// (ScrArea.spacetype 16) the first region of type 0 (main window) is looked for. The first
/// such region found ends the walk: unless it is being drawn (ARegion.do_draw bit 4) its
/// do_draw loses bit 2 and gains bit 1, and its drawrct becomes all zero. A node editor
/// without such a region gets ScrArea.do_refresh = 1 and the walk goes on.
///
/// Inputs: node (not null). toggle: a caller-owned byte, read and written only when the
/// node is switched on. screen: read only when mode 1 switches the colour off.
KOVRA_API void ΔΔ节点渐变色(kovra::bScreen* screen, kovra::bNode* node, float frame, float span, uint8_t mode,
                          char* toggle) KOVRA_NOEXCEPT;

KOVRA_END_DECL
