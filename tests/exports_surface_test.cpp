// The companion module finds every export by its exact UTF-8 name in the shared library as
// built (dlopen/dlsym; LoadLibraryW/GetProcAddress on Windows).
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <fstream>
#include <string>
#include <vector>

namespace {

// Reads the expected export names from a text file, loads the built library once and looks each
// name up in it, so a listed export that was dropped or renamed fails the test. The two platform
// variants of Library share one interface, which keeps the test body free of conditionals. Check
// loaded() before has(), which hands the handle on unchecked.
std::vector<std::string> listedExports() {
  std::ifstream in(KOVRA_TEST_DATA_DIR "/exports.txt");
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    // Without a tab, find gives npos and substr keeps the whole line; "foo\tbar" gives "foo".
    names.push_back(line.substr(0, line.find('\t')));
  }
  return names;
}

#if defined(_WIN32)
struct Library {
  HMODULE handle;
  explicit Library(const char* file) {
    std::wstring wide;
    for (const char* p = file; *p != '\0'; ++p) wide.push_back(static_cast<wchar_t>(*p));  // an ASCII build path
    handle = LoadLibraryW(wide.c_str());
  }
  ~Library() {
    if (handle != nullptr) FreeLibrary(handle);
  }
  bool loaded() const { return handle != nullptr; }
  std::string error() const { return "LoadLibraryW failed: " + std::to_string(GetLastError()); }
  bool has(const std::string& name) const { return GetProcAddress(handle, name.c_str()) != nullptr; }
};
#else
struct Library {
  void* handle;
  // RTLD_NOW binds every undefined symbol here, so an unresolved reference fails the load instead
  // of a later call.
  explicit Library(const char* file) : handle(dlopen(file, RTLD_NOW | RTLD_LOCAL)) {}
  ~Library() {
    if (handle != nullptr) dlclose(handle);
  }
  bool loaded() const { return handle != nullptr; }
  std::string error() const {
    // dlerror clears the pending error, so a second call may return null.
    const char* text = dlerror();
    return text != nullptr ? text : "";
  }
  bool has(const std::string& name) const { return dlsym(handle, name.c_str()) != nullptr; }
};
#endif

TEST(ExportSurface, EveryListedNameResolves) {
  const auto names = listedExports();
  // With no names the loop below would pass without checking anything.
  ASSERT_FALSE(names.empty()) << "tests/data/exports.txt is missing or empty";
  const Library library(KOVRA_LIBRARY_FILE);
  ASSERT_TRUE(library.loaded()) << library.error();
  // Misses are collected so that one run reports them all.
  std::vector<std::string> missing;
  for (const auto& name : names)
    if (!library.has(name)) missing.push_back(name);
  std::string text;
  for (const auto& name : missing) text += "\n  " + name;
  EXPECT_TRUE(missing.empty()) << missing.size() << " exports not found:" << text;
}

}  // namespace
