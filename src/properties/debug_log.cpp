#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "properties/properties.h"
#include "text/console.h"
#include "text/conversions.h"

namespace kovra::properties {
namespace {

// The scratch location of this platform, like the scratch drive of the Windows build
// ("B:\\debug_CLIB.txt"). The directory is shared, so the file is opened without following
// a symbolic link and without blocking, and written only when it is a regular file of this
// user: a planted link, FIFO or foreign file can neither redirect the appends nor hang the
// host.
constexpr const char* kDefaultPath = "/tmp/debug_CLIB.txt";
constexpr const char* kTextLineEnd = "\n";

std::string& logPath() {
  static std::string path = kDefaultPath;
  return path;
}

void appendToFile(const std::string& path, const std::string& line) {
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid()) {
    close(fd);
    return;
  }
  for (size_t done = 0; done < line.size();) {
    const ssize_t n = write(fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
}

}  // namespace

void appendCreationLine(const bNode* owner, const char* name8) {
  std::string line = owner != nullptr ? std::string(owner->label, strnlen(owner->label, sizeof owner->label))
                                      : console::gbk("未知寄主");
  line += console::gbk("  属性->");
  line += text::utf8ToOem(name8);
  line += kTextLineEnd;
  appendToFile(logPath(), line);
}

void setDebugLogPath(const char* path) { logPath() = path != nullptr ? path : kDefaultPath; }

}  // namespace kovra::properties
