#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "diagnostics/diagnostics.h"
#include "diagnostics/shell_open.h"

extern char** environ;

namespace kovra::diagnostics {
namespace {

// The desktop's opener of paths and URLs, the counterpart of the Windows shell's open action.
constexpr const char* kDefaultOpener = "xdg-open";
constexpr const char* kDefaultSearchPath = "/usr/local/bin:/usr/bin:/bin";

std::string& openerProgram() {
  static std::string program = kDefaultOpener;
  return program;
}

bool isExecutableFile(const std::string& file) {
  struct stat status;
  return stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(file.c_str(), X_OK) == 0;
}

// The file to execute for `program`: itself when it names a path, else the first executable
// of that name in PATH. Only absolute PATH entries are searched: an empty entry, "." or any
// other relative entry names a place relative to the host's working directory, so a file
// planted there is never run. Empty when there is none.
std::string resolveProgram(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const char* searchPath = std::getenv("PATH");
  const std::string dirs = searchPath != nullptr && *searchPath != '\0' ? searchPath : kDefaultSearchPath;
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    if (end > start && dirs[start] == '/') {
      const std::string candidate = dirs.substr(start, end - start) + "/" + program;
      if (isExecutableFile(candidate)) return candidate;
    }
    start = end + 1;
  }
  return {};
}

void writeError(int fd, int error) {
  while (write(fd, &error, sizeof error) < 0 && errno == EINTR) {
  }
}

// The highest descriptor number the process may hold, plus one (for the fallback below).
int descriptorLimit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > INT_MAX)
    return 65536;
  return static_cast<int>(limit.rlim_cur);
}

// Closes every descriptor from 3 on except `keep` (async-signal-safe): close_range where the
// kernel has it, else one close per possible descriptor number.
void closeInheritedDescriptors(int keep, int limit) {
#if defined(SYS_close_range)
  const bool below = keep <= 3 || syscall(SYS_close_range, 3u, static_cast<unsigned>(keep - 1), 0u) == 0;
  const unsigned above = keep >= 3 ? static_cast<unsigned>(keep) + 1 : 3u;
  if (below && syscall(SYS_close_range, above, ~0u, 0u) == 0) return;
#endif
  for (int fd = 3; fd < limit; ++fd) {
    if (fd != keep) close(fd);
  }
}

// Starts `file` with argv {name, argument} in a session of its own and returns without
// waiting for it: an intermediate child starts it and exits at once, so the opener is
// reparented and reaped by init and never lingers as a child of the host. The opener
// inherits only descriptors 0, 1 and 2 of the host: every other one (the host's files,
// sockets and pipes, whether or not they are close-on-exec) is closed before the exec. A
// close-on-exec pipe carries a failed exec's errno back; it reads end of file once the exec
// succeeded. Only async-signal-safe calls run between fork and exec (the host has threads),
// so every buffer is prepared before forking.
intptr_t startDetached(const std::string& file, const std::string& name, const std::string& argument) {
  char* argv[] = {const_cast<char*>(name.c_str()), const_cast<char*>(argument.c_str()), nullptr};
  const int limit = descriptorLimit();
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return kOpenNoResources;
  const pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    return kOpenNoResources;
  }
  if (child == 0) {
    close(report[0]);
    const pid_t opener = fork();
    if (opener == 0) {
      setsid();
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      closeInheritedDescriptors(report[1], limit);
      execve(file.c_str(), argv, environ);
      writeError(report[1], errno);
      _exit(127);
    }
    if (opener < 0) writeError(report[1], errno);
    _exit(0);
  }
  close(report[1]);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t n;
  do {
    n = read(report[0], &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  close(report[0]);
  if (n == 0) return kOpenStarted;
  if (n == static_cast<ssize_t>(sizeof error) && (error == EAGAIN || error == ENOMEM)) return kOpenNoResources;
  return kOpenNoAssociation;
}

}  // namespace

intptr_t shellOpen(const char* path) {
  const std::string& program = openerProgram();
  const std::string file = resolveProgram(program);
  if (file.empty()) return kOpenNoAssociation;
  // A relative path beginning with '-' would read as an option of the opener.
  const std::string argument = path[0] == '-' ? std::string("./") + path : std::string(path);
  return startDetached(file, program, argument);
}

void setOpenerProgram(const char* program) { openerProgram() = program != nullptr ? program : kDefaultOpener; }

}  // namespace kovra::diagnostics
