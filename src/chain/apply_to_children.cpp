// Carrying an object's new world matrix down to its registered descendants.
#include "chain/psr_interpolation.h"

#include <vector>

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
  // Depth first in registry order on an explicit stack: a record's own records are done
  // before the next record of its list. A hierarchy may be far deeper than the machine stack.
  struct Level {
    const Object* parent;
    const hierarchy::ChildList* records;
    size_t next;
  };
  std::vector<Level> stack;
  try {
    stack.push_back(Level{parent, &children, 0});
    while (!stack.empty()) {
      Level& level = stack.back();
      if (level.next == level.records->size()) {
        stack.pop_back();
        continue;
      }
      const hierarchy::ChildRecord& record = (*level.records)[level.next++];
      if (record.o == nullptr || record.o->parent != level.parent) continue;
      composeChildMatrix(record.o, level.parent, record.o->obmat);
      if (!record.Vpare.empty()) stack.push_back(Level{record.o, &record.Vpare, 0});  // `level` is stale from here
    }
  } catch (...) {  // out of memory for a deeper level: the descendants below it keep their matrices
  }
}

}  // namespace kovra::chain
