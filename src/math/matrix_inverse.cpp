// 4x4 inverse by Gauss-Jordan elimination with partial pivoting.
//
// Precision: the pivot row is divided in double and rounded to float; each elimination
// product is formed in double and rounded to float, and the subtraction is single precision.
#include <cmath>
#include <utility>

#include "math/rotation.h"

namespace kovra::math {

bool invert4x4(const float m[4][4], float inv[4][4]) {
  float w[4][4];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      inv[i][j] = i == j ? 1.0f : 0.0f;
      w[i][j] = m[i][j];
    }

  for (int i = 0; i < 4; ++i) {
    // Strictly greater: of equal magnitudes the earlier row stays the pivot.
    int pivot = i;
    float best = std::fabs(w[i][i]);
    for (int j = i + 1; j < 4; ++j) {
      if (std::fabs(w[j][i]) > best) {
        best = std::fabs(w[j][i]);
        pivot = j;
      }
    }
    if (pivot != i) {
      for (int k = 0; k < 4; ++k) {
        std::swap(w[i][k], w[pivot][k]);
        std::swap(inv[i][k], inv[pivot][k]);
      }
    }

    const double d = static_cast<double>(w[i][i]);
    if (d == 0.0) return false;
    for (int k = 0; k < 4; ++k) {
      w[i][k] = static_cast<float>(static_cast<double>(w[i][k]) / d);
      inv[i][k] = static_cast<float>(static_cast<double>(inv[i][k]) / d);
    }

    for (int j = 0; j < 4; ++j) {
      if (j == i) continue;
      const double f = static_cast<double>(w[j][i]);
      for (int k = 0; k < 4; ++k) {
        w[j][k] = w[j][k] - static_cast<float>(static_cast<double>(w[i][k]) * f);
        inv[j][k] = inv[j][k] - static_cast<float>(static_cast<double>(inv[i][k]) * f);
      }
    }
  }
  return true;
}

}  // namespace kovra::math
