// Helpers shared by the platform-bound tests of the debug log file and the folder opener
// (one test file per platform).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kovra/records.h"
#include "properties/properties.h"
#include "support/console_capture.h"
#include "support/host_fixture.h"

namespace kovra::test {

// Creates the property `name` on a new node of `host` with the debug log at `path` (null:
// the default); returns what went to standard error.
inline std::string createLogged(HostFixture& host, const char* path, const wchar_t* name) {
  properties::setDebugLogPath(path);
  bNode* node = host.node("KOVRA_NodePSR", "PSR", "PSR");
  IDProperty* found = nullptr;
  ConsoleCapture console;
  properties::findOrCreateProperty(node, &node->prop, name, &found, true, IDP_INT);
  console.stop();
  properties::setDebugLogPath(nullptr);
  EXPECT_NE(found, nullptr);
  return console.err();
}

// The NUL-terminated parts of what a stand-in opener recorded.
inline std::vector<std::string> splitAtNul(const std::string& text) {
  std::vector<std::string> parts;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\0', start);
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace kovra::test
