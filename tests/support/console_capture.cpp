#include "support/console_capture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>
#endif

#include "support/console_flush.h"
#include "support/gbk.h"

namespace kovra::test {
namespace {

// The latest capture that stopped, with the test it belongs to.
struct LatestCapture {
  std::string test;
  std::string out, err;
  bool reported = false;
};

LatestCapture& latest() {
  static LatestCapture capture;
  return capture;
}

std::string currentTest() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

// One quoted line per captured line, so that trailing spaces show.
std::string quotedLines(const char* stream, const std::string& text) {
  if (text.empty()) return "";
  std::string lines = std::string("  ") + stream + ":\n";
  const std::string decoded = gbkToUtf8Readable(text);
  size_t begin = 0;
  while (begin < decoded.size()) {
    const size_t end = decoded.find('\n', begin);
    lines += "    \"" + decoded.substr(begin, end == std::string::npos ? std::string::npos : end - begin) + "\"";
    lines += end == std::string::npos ? "  (no newline at the end)\n" : "\n";
    begin = end == std::string::npos ? decoded.size() : end + 1;
  }
  return lines;
}

// The report of the latest capture when it belongs to `test`.
std::string reportFor(const std::string& test) {
  const LatestCapture& capture = latest();
  if (capture.test != test) return "";
  const std::string lines = quotedLines("stdout", capture.out) + quotedLines("stderr", capture.err);
  return lines.empty() ? "" : "The test's latest console capture, GBK decoded to UTF-8:\n" + lines;
}

// Adds the latest capture to the first failure reported after it. It keeps the running
// test's name itself: gtest holds its lock while it reports a result.
class CaptureReporter : public ::testing::EmptyTestEventListener {
 public:
  explicit CaptureReporter(std::string running) : running_(std::move(running)) {}
  void OnTestStart(const ::testing::TestInfo& info) override {
    running_ = std::string(info.test_suite_name()) + "." + info.name();
  }
  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    if (!result.failed() || latest().reported) return;
    const std::string report = reportFor(running_);
    if (report.empty()) return;
    latest().reported = true;
    std::fputs(report.c_str(), stdout);
    std::fflush(stdout);
  }

 private:
  std::string running_;
};

void installReporter() {
  static const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new CaptureReporter(currentTest()));
    return true;
  }();
  (void)installed;
}

#ifdef _WIN32
// Windows cannot unlink an open file, so the file is made delete-on-close instead, in the
// user's temporary folder. (A name left behind on every capture would fill the folder, and
// each new name makes wine search the whole folder for a case-insensitive match.)
int makeTempFile() {
  static unsigned sequence = 0;
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return -1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring path = std::wstring(folder) + L"kovra_console_" + std::to_wstring(GetCurrentProcessId()) +
                              L"_" + std::to_wstring(sequence++);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
    if (fd < 0) CloseHandle(file);
    return fd;
  }
  return -1;
}
#else
int makeTempFile() {
  char path[] = "/tmp/kovra_console_XXXXXX";
  const int fd = mkstemp(path);
  if (fd >= 0) unlink(path);
  return fd;
}
#endif

std::string readAll(int fd) {
  std::string text;
  // Descriptors made by dup2 share one offset, which the captured writes left at the end.
  lseek(fd, 0, SEEK_SET);
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  return text;
}

}  // namespace

ConsoleCapture::ConsoleCapture() {
  installReporter();
  flushConsoleStreams();
  fileOut_ = makeTempFile();
  fileErr_ = makeTempFile();
  savedOut_ = dup(STDOUT_FILENO);
  savedErr_ = dup(STDERR_FILENO);
  dup2(fileOut_, STDOUT_FILENO);
  dup2(fileErr_, STDERR_FILENO);
}

ConsoleCapture::~ConsoleCapture() { stop(); }

void ConsoleCapture::stop() {
  if (stopped_) return;
  stopped_ = true;
  flushConsoleStreams();
  dup2(savedOut_, STDOUT_FILENO);
  dup2(savedErr_, STDERR_FILENO);
  close(savedOut_);
  close(savedErr_);
  out_ = readAll(fileOut_);
  err_ = readAll(fileErr_);
  close(fileOut_);
  close(fileErr_);
  latest() = {currentTest(), out_, err_, false};
}

const std::string& ConsoleCapture::out() {
  stop();
  return out_;
}

const std::string& ConsoleCapture::err() {
  stop();
  return err_;
}

std::string ConsoleCapture::outUtf8() { return gbkToUtf8(out()); }
std::string ConsoleCapture::errUtf8() { return gbkToUtf8(err()); }

std::string latestCaptureReport() { return reportFor(currentTest()); }

}  // namespace kovra::test
