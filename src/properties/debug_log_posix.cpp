#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "properties/debug_log_file.h"

namespace kovra::properties {

// The scratch location of this platform, like the scratch drive of the Windows build. The
// directory is shared, so the file is opened without following a symbolic link and without
// blocking, and written only when it is a regular file of this user with a single link: a
// planted link, FIFO, hard link or foreign file can neither redirect the appends nor hang
// the host.
const char* defaultDebugLogPath() { return "/tmp/debug_CLIB.txt"; }

void appendLogLine(const std::string& path, std::string_view line) {
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid() ||
      status.st_nlink != 1) {
    close(fd);
    return;
  }
  std::string bytes(line);
  bytes += '\n';
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
}

}  // namespace kovra::properties
