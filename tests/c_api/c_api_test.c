/* A C99 program that uses nothing of the library but kovra/kovra_c.h: a few plain exports
   called as a C caller calls them, and the release rule of c__ results checked on the C
   runtime's own heap (glibc's mallinfo2 on Linux, msvcrt.dll's _heapwalk on Windows).
   Exit status 0 when every check holds; each failure is printed. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "kovra/kovra_c.h"

#if defined(_WIN32)
#  include <malloc.h>
#  include <windows.h>
/* Bytes in the blocks of msvcrt.dll's heap that are in use. */
static size_t heap_in_use(void) {
  _HEAPINFO entry;
  size_t used = 0;
  entry._pentry = NULL;
  while (_heapwalk(&entry) == _HEAPOK) {
    if (entry._useflag == _USEDENTRY) used += entry._size;
  }
  return used;
}
#else
#  include <malloc.h>
/* Bytes in the chunks of glibc's heap that are in use. */
static size_t heap_in_use(void) { return mallinfo2().uordblks; }
#endif

static int failures = 0;

static void check(int holds, const char* what) {
  if (!holds) {
    printf("FAILED: %s\n", what);
    ++failures;
  }
}

static void call_plain_exports(void) {
  const float a[3] = {1.0f, 2.0f, 2.0f};
  const float origin[3] = {0.0f, 0.0f, 0.0f};
  const float x[3] = {1.0f, 0.0f, 0.0f};
  const float y[3] = {0.0f, 1.0f, 0.0f};
  float z[3] = {0.0f, 0.0f, 0.0f};
  float from[4] = {0.0f, 10.0f, -4.0f, 1.0f};
  float to[4] = {2.0f, 20.0f, 4.0f, 1.0f};
  float mixed[4];
  float matrix[16];
  float inverse[16];
  void* empty_list[2] = {NULL, NULL}; /* a ListBase: first, last */
  char* text;

  check(length(origin, a) == 3.0f, "length of (1, 2, 2) is 3");
  f3Γf3_f3(x, y, z);
  check(z[0] == 0.0f && z[1] == 0.0f && z[2] == 1.0f, "x cross y is z");
  fnφ(4, from, to, 0.5f, mixed);
  check(mixed[0] == 1.0f && mixed[1] == 15.0f && mixed[2] == 0.0f && mixed[3] == 1.0f, "fnφ halfway");
  ΔΔ归零f44(matrix);
  matrix[0] = 2.0f;
  matrix[13] = 3.0f; /* row 3: translation */
  check(ΔΔ反转f44一为f44二(matrix, inverse) == 1, "a regular matrix inverts");
  check(inverse[0] == 0.5f && inverse[13] == -3.0f, "inverse of scale 2 and move 3");
  memset(matrix, 0, sizeof matrix);
  check(ΔΔ反转f44一为f44二(matrix, inverse) == 0, "the zero matrix is singular");
  check(f3cmp(a, a) == 0 && f3cmp(a, origin) == -1, "f3cmp");
  check(kbΔBLI_findlink((kovra_ListBase*)empty_list, 0) == NULL, "an empty list has no element 0");
  check(iΔΔrna_MeshPolygon_index_get() == 0, "polygon index");

  text = c__WCHAR_Utf8(L"\x00e9t\x00e9");
  check(text != NULL && strcmp(text, "\xc3\xa9t\xc3\xa9") == 0, "c__WCHAR_Utf8 gives UTF-8");
  free(text);
  text = c__UTF8_unicode("kovra");
  check(text != NULL && strcmp(text, "kovra") == 0, "c__UTF8_unicode keeps ASCII");
  free(text);
  text = c__wchar_char(L"abc");
  check(text != NULL && strcmp(text, "abc") == 0, "c__wchar_char keeps ASCII");
  free(text);
  check(c__WCHAR_Utf8(NULL) == NULL, "c__WCHAR_Utf8 of null is null");
#if defined(_WIN32)
  {
    /* The release as a caller built with another C runtime does it: msvcrt.dll's own free. */
    typedef void (*release_fn)(void*);
    FARPROC found = GetProcAddress(GetModuleHandleW(L"msvcrt.dll"), "free");
    release_fn release;
    check(found != NULL, "msvcrt.dll's free is there to take");
    memcpy(&release, &found, sizeof release);
    if (found != NULL) {
      const size_t before = heap_in_use();
      text = c__UTF8_unicode("kovra");
      check(text != NULL && heap_in_use() > before, "the result is on msvcrt.dll's heap");
      release(text);
      check(heap_in_use() == before, "msvcrt.dll's free released it");
    }
  }
#endif
}

/* 10^6 c__ results, each released with free, leave the heap as it was; and the heap
   measure does see these arrays (some kept unreleased show up in it), so the arrays come
   from the heap that free returns them to. */
static void check_release_rule(void) {
  enum { calls = 1000000, kept = 10000 };
  static char* held[kept];
  size_t before, after, with_held;
  long i, null_results = 0;

  for (i = 0; i < 1000; ++i) free(c__UTF8_unicode("warm-up")); /* first-use allocations */
  before = heap_in_use();
  for (i = 0; i < calls; ++i) {
    char* text = c__UTF8_unicode((i & 1) ? "kovra" : "KOVRA_function64");
    if (text == NULL) ++null_results;
    free(text);
  }
  after = heap_in_use();
  printf("heap in use: %lu bytes before, %lu after %d released results\n", (unsigned long)before,
         (unsigned long)after, (int)calls);
  check(null_results == 0, "every c__ call gave its array");
  check(after <= before + 65536, "c__ results released with free leave the heap flat");

  for (i = 0; i < kept; ++i) held[i] = c__UTF8_unicode("kovra");
  with_held = heap_in_use();
  printf("heap in use with %d results held: %lu bytes\n", (int)kept, (unsigned long)with_held);
  check(with_held >= after + (size_t)kept * 6, "the heap measure sees the c__ results");
  for (i = 0; i < kept; ++i) free(held[i]);
}

int main(int argc, char** argv) {
  call_plain_exports();
  if (argc < 2 || strcmp(argv[1], "--no-heap") != 0) check_release_rule();
  if (failures == 0) printf("all checks passed\n");
  return failures == 0 ? 0 : 1;
}
