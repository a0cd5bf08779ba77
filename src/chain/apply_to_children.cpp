// Carrying an object's new world matrix down to its registered descendants.
#include "chain/psr_interpolation.h"

#include "math/vector_ops.h"

namespace kovra::chain {

namespace {

// L(child's loc, rot, size) * (child's parentinv * parent's obmat).
void composeChildMatrix(const Object* child, const Object* parent, float out[4][4]) {
  float r[3][3];
  eulerMatrix(child->rot, r);
  float local[4][4];
  math::setIdentity4x4(&local[0][0]);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) local[i][j] = child->size[i] * r[i][j];
  for (int j = 0; j < 3; ++j) local[3][j] = child->loc[j];
  float frame[4][4];
  math::multiply4x4(child->parentinv, parent->obmat, frame);
  math::multiply4x4(local, frame, out);
}

}  // namespace

void applyToChildren(const Object* parent, const hierarchy::ChildList& children) {
  for (const hierarchy::ChildRecord& record : children) {
    if (record.o == nullptr || record.o->parent != parent) continue;
    composeChildMatrix(record.o, parent, record.o->obmat);
    applyToChildren(record.o, record.Vpare);
  }
}

}  // namespace kovra::chain
