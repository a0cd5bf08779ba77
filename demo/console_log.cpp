#include "console_log.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "support/console_flush.h"

namespace demo {
namespace {

// dup and dup2 under the names of the C runtime at hand.
#if defined(_WIN32)
int duplicate(int fd) { return _dup(fd); }
int duplicateTo(int fd, int target) { return _dup2(fd, target); }
int descriptorOf(std::FILE* file) { return _fileno(file); }
#else
int duplicate(int fd) { return dup(fd); }
int duplicateTo(int fd, int target) { return dup2(fd, target); }
int descriptorOf(std::FILE* file) { return fileno(file); }
#endif

void closeDescriptor(int fd) {
#if defined(_WIN32)
  _close(fd);
#else
  close(fd);
#endif
}

}  // namespace

ConsoleLog::ConsoleLog(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "w+b")) {}

ConsoleLog::~ConsoleLog() {
  if (file_ != nullptr) std::fclose(file_);
}

int ConsoleLog::record(const std::string& title, const std::function<void()>& step) {
  if (file_ == nullptr) {
    step();
    return 0;
  }
  std::fprintf(file_, "==== %s ====\n", title.c_str());
  std::fflush(file_);
  const long start = std::ftell(file_);

  kovra::test::flushConsoleStreams();
  const int savedOut = duplicate(1), savedErr = duplicate(2);
  duplicateTo(descriptorOf(file_), 1);
  duplicateTo(descriptorOf(file_), 2);
  step();
  kovra::test::flushConsoleStreams();
  duplicateTo(savedOut, 1);
  duplicateTo(savedErr, 2);
  closeDescriptor(savedOut);
  closeDescriptor(savedErr);

  // The step wrote through the descriptors, which share the file's position: read back
  // what lies between the header and the end.
  std::fseek(file_, 0, SEEK_END);
  const long end = std::ftell(file_);
  std::fseek(file_, start, SEEK_SET);
  int lines = 0;
  bool open = false;
  for (long i = start; i < end; ++i) {
    const int c = std::fgetc(file_);
    if (c == EOF) break;
    open = c != '\n';
    if (!open) ++lines;
  }
  if (open) ++lines;
  std::fseek(file_, 0, SEEK_END);
  std::fputs(open ? "\n\n" : "\n", file_);  // the next header starts after a blank line
  std::fflush(file_);
  return lines;
}

}  // namespace demo
