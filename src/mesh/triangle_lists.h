// The mesh area's process-wide triangle lists, created empty at load and freed at unload.
//
// Triangle corner list: three vertex indices per triangle, in the order the fan
// triangulation of the last object it was given produced them (face by face, fan by fan).
// Only rebuildTriangleCorners writes it. Readers (face centres and normals in triangle
// mode, vertex connectivity) take the indices as they stand: they were copied from the
// loops unchecked, so a reader checks each index against the mesh it applies them to
// (indices are below Mesh.totvert only when the list was built for that mesh).
//
// Triangle centre list: exists for the getter export and is never written.
//
// One thread at a time; no locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kovra/records.h"
#include "kovra/values.h"

namespace kovra::mesh {

struct Triangle {
  int32_t corner[3];
};

// The triangle corner list as it stands (valid until the next rebuild).
struct TriangleList {
  const Triangle* data;
  size_t size;

  bool empty() const { return size == 0; }
  const Triangle* begin() const { return data; }
  const Triangle* end() const { return data + size; }
};

TriangleList triangleCorners();
const Vv& triangleCentres();

// Replaces the triangle corner list with the fan triangulation of the object's mesh and
// returns its length; an empty list (and 0) should memory run out.
int32_t rebuildTriangleCorners(const Object* object);

// Copies for the getter exports; empty should memory run out.
std::vector<Vi> triangleCornersCopy();
Vv triangleCentresCopy();

}  // namespace kovra::mesh
