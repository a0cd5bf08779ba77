/*
 * Swaps file descriptors 1 and 2 for temporary files, so output is caught whichever layer writes
 * it, then puts the originals back and loads the files into strings. The constructor starts the
 * swap and stop() ends it once; out() and err() call stop() first, so asking for the text ends the
 * capture.
 */
#include "support/console_capture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "support/gbk.h"

namespace kovra::test {
namespace {

int makeTempFile() {
  char path[] = "/tmp/kovra_console_XXXXXX";
  const int fd = mkstemp(path);
  // The open descriptor keeps the unlinked file usable, and its storage goes away on close.
  if (fd >= 0) unlink(path);
  return fd;
}

std::string readAll(int fd) {
  std::string text;
  // Descriptors made by dup2 share one offset, which the captured writes left at the end.
  lseek(fd, 0, SEEK_SET);
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  return text;
}

void flushAll() {
  std::cout.flush();
  std::cerr.flush();
  std::wcout.flush();
  std::fflush(stdout);
  std::fflush(stderr);
}

}  // namespace

ConsoleCapture::ConsoleCapture() {
  flushAll();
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
  // Text still buffered must go out before the swap back, or it would reach the console instead of
  // the files.
  flushAll();
  dup2(savedOut_, STDOUT_FILENO);
  dup2(savedErr_, STDERR_FILENO);
  close(savedOut_);
  close(savedErr_);
  out_ = readAll(fileOut_);
  err_ = readAll(fileErr_);
  close(fileOut_);
  close(fileErr_);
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

}  // namespace kovra::test
