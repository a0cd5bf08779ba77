/*
 * Prints an object's matrices and the first few elements of its mesh to the console, for reading
 * by eye. Both functions only read the host's records, and they take the object as valid without
 * checking it.
 */
#include "diagnostics/diagnostics.h"
#include "host/accessors.h"
#include "math/rotation.h"
#include "text/console.h"

namespace kovra::diagnostics {
namespace {

void printMatrixRows(const float matrix[4][4]) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) console::print("  %f  ", matrix[i][j]);
    console::print("\n");
  }
}

}  // namespace

void printObjectMatrices(const Object* object) {
  const char* name = object->id.name;
  console::print("%s o->obmat＝ \n", name);
  printMatrixRows(object->obmat);
  console::print("%s o->imat \n", name);
  printMatrixRows(object->imat);
  // Zeroed first, so that no indeterminate element is printed. The inverse is worked out afresh
  // from obmat and can be compared with the stored imat above it.
  float inverse[4][4] = {};
  math::invert4x4(object->obmat, inverse);  // a singular matrix prints what the elimination left
  console::print("%s f44反 \n", name);
  printMatrixRows(inverse);
  console::print("－－－－－－－－－－－－－\n");
}

void printFirstMeshElements(const Object* object) {
  const Mesh* mesh = host::meshOf(object);
  console::print("mesh->totvert＝%d  totselect=%d\n", mesh->totvert, mesh->totselect);
  if (mesh->totvert > 0) {
    const float* co = mesh->mvert[0].co;
    console::print("Lmv->%f  %f  %f\n", co[0], co[1], co[2]);
  }
  // The edge shown is the second one, index 1, so a mesh with exactly one edge prints no Lme line.
  if (mesh->totedge > 1) {
    const MEdge& edge = mesh->medge[1];
    console::print("Lme->%d  %d\n", static_cast<int32_t>(edge.v1), static_cast<int32_t>(edge.v2));
  }
  if (mesh->totpoly > 0) {
    const MPoly& poly = mesh->mpoly[0];
    console::print("Lmp->%d  %d  %d\n", poly.loopstart, poly.totloop, poly.mat_nr);
  }
}

}  // namespace kovra::diagnostics
