// Captures what the library writes to file descriptors 1 and 2 while the object lives
// (or until stop()). stdio and the C++ streams are flushed on both sides.
#pragma once

#include <string>

namespace kovra::test {

class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  // Restores the console and keeps what was captured. Idempotent.
  void stop();

  // Raw bytes as written (GBK messages, UTF-8 host names).
  const std::string& out();
  const std::string& err();
  // The captured bytes decoded from GBK, for readable expectations.
  std::string outUtf8();
  std::string errUtf8();

 private:
  int savedOut_ = -1, savedErr_ = -1;
  int fileOut_ = -1, fileErr_ = -1;
  bool stopped_ = false;
  std::string out_, err_;
};

}  // namespace kovra::test
