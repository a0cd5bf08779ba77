// Points the library's debug log at a fresh temporary file while the object lives, then
// restores the default and removes the file.
#pragma once

#include <string>

namespace kovra::test {

class TemporaryDebugLog {
 public:
  TemporaryDebugLog();
  ~TemporaryDebugLog();
  TemporaryDebugLog(const TemporaryDebugLog&) = delete;
  TemporaryDebugLog& operator=(const TemporaryDebugLog&) = delete;

  const std::string& path() const { return path_; }
  // The bytes written to the log so far.
  std::string contents() const;

 private:
  std::string path_;
};

}  // namespace kovra::test
