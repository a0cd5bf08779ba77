// Sends what the library writes to the console into a log file, one step at a time, and
// counts what each step wrote.
//
// The library prints to file descriptors 1 and 2 (printf, std::cout and the emulated wide
// stream on 1, assertion lines on 2). While a step runs, both descriptors point at the log;
// stdio and the C++ streams are flushed on both sides, so every byte lands in order. The log
// keeps the library's bytes as written: GBK messages with host names as stored.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace demo {

class ConsoleLog {
 public:
  // Creates (or empties) the log at `path`.
  explicit ConsoleLog(const std::string& path);
  ~ConsoleLog();
  ConsoleLog(const ConsoleLog&) = delete;
  ConsoleLog& operator=(const ConsoleLog&) = delete;

  bool isOpen() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }

  // Runs `step` with the console going to the log, under a header line of `title`; returns
  // the number of lines the step wrote (a last line without its newline counts too).
  int record(const std::string& title, const std::function<void()>& step);

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
};

}  // namespace demo
