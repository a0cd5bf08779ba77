// Exported names of the diagnostics area and the exported classes; each forwards to
// kovra::diagnostics.
#include "kovra/diagnostics.h"

#include "diagnostics/diagnostics.h"

using namespace kovra;
namespace kd = kovra::diagnostics;

// The forwarders are noexcept, so an exception that leaves a print function ends the process
// through std::terminate instead of unwinding into the caller.
void ΔΔ打印f3LIB(const char* title, const float* values) noexcept { kd::printF3(title, values); }
void ΔΔ打印d3LIB(const char* title, const double* values) noexcept { kd::printD3(title, values); }
void ΔΔ打印f33LIB(const char* title, const float* matrix) noexcept { kd::printF33(title, matrix); }
void ΔΔ打印Matrix3X3LIB(const char* title, const float* matrix) noexcept { kd::printMatrix3x3(title, matrix); }
void ΔΔ打印f44LIB(const char* title, const float* matrix) noexcept { kd::printF44(title, matrix); }
void ΔΔ打印vLIB(const char* title, const v& value) noexcept { kd::printV(title, value); }
void ΔΔ打印qLIB(const char* title, const q& value) noexcept { kd::printQ(title, value); }
void ΔΔ打印m3LIB(const char* title, const m3& value) noexcept { kd::printM3(title, value); }
void ΔΔ打印mLIB(const char* title, const m& value) noexcept { kd::printM(title, value); }
void ΔΔ打印ViLIB(const char* title, const Vi& values) noexcept { kd::printVi(title, values); }
void ΔΔ打印VfLIB(const char* title, const Vf& values) noexcept { kd::printVf(title, values); }
void ΔΔ打印VvLIB(const char* title, const Vv& values) noexcept { kd::printVv(title, values); }
// The object must not be null: its name and matrices are read without a check.
void ΔΔ打印物f44(Object* object) noexcept { kd::printObjectMatrices(object); }
// The object must have a mesh, because the counts are read straight from the one looked up for it.
void ΔΔ打印多边形(Object* object) noexcept { kd::printFirstMeshElements(object); }
// Returns 42 once the opener has started, 2 for a null or empty path, 0 when pipe, process or
// memory runs out, and 31 when no program is found or it can't be executed.
intptr_t OPEN_FLODER(const char* path) noexcept { return kd::openFolder(path); }

// Only ctx is copied, so both objects then hold the same context.
卐CONTEXT& 卐CONTEXT::operator=(const 卐CONTEXT& other) noexcept {
  ctx = other.ctx;
  return *this;
}
// Nothing is copied here or in the three operators below: the target stays as it was.
卐ARMATURE& 卐ARMATURE::operator=(const 卐ARMATURE&) noexcept { return *this; }
卐MATH& 卐MATH::operator=(const 卐MATH&) noexcept { return *this; }
卐OBJECT& 卐OBJECT::operator=(const 卐OBJECT&) noexcept { return *this; }
卐PROPERTY& 卐PROPERTY::operator=(const 卐PROPERTY&) noexcept { return *this; }
