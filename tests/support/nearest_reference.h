// The nearest searches written out as the straightforward scans. N-nearest: the plain
// two-pass scan, every candidate carried to world space for every query point, the farthest
// slot found by a scan of the slots, the first pass's finds looked up in a list. Nearest
// faces: every face centre computed for every point. The tests hold the library to their
// results bit for bit, and the benchmark measures the library against them.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "kovra/records.h"
#include "kovra/values.h"

namespace kovra::test {

inline void referenceToWorld(bool world, const float* m, const v& in, float* out) {
  out[0] = in.x, out[1] = in.y, out[2] = in.z;
  if (!world) return;
  out[0] = m[0] * in.x + m[4] * in.y + m[8] * in.z + m[12];
  out[1] = m[1] * in.x + m[5] * in.y + m[9] * in.z + m[13];
  out[2] = m[2] * in.x + m[6] * in.y + m[10] * in.z + m[14];
}

inline float referenceDistance(const float* k, const float* p) {
  const float d = std::sqrt((k[1] - p[1]) * (k[1] - p[1]) + (k[0] - p[0]) * (k[0] - p[0]) + (k[2] - p[2]) * (k[2] - p[2]));
  return d == 0.0f ? 0.00001f : d;
}

inline bool referenceInBox(const float* k, const float* p, float t) {
  return std::fabs(k[0] - p[0]) <= t && std::fabs(k[1] - p[1]) <= t && std::fabs(k[2] - p[2]) <= t;
}

inline int referenceNearestSeveral(int n, float t, bool world, const float* a, const float* b, const Vv& queries,
                                   const Vv& candidates, std::vector<Vi>& result) {
  result.resize(queries.size());
  if (queries.empty()) return 0;
  for (std::size_t q = 0; q < queries.size(); ++q) {
    result[q].resize(n);
    std::vector<float> dist(n, -1.0f);
    std::vector<int> index(n, -1);
    float p[3], k[3];
    referenceToWorld(world, a, queries[q], p);
    std::vector<int> all(n);
    for (int s = 0; s < n; ++s) all[s] = s;
    // With bound > d: bound = d; the farthest of `members` by a scan with a running maximum
    // from -10 that takes every slot >= it; if it is farther than d, d and j take it and the
    // bound becomes its distance.
    auto replaceFarthest = [&dist, &index](const std::vector<int>& members, float d, int j, float& bound) {
      if (!(bound > d)) return;
      bound = d;
      float worst = -10.0f;
      int slot = -1;
      for (const int s : members)
        if (dist[s] >= worst) worst = dist[s], slot = s;
      if (worst > d) dist[slot] = d, index[slot] = j, bound = worst;
    };

    float bound = 1000000.0f;
    bool full = false;
    for (std::size_t j = 0; j < candidates.size(); ++j) {
      referenceToWorld(world, b, candidates[j], k);
      if (!referenceInBox(k, p, t)) continue;
      const float d = referenceDistance(k, p);
      if (!full) {
        int free = -1;
        for (int s = 0; s < n && free < 0; ++s)
          if (dist[s] == -1.0f) free = s;
        if (free >= 0) {
          dist[free] = d, index[free] = static_cast<int>(j);
          continue;
        }
        full = true;
      }
      replaceFarthest(all, d, static_cast<int>(j), bound);
    }

    std::vector<int> found, empty;
    for (int s = 0; s < n; ++s) (index[s] != -1 ? found.push_back(index[s]) : empty.push_back(s));

    bound = 1000000.0f;
    full = false;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      bool isFound = false;
      for (const int f : found) isFound = isFound || f == static_cast<int>(i);
      if (isFound) continue;
      referenceToWorld(world, b, candidates[i], k);
      const float d = referenceDistance(k, p);
      if (!full) {
        int free = -1;
        for (std::size_t e = 0; e < empty.size() && free < 0; ++e)
          if (index[empty[e]] == -1) free = empty[e];
        if (free >= 0) {
          dist[free] = d, index[free] = static_cast<int>(i);
          continue;
        }
        full = true;
      }
      replaceFarthest(empty, d, static_cast<int>(i), bound);
    }
    for (int s = 0; s < n; ++s) result[q][s] = index[s];
  }
  return static_cast<int>(queries.size());
}

// Centre of face f: corner positions summed in order from 0, each sum divided by
// (float)totloop. False for a face without one: no corners, a negative loop range, one
// that ends past Mesh.totloop, a corner outside Mesh.totvert, or a null array.
inline bool referenceFaceCentre(const Mesh* me, int32_t f, float* out) {
  if (me == nullptr || me->mpoly == nullptr || me->mloop == nullptr || me->mvert == nullptr) return false;
  const MPoly& poly = me->mpoly[f];
  if (poly.loopstart < 0 || poly.totloop <= 0 || int64_t{poly.loopstart} + poly.totloop > me->totloop) return false;
  float sum[3] = {0, 0, 0};
  for (int32_t c = 0; c < poly.totloop; ++c) {
    const uint32_t w = me->mloop[poly.loopstart + c].v;
    if (me->totvert <= 0 || w >= static_cast<uint32_t>(me->totvert)) return false;
    for (int k = 0; k < 3; ++k) sum[k] += me->mvert[w].co[k];
  }
  for (int k = 0; k < 3; ++k) out[k] = sum[k] / static_cast<float>(poly.totloop);
  return true;
}

// The nearest face of each point: best = 1 000 000; for each face in order, skipped when
// its centre differs by more than t on an axis, taken when best > its distance (strictly).
// A point that finds none sets the failure flag, and every later point gets the last face
// found without a search.
inline bool referenceNearestFaces(const Mesh* me, const float* points, int32_t count, float t, int32_t* faces) {
  const int32_t faceCount = me != nullptr && me->mpoly != nullptr && me->totpoly > 0 ? me->totpoly : 0;
  bool failed = false;
  int32_t last = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (failed) {
      faces[i] = last;
      continue;
    }
    const float x = points[3 * i], y = points[3 * i + 1], z = points[3 * i + 2];
    float best = 1000000.0f;
    bool found = false;
    for (int32_t f = 0; f < faceCount; ++f) {
      float m[3];
      if (!referenceFaceCentre(me, f, m)) continue;
      if (std::fabs(m[0] - x) > t || std::fabs(m[1] - y) > t || std::fabs(m[2] - z) > t) continue;
      const float d = std::sqrt((m[1] - y) * (m[1] - y) + (m[0] - x) * (m[0] - x) + (m[2] - z) * (m[2] - z));
      if (best > d) best = d, found = true, faces[i] = f, last = f;
    }
    failed = !found;
  }
  return failed;
}

}  // namespace kovra::test
