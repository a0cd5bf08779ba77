// Export macros of KOVRA_function64.
//
// Every plain export is declared `KOVRA_API <result> <name>(...) KOVRA_NOEXCEPT;` inside
// KOVRA_BEGIN_DECL / KOVRA_END_DECL: C linkage (the names are exported unmangled, exactly as
// spelled, UTF-8 included), default visibility, never throwing. On Windows a program that
// links the library's objects into itself, rather than the DLL, defines KOVRA_STATIC.
#pragma once

#if defined(_WIN32)
#  if defined(KOVRA_BUILDING_LIBRARY)
#    define KOVRA_API __declspec(dllexport)
#  elif defined(KOVRA_STATIC)
#    define KOVRA_API
#  else
#    define KOVRA_API __declspec(dllimport)
#  endif
#else
#  define KOVRA_API __attribute__((visibility("default")))
#endif

#if defined(__cplusplus)
#  define KOVRA_BEGIN_DECL extern "C" {
#  define KOVRA_END_DECL }
#  define KOVRA_NOEXCEPT noexcept
#else
// kovra/kovra_c.h compiled as C: the declarations are C's own.
#  define KOVRA_BEGIN_DECL
#  define KOVRA_END_DECL
#  define KOVRA_NOEXCEPT
#endif
