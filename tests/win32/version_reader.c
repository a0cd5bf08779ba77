/* Reads the DLL's version resource as Windows shows it (GetFileVersionInfoW, VerQueryValueW)
   and compares it with kovra/version.h: file and product version x.y.z.0, the strings
   FileVersion, ProductVersion, OriginalFilename and ProductName, a FileDescription.
     version_reader PATH-TO-DLL */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

#include "kovra/version.h"

/* Counts failed checks. A mismatch in the fixed version or in a string adds one and the run goes
   on, so a single run reports them all; only a bad argument or an unreadable resource ends it
   early. */
static int failures = 0;

/* A NULL `expected` asks only that the string exists and is not empty. `value` ends up pointing
   into `info`, so the block must outlive the call. */
static void check_string(const void* info, const wchar_t* key, const wchar_t* expected) {
  wchar_t path[128];
  wchar_t* value = NULL;
  UINT length = 0;
  /* The path names one language and code page block; a string stored only under another counts as
     absent. */
  swprintf(path, sizeof path / sizeof path[0], L"\\StringFileInfo\\040904B0\\%ls", key);
  if (!VerQueryValueW(info, path, (void**)&value, &length) || length == 0) {
    printf("FAILED: no %ls\n", key);
    ++failures;
  } else if (expected != NULL && wcscmp(value, expected) != 0) {
    printf("FAILED: %ls is \"%ls\", not \"%ls\"\n", key, value, expected);
    ++failures;
  } else {
    printf("%ls: %ls\n", key, value);
  }
}

int main(int argc, char** argv) {
  wchar_t file[MAX_PATH];
  wchar_t version[64];
  DWORD handle = 0;
  DWORD size;
  void* info;
  VS_FIXEDFILEINFO* fixed = NULL;
  UINT fixed_length = 0;
  /* MAKELONG takes the low word first: version 1.2.3 gives ms 0x00010002 and ls 0x00030000, whose
     low word is the fourth part, 0. */
  const DWORD ms = MAKELONG(KOVRA_VERSION_MINOR, KOVRA_VERSION_MAJOR);
  const DWORD ls = MAKELONG(0, KOVRA_VERSION_PATCH);

  /* The conversion also returns 0 when the path and its terminator do not fit in MAX_PATH units,
     which ends in the usage message. */
  if (argc != 2 || MultiByteToWideChar(CP_UTF8, 0, argv[1], -1, file, MAX_PATH) == 0) {
    printf("usage: version_reader PATH-TO-DLL\n");
    return 2;
  }
  size = GetFileVersionInfoSizeW(file, &handle);
  /* Size 0 leaves `info` NULL, so a missing resource and a failed allocation take the same exit. */
  info = size ? malloc(size) : NULL;
  if (info == NULL || !GetFileVersionInfoW(file, 0, size, info)) {
    printf("FAILED: %s has no version resource\n", argv[1]);
    return 1;
  }
  /* The length test comes first because the next branch reads the structure's fields. */
  if (!VerQueryValueW(info, L"\\", (void**)&fixed, &fixed_length) || fixed_length < sizeof *fixed) {
    printf("FAILED: no fixed file information\n");
    ++failures;
  } else if (fixed->dwFileVersionMS != ms || fixed->dwFileVersionLS != ls ||
             fixed->dwProductVersionMS != ms || fixed->dwProductVersionLS != ls) {
    printf("FAILED: fixed file version %lu.%lu.%lu.%lu\n", (unsigned long)HIWORD(fixed->dwFileVersionMS),
           (unsigned long)LOWORD(fixed->dwFileVersionMS), (unsigned long)HIWORD(fixed->dwFileVersionLS),
           (unsigned long)LOWORD(fixed->dwFileVersionLS));
    ++failures;
  }
  swprintf(version, sizeof version / sizeof version[0], L"%hs.0", KOVRA_VERSION_STRING);
  check_string(info, L"FileVersion", version);
  check_string(info, L"ProductVersion", version);
  check_string(info, L"OriginalFilename", L"KOVRA_function64.dll");
  check_string(info, L"ProductName", L"KOVRA_function64");
  check_string(info, L"FileDescription", NULL);
  free(info);
  return failures == 0 ? 0 : 1;
}
