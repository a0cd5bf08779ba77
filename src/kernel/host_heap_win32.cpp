// The host's C runtime on Windows. Each Microsoft C runtime (ucrtbase.dll, msvcr120.dll and
// its kin, msvcrt.dll) may keep a heap of its own, and the host frees property blocks with
// the runtime of its build, which need not be the library's. So the runtime is the one the
// host's executable imports `free` from, found once in the executable's import table; its
// calloc serves the library's blocks. Without one, the process heap serves them (the heap
// the current Microsoft runtimes allocate from).
#include <windows.h>

#include <cstring>

#include "kernel/host_heap.h"

namespace kovra::kernel::host_heap {
namespace {

using CallocFunction = void*(__cdecl*)(size_t, size_t);
using FreeFunction = void(__cdecl*)(void*);

struct Runtime {
  CallocFunction calloc = nullptr;
  FreeFunction free = nullptr;
};

bool startsWithNoCase(const char* text, const char* prefix) {
  return _strnicmp(text, prefix, std::strlen(prefix)) == 0;
}

// ucrtbase.dll, an api-ms-win-crt-heap-* forwarder to it, msvcrt.dll or msvcr<version>.dll.
bool isCRuntime(const char* dll) {
  return startsWithNoCase(dll, "ucrtbase") || startsWithNoCase(dll, "api-ms-win-crt-heap-") ||
         startsWithNoCase(dll, "msvcr");
}

// The calloc and free of the C runtime the executable imports `free` from; none when the
// executable imports no C runtime's free by name.
Runtime runtimeOfExecutable() {
  const auto* base = reinterpret_cast<const unsigned char*>(GetModuleHandleW(nullptr));
  if (base == nullptr) return {};
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return {};
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR_MAGIC ||
      nt->OptionalHeader.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_IMPORT)
    return {};
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return {};
  for (auto* dll = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); dll->Name != 0;
       ++dll) {
    // The name table tells which slot of the address table holds `free`.
    if (!isCRuntime(reinterpret_cast<const char*>(base + dll->Name)) || dll->OriginalFirstThunk == 0) continue;
    const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + dll->OriginalFirstThunk);
    const auto* addresses = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + dll->FirstThunk);
    for (size_t i = 0; names[i].u1.AddressOfData != 0; ++i) {
      if (IMAGE_SNAP_BY_ORDINAL(names[i].u1.Ordinal)) continue;
      const auto* entry = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names[i].u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(entry->Name), "free") != 0) continue;
      // The module that holds the bound free: the runtime itself, also behind a forwarder.
      const auto freeAddress = static_cast<uintptr_t>(addresses[i].u1.Function);
      HMODULE runtime = nullptr;
      if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              reinterpret_cast<LPCWSTR>(freeAddress), &runtime))
        break;
      Runtime found;
      found.calloc = reinterpret_cast<CallocFunction>(reinterpret_cast<void*>(GetProcAddress(runtime, "calloc")));
      found.free = reinterpret_cast<FreeFunction>(freeAddress);
      if (found.calloc != nullptr) return found;
      break;
    }
  }
  return {};
}

const Runtime& hostRuntime() {
  static const Runtime runtime = runtimeOfExecutable();
  return runtime;
}

}  // namespace

void* allocateZeroed(size_t bytes) {
  const Runtime& runtime = hostRuntime();
  if (runtime.calloc != nullptr) return runtime.calloc(1, bytes);
  return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes);
}

void release(void* block) {
  if (block == nullptr) return;
  const Runtime& runtime = hostRuntime();
  if (runtime.free != nullptr)
    runtime.free(block);
  else
    HeapFree(GetProcessHeap(), 0, block);
}

}  // namespace kovra::kernel::host_heap
