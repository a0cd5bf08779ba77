// Diagnostic prints and the folder opener of the diagnostics area.
//
// setOpenerProgram is internal: the test suite, linked with the library's objects, stands
// in a recording program for the desktop opener through it; the host interface does not
// depend on it.
#pragma once

#include <cstdint>

#include "kovra/records.h"
#include "kovra/values.h"

namespace kovra::diagnostics {

// ---- values (formats in kovra/diagnostics.h) --------------------------------------------
void printF3(const char* title, const float* values);
void printD3(const char* title, const double* values);
void printF33(const char* title, const float* matrix);
void printMatrix3x3(const char* title, const float* matrix);
void printF44(const char* title, const float* matrix);
void printV(const char* title, const v& value);
void printQ(const char* title, const q& value);
void printM3(const char* title, const m3& value);
void printM(const char* title, const m& value);
void printVi(const char* title, const Vi& values);
void printVf(const char* title, const Vf& values);
void printVv(const char* title, const Vv& values);

// ---- host records (contracts in kovra/diagnostics.h) ------------------------------------
void printObjectMatrices(const Object* object);
void printFirstMeshElements(const Object* object);

// ---- folder opener ----------------------------------------------------------------------
// Results in the convention of the Windows shell's open action.
inline constexpr intptr_t kOpenStarted = 42;
inline constexpr intptr_t kOpenNoResources = 0;
inline constexpr intptr_t kOpenFileNotFound = 2;
inline constexpr intptr_t kOpenNoAssociation = 31;

intptr_t openFolder(const char* path);

// The program that opens paths: a name searched in PATH or a path; null restores xdg-open.
// On Windows a program the shell starts with the path as its argument; null restores the
// shell's own open action on the path.
void setOpenerProgram(const char* program);

}  // namespace kovra::diagnostics
