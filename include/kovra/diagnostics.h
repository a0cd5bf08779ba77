// Diagnostic prints and the module's odds: an export that opens a folder with the desktop's
// default handler, and five exported classes.
//
// Every print writes formatted lines to standard output in GBK (the closing line of the Vi
// and Vf prints goes through the narrow console stream, std::cout, and is flushed) and
// changes nothing. Floats are printed with "%f", integers with "%d". A title is a
// zero-terminated string printed where the header has its "%s"; it must not be null.
// Host names are printed as their stored UTF-8 bytes.
#pragma once

#include <cstdint>

#include "kovra/api.h"
#include "kovra/records.h"
#include "kovra/values.h"

KOVRA_BEGIN_DECL

// ---- Fixed-size values ------------------------------------------------------------------

/// Prints an f3: "----f3--<title>＝----------------------\n", then "%f  " per float, then "\n".
/// Inputs: values, 3 floats.
KOVRA_API void ΔΔ打印f3LIB(const char* title, const float* values) KOVRA_NOEXCEPT;

/// Prints a d3: "----d3--<title>＝----------------------\n", then "%f  " per double, then "\n".
/// Inputs: values, 3 doubles.
KOVRA_API void ΔΔ打印d3LIB(const char* title, const double* values) KOVRA_NOEXCEPT;

/// Prints an f33: "----f33--<title>＝----------------------\n", then per row " %f  ," for each
/// of its floats and "\n". Inputs: matrix, 3 by 3 floats.
KOVRA_API void ΔΔ打印f33LIB(const char* title, const float* matrix) KOVRA_NOEXCEPT;

/// Prints an f33: "----Matrix3X3 <title>＝------------------------\n", then
/// "%f   %f   %f  \n" per row. Inputs: matrix, 3 by 3 floats.
KOVRA_API void ΔΔ打印Matrix3X3LIB(const char* title, const float* matrix) KOVRA_NOEXCEPT;

/// Prints an f44: "----f44 <title>＝------------------------\n", then per row " %f  ," for
/// each of its floats and "\n". Inputs: matrix, 4 by 4 floats.
KOVRA_API void ΔΔ打印f44LIB(const char* title, const float* matrix) KOVRA_NOEXCEPT;

/// Prints a v: "----V <title>＝ ------------------------\n  %f  %f   %f \n" with x, y, z of
/// `value`.
KOVRA_API void ΔΔ打印vLIB(const char* title, const kovra::v& value) KOVRA_NOEXCEPT;

/// Prints a q: "----Q<title>＝ ------------------------\n%f  %f   %f  %f \n" with w, x, y, z of
/// `value`.
KOVRA_API void ΔΔ打印qLIB(const char* title, const kovra::q& value) KOVRA_NOEXCEPT;

/// Prints an m3: "----m3 <title>= ------------------------\n %f  %f   %f \n" with row 0, then
/// "%f  %f   %f \n" with row 1 and with row 2 of `value`.
KOVRA_API void ΔΔ打印m3LIB(const char* title, const kovra::m3& value) KOVRA_NOEXCEPT;

/// Prints an m: "----<title>＝------------------------\n", then "%f   %f   %f    %f \n" per row
/// of `value`.
KOVRA_API void ΔΔ打印mLIB(const char* title, const kovra::m& value) KOVRA_NOEXCEPT;

// ---- Standard vectors -------------------------------------------------------------------

/// Prints a Vi: "----vector <title>＝ ------------------------\n " (a blank after the line
/// end), "Vi=   %d  " per element of `values` with no line ends between them, then 20 hyphens and a line
/// end on the narrow console stream. An empty vector prints the header and the closing line.
KOVRA_API void ΔΔ打印ViLIB(const char* title, const kovra::Vi& values) KOVRA_NOEXCEPT;

/// Prints a Vf as ΔΔ打印ViLIB does (`title`, then "Vi=   %f   " per element of `values`).
KOVRA_API void ΔΔ打印VfLIB(const char* title, const kovra::Vf& values) KOVRA_NOEXCEPT;

/// Prints a Vv: "----Vv <title>＝ ------------------------\n", then
/// "    Vv =  %f   %f   %f   \n" with x, y, z of each element of `values`.
KOVRA_API void ΔΔ打印VvLIB(const char* title, const kovra::Vv& values) KOVRA_NOEXCEPT;

// ---- Host records -----------------------------------------------------------------------

/// Prints an object's matrices, each as four rows of four "  %f  " and "\n", under the
/// headers "<ID.name> o->obmat＝ \n" (Object.obmat), "<ID.name> o->imat \n" (Object.imat) and
/// "<ID.name> f44反 \n" (the 4x4 inverse of Object.obmat computed into a zero-filled matrix;
/// for a singular obmat, whatever the elimination left there), then a line of thirteen
/// full-width hyphens "－". ID.name is printed up to its terminator and never past its 66
/// bytes. Inputs: object, not null.
KOVRA_API void ΔΔ打印物f44(kovra::Object* object) KOVRA_NOEXCEPT;

/// Prints a first look at a mesh object's element arrays (Mesh := Object.data):
/// "mesh->totvert＝%d  totselect=%d\n", then "Lmv->%f  %f  %f\n" with vertex 0's position,
/// "Lme->%d  %d\n" with edge 1's v1 and v2, and "Lmp->%d  %d  %d\n" with polygon 0's
/// loopstart, totloop and mat_nr. A line whose element lies past the mesh's count
/// (totvert < 1, totedge < 2, totpoly < 1) or whose array is null is left out; nothing past
/// a count is read. An object without data (Object.data null) prints nothing.
KOVRA_API void ΔΔ打印多边形(kovra::Object* object) KOVRA_NOEXCEPT;

// ---- Module odds ------------------------------------------------------------------------

/// Opens `path` (a folder, file or URL) with the desktop's default handler, after printing
/// " c文件夹路径= <path> \n". On this platform the handler is the desktop opener (xdg-open),
/// started with the path as its one argument, never through a shell; a relative path that
/// begins with '-' is handed over as "./<path>" so the opener cannot read it as an option.
/// The call does not wait for the opener: it returns once the opener has been started.
/// Result, in the convention of the Windows shell's open action: 42 (greater than 32) when
/// the opener was started; 2 for a null or empty path (nothing is started; a null path is
/// printed as "(null)"); 31 when the opener cannot be found or run; 0 when the system is out
/// of processes or memory. The opener inherits no descriptor of the host but 0, 1 and 2.
/// On Windows the path (UTF-8) goes to ShellExecuteW(nullptr, L"open", path, nullptr,
/// nullptr, SW_SHOWNORMAL) as UTF-16 and the shell's result comes back unchanged; a null or
/// empty path gives 2 without asking the shell, and so does a path that is not UTF-8.
KOVRA_API intptr_t OPEN_FLODER(const char* path) KOVRA_NOEXCEPT;

KOVRA_END_DECL

// ---- Exported classes -------------------------------------------------------------------
// Only the copy assignment of each class is exported; no export uses these classes.

/// Holds one pointer-sized member; copy assignment copies ctx and returns *this.
class 卐CONTEXT {
 public:
  void* ctx = nullptr;

  卐CONTEXT() = default;
  卐CONTEXT(const 卐CONTEXT&) = default;
  KOVRA_API 卐CONTEXT& operator=(const 卐CONTEXT& other) KOVRA_NOEXCEPT;
};

/// No members; copy assignment does nothing and returns *this.
class 卐ARMATURE {
 public:
  卐ARMATURE() = default;
  卐ARMATURE(const 卐ARMATURE&) = default;
  KOVRA_API 卐ARMATURE& operator=(const 卐ARMATURE& other) KOVRA_NOEXCEPT;
};

/// No members; copy assignment does nothing and returns *this.
class 卐MATH {
 public:
  卐MATH() = default;
  卐MATH(const 卐MATH&) = default;
  KOVRA_API 卐MATH& operator=(const 卐MATH& other) KOVRA_NOEXCEPT;
};

/// No members; copy assignment does nothing and returns *this.
class 卐OBJECT {
 public:
  卐OBJECT() = default;
  卐OBJECT(const 卐OBJECT&) = default;
  KOVRA_API 卐OBJECT& operator=(const 卐OBJECT& other) KOVRA_NOEXCEPT;
};

/// No members; copy assignment does nothing and returns *this.
class 卐PROPERTY {
 public:
  卐PROPERTY() = default;
  卐PROPERTY(const 卐PROPERTY&) = default;
  KOVRA_API 卐PROPERTY& operator=(const 卐PROPERTY& other) KOVRA_NOEXCEPT;
};

static_assert(sizeof(卐CONTEXT) == sizeof(void*), "卐CONTEXT holds one pointer-sized member");
