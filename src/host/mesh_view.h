// Bounded views of a mesh's arrays: vertex and key-block positions, and the corners of a face.
//
// Every reader of vertex positions, key-block positions or face corners goes through these
// views. A view takes its bound from the record's own count (Mesh.totvert, KeyBlock.totelem,
// Mesh.totloop); a null array or a negative count makes it empty. A damaged file or another
// add-on can leave any of those fields wrong, so a read outside the bound answers "absent"
// and the caller takes its neutral path instead of reading past an array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "kovra/records.h"

namespace kovra::host {

// ---- Positions ----------------------------------------------------------------------------

// `count` rows of three floats at a fixed byte stride: MVert.co (stride 20) or a mesh key
// block's KeyBlock.data (stride 12). F is `const float` for reading, `float` for writing.
template <class F>
class Positions {
  using Byte = std::conditional_t<std::is_const_v<F>, const unsigned char, unsigned char>;

 public:
  Positions() = default;
  Positions(F* first, std::ptrdiff_t stride, int64_t count)
      : base_(reinterpret_cast<Byte*>(first)), stride_(stride), count_(first != nullptr && count > 0 ? count : 0) {}

  int64_t size() const { return count_; }
  std::ptrdiff_t stride() const { return stride_; }
  bool contains(int64_t i) const { return static_cast<uint64_t>(i) < static_cast<uint64_t>(count_); }

  // Row i, or null when i is outside the view.
  F* at(int64_t i) const { return contains(i) ? row(i) : nullptr; }
  // Row i of a range the caller has checked with `contains`.
  F* row(int64_t i) const { return reinterpret_cast<F*>(base_ + i * stride_); }

  // The first min(n, size()) rows.
  Positions prefix(int64_t n) const {
    Positions p = *this;
    p.count_ = n < count_ ? (n > 0 ? n : 0) : count_;
    return p;
  }

  // A read-only view of writable rows.
  template <class G, std::enable_if_t<std::is_const_v<F> && std::is_same_v<G, float>, int> = 0>
  Positions(const Positions<G>& rows) : Positions(rows.size() > 0 ? rows.row(0) : nullptr, rows.stride(), rows.size()) {}

 private:
  Byte* base_ = nullptr;
  std::ptrdiff_t stride_ = 0;
  int64_t count_ = 0;
};

using PositionView = Positions<const float>;

// Mesh.mvert, Mesh.totvert rows; empty for a null mesh or vertex array.
inline Positions<float> vertexPositions(Mesh* mesh) {
  if (mesh == nullptr) return {};
  return {mesh->mvert != nullptr ? mesh->mvert->co : nullptr, sizeof(MVert), mesh->totvert};
}
inline PositionView vertexPositions(const Mesh* mesh) { return vertexPositions(const_cast<Mesh*>(mesh)); }

// A caller's vertex array of `count` vertices.
inline PositionView vertexPositions(const MVert* verts, int64_t count) {
  return {verts != nullptr ? verts->co : nullptr, sizeof(MVert), count};
}

// A mesh key block's KeyBlock.data, KeyBlock.totelem rows of 3 floats; empty for a null
// block or data.
inline Positions<float> keyPositions(KeyBlock* block) {
  if (block == nullptr) return {};
  return {block->data, 3 * sizeof(float), block->totelem};
}
inline PositionView keyPositions(const KeyBlock* block) { return keyPositions(const_cast<KeyBlock*>(block)); }

// ---- Face corners -------------------------------------------------------------------------

// The corners of one face: loops[0 .. count - 1]; count 0 for a face that cannot be read.
struct FaceCorners {
  const MLoop* loops = nullptr;
  int32_t count = 0;
};

// A loop array of `count` loops. A face's corners are read only when its whole range
// lies inside: loopstart >= 0, totloop >= 0 and loopstart + totloop <= count (in 64 bits,
// so no sum overflows).
class LoopView {
 public:
  LoopView() = default;
  LoopView(const MLoop* loops, int64_t count) : loops_(loops), count_(loops != nullptr && count > 0 ? count : 0) {}

  int64_t size() const { return count_; }

  bool holds(const MPoly& poly) const {
    return poly.loopstart >= 0 && poly.totloop >= 0 &&
           static_cast<int64_t>(poly.loopstart) + poly.totloop <= count_;
  }

  FaceCorners corners(const MPoly& poly) const {
    if (!holds(poly)) return {};
    return {loops_ + poly.loopstart, poly.totloop};
  }

 private:
  const MLoop* loops_ = nullptr;
  int64_t count_ = 0;
};

// Mesh.mloop, Mesh.totloop loops; empty for a null mesh or loop array.
inline LoopView loopsOf(const Mesh* mesh) {
  return mesh != nullptr ? LoopView(mesh->mloop, mesh->totloop) : LoopView();
}

// A caller's loop array: bounded by the mesh's loop count when the mesh is given, and
// only checked for negative ranges without one.
inline LoopView loopsOf(const Mesh* mesh, const MLoop* loops) {
  return LoopView(loops, mesh != nullptr ? mesh->totloop : std::numeric_limits<int64_t>::max());
}

// Mesh.mpoly with Mesh.totpoly entries (0 for a null mesh or polygon array) and the mesh's
// loops.
struct FaceView {
  const MPoly* polys = nullptr;
  int32_t count = 0;
  LoopView loops;

  FaceCorners corners(int32_t f) const { return loops.corners(polys[f]); }
};

inline FaceView facesOf(const Mesh* mesh) {
  if (mesh == nullptr || mesh->mpoly == nullptr || mesh->totpoly <= 0) return {nullptr, 0, loopsOf(mesh)};
  return {mesh->mpoly, mesh->totpoly, loopsOf(mesh)};
}

}  // namespace kovra::host
