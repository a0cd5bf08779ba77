// The companion module finds every export by its exact UTF-8 name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> listedExports() {
  std::ifstream in(KOVRA_TEST_DATA_DIR "/exports.txt");
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    // The name ends at the first tab. A line without one is taken whole, because find then returns
    // npos.
    names.push_back(line.substr(0, line.find('\t')));
  }
  return names;
}

TEST(ExportSurface, EveryListedNameResolves) {
  const auto names = listedExports();
  ASSERT_FALSE(names.empty()) << "tests/data/exports.txt is missing or empty";
  // RTLD_NOW resolves the library's own undefined functions at load time, so a broken link fails
  // here and not at a later call.
  void* library = dlopen(KOVRA_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  std::vector<std::string> missing;
  // Missing names are collected first, so that one failure lists them all.
  for (const auto& name : names)
    if (dlsym(library, name.c_str()) == nullptr) missing.push_back(name);
  dlclose(library);
  std::string text;
  for (const auto& name : missing) text += "\n  " + name;
  EXPECT_TRUE(missing.empty()) << missing.size() << " exports not found:" << text;
}

}  // namespace
