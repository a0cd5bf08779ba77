#include <cstring>

#include "diagnostics/diagnostics.h"
#include "host/accessors.h"
#include "math/rotation.h"
#include "text/console.h"

namespace kovra::diagnostics {
namespace {

void printMatrixRows(const float matrix[4][4]) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) text::console::print("  %f  ", matrix[i][j]);
    text::console::print("\n");
  }
}

}  // namespace

void printObjectMatrices(const Object* object) {
  // ID.name is printed within its 66 bytes, terminated or not.
  const char* name = object->id.name;
  const int width = static_cast<int>(strnlen(name, sizeof object->id.name));
  text::console::print("%.*s o->obmat＝ \n", width, name);
  printMatrixRows(object->obmat);
  text::console::print("%.*s o->imat \n", width, name);
  printMatrixRows(object->imat);
  float inverse[4][4] = {};
  math::invert4x4(object->obmat, inverse);  // a singular matrix prints what the elimination left
  text::console::print("%.*s f44反 \n", width, name);
  printMatrixRows(inverse);
  text::console::print("－－－－－－－－－－－－－\n");
}

void printFirstMeshElements(const Object* object) {
  const Mesh* mesh = host::meshOf(object);
  if (mesh == nullptr) return;  // an object without data has no elements to show
  text::console::print("mesh->totvert＝%d  totselect=%d\n", mesh->totvert, mesh->totselect);
  // An array that is missing although its count is positive is left out like a short one.
  if (mesh->totvert > 0 && mesh->mvert != nullptr) {
    const float* co = mesh->mvert[0].co;
    text::console::print("Lmv->%f  %f  %f\n", co[0], co[1], co[2]);
  }
  if (mesh->totedge > 1 && mesh->medge != nullptr) {
    const MEdge& edge = mesh->medge[1];
    text::console::print("Lme->%d  %d\n", static_cast<int32_t>(edge.v1), static_cast<int32_t>(edge.v2));
  }
  if (mesh->totpoly > 0 && mesh->mpoly != nullptr) {
    const MPoly& poly = mesh->mpoly[0];
    text::console::print("Lmp->%d  %d  %d\n", poly.loopstart, poly.totloop, poly.mat_nr);
  }
}

}  // namespace kovra::diagnostics
