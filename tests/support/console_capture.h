// Captures what the library writes to file descriptors 1 and 2 while the object lives
// (or until stop()). stdio and the C++ streams are flushed on both sides.
//
// When an expectation fails in a test that captured the console, the failure report goes on
// with the text of the test's latest capture decoded from GBK to UTF-8 (bytes that do not
// decode appear as \xNN), so that a mismatch on raw GBK bytes can be read.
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

// What a failure report adds for the current test's latest capture: its standard output
// and standard error, decoded for reading; empty when the test captured nothing or only
// silence.
std::string latestCaptureReport();

}  // namespace kovra::test
