// The value vocabulary shared with the companion module.
//
// Plain arrays: f2, f3, f4 (2, 3, 4 floats; an f4 rotation is a quaternion w, x, y, z),
// d3 (3 doubles), i3 (3 ints), f33 (3x3 floats row by row, row i = axis i), f44 (4x4 floats
// row by row, row 3 = translation), fn (n floats with a separate count).
//
// Conventions: a vector multiplies a matrix from the left, r[j] = sum_k v[k] * m[k][j]
// (+ m[3][j] for a point and a 4x4); matrices multiply in storage order,
// out[i][j] = sum_k a[i][k] * b[k][j].
//
// The classes below cross the interface by value and by reference: their layouts are fixed.
#pragma once

#include <cstddef>
#include <vector>

namespace kovra {

// A point or direction. The first twelve bytes read as an f3; the three pointers always
// address this object's own components, also after copying.
class v {
 public:
  float x, y, z;
  unsigned char idle_[12];  // never read or written by the library
  float* px;
  float* py;
  float* pz;

  v() noexcept : x(0), y(0), z(0) { bind(); }
  explicit v(int s) noexcept : x(static_cast<float>(s)), y(x), z(x) { bind(); }
  explicit v(float s) noexcept : x(s), y(s), z(s) { bind(); }
  v(float x_, float y_, float z_) noexcept : x(x_), y(y_), z(z_) { bind(); }
  explicit v(const float* f3) noexcept : x(f3[0]), y(f3[1]), z(f3[2]) { bind(); }
  v(const v& other) noexcept : x(other.x), y(other.y), z(other.z) { bind(); }
  // Copies the components only: the pointers keep addressing this object.
  v& operator=(const v& other) noexcept {
    if (this != &other) {
      x = other.x;
      y = other.y;
      z = other.z;
    }
    return *this;
  }

  float* data() noexcept { return &x; }
  const float* data() const noexcept { return &x; }

  friend bool operator==(const v& a, const v& b) noexcept { return a.x == b.x && a.y == b.y && a.z == b.z; }
  friend bool operator!=(const v& a, const v& b) noexcept { return !(a == b); }

 private:
  void bind() noexcept {
    px = &x;
    py = &y;
    pz = &z;
  }
};

// A quaternion, scalar part first.
struct q {
  float w, x, y, z;

  constexpr q() noexcept : w(0), x(0), y(0), z(0) {}
  constexpr q(float w_, float x_, float y_, float z_) noexcept : w(w_), x(x_), y(y_), z(z_) {}
  static constexpr q fromWxyz(const float* f4) noexcept { return q(f4[0], f4[1], f4[2], f4[3]); }

  friend constexpr bool operator==(const q& a, const q& b) noexcept {
    return a.w == b.w && a.x == b.x && a.y == b.y && a.z == b.z;
  }
  friend constexpr bool operator!=(const q& a, const q& b) noexcept { return !(a == b); }
};

// A 3x3 matrix in f33 layout; all zero by default.
struct m3 {
  float e[3][3];

  constexpr m3() noexcept : e{} {}
  constexpr explicit m3(float s) noexcept : e{{s, 0, 0}, {0, s, 0}, {0, 0, s}} {}
  constexpr m3(float a, float b, float c, float d, float f, float g, float h, float i, float j) noexcept
      : e{{a, b, c}, {d, f, g}, {h, i, j}} {}

  friend constexpr bool operator==(const m3& a, const m3& b) noexcept {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        if (!(a.e[i][j] == b.e[i][j])) return false;
    return true;
  }
  friend constexpr bool operator!=(const m3& a, const m3& b) noexcept { return !(a == b); }
};

// A 4x4 matrix in f44 layout; the identity by default.
struct m {
  float e[4][4];

  constexpr m() noexcept : e{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}} {}
  constexpr m(float a0, float a1, float a2, float a3, float b0, float b1, float b2, float b3, float c0, float c1,
              float c2, float c3, float d0, float d1, float d2, float d3) noexcept
      : e{{a0, a1, a2, a3}, {b0, b1, b2, b3}, {c0, c1, c2, c3}, {d0, d1, d2, d3}} {}

  friend constexpr bool operator==(const m& a, const m& b) noexcept {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        if (!(a.e[i][j] == b.e[i][j])) return false;
    return true;
  }
  friend constexpr bool operator!=(const m& a, const m& b) noexcept { return !(a == b); }
};

using Vi = std::vector<int>;
using Vf = std::vector<float>;
using Vv = std::vector<v>;

static_assert(sizeof(v) == 48, "v is 48 bytes");
static_assert(offsetof(v, x) == 0 && offsetof(v, y) == 4 && offsetof(v, z) == 8, "v starts with an f3");
static_assert(offsetof(v, px) == 24 && offsetof(v, py) == 32 && offsetof(v, pz) == 40,
              "v's pointers follow 12 idle bytes");
static_assert(sizeof(q) == 16 && offsetof(q, w) == 0 && offsetof(q, z) == 12, "q is w, x, y, z");
static_assert(sizeof(m3) == 36, "m3 is nine floats");
static_assert(sizeof(m) == 64, "m is sixteen floats");

}  // namespace kovra
