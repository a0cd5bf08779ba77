#include "support/debug_log.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "properties/properties.h"

namespace kovra::test {

TemporaryDebugLog::TemporaryDebugLog() {
  char pattern[] = "/tmp/kovra_log_XXXXXX";
  const int fd = mkstemp(pattern);
  if (fd < 0) throw std::runtime_error("cannot create a temporary debug log");
  // mkstemp also opens the file, but only its name is needed here.
  close(fd);
  path_ = pattern;
  properties::setDebugLogPath(path_.c_str());
}

TemporaryDebugLog::~TemporaryDebugLog() {
  properties::setDebugLogPath(nullptr);
  unlink(path_.c_str());
  unlink((path_ + ".1").c_str());  // the full file a test's many lines rotated out
}

std::string TemporaryDebugLog::contents() const {
  std::ifstream in(path_);  // text mode: the log's text-mode line ends read as '\n'

  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace kovra::test
