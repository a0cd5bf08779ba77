#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "properties/debug_log_file.h"

namespace kovra::properties {
namespace {

// A file never grows past this: the write that would take it past starts a new file.
constexpr uint64_t kRotateBytes = uint64_t(1) << 20;

bool isAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

// The home folder: $HOME, or the password database's entry for this user.
std::string homeFolder() {
  const char* home = std::getenv("HOME");
  if (isAbsolute(home)) return home;
  const long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(hint > 0 ? static_cast<size_t>(hint) : 16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return "";
  return isAbsolute(found->pw_dir) ? found->pw_dir : "";
}

// Opens `path` for appending without following a symbolic link and without blocking (a FIFO
// nobody reads), and keeps it only when it is a regular file of this user with a single
// link. The file's size goes to `size`. -1 when refused.
int openChecked(const std::string& path, uint64_t& size) {
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid() ||
      status.st_nlink != 1) {
    close(fd);
    return -1;
  }
  size = static_cast<uint64_t>(status.st_size);
  return fd;
}

// Creates the missing folders above the file `path`, each with mode 0700; folders that
// exist are left as they are.
void makeParentFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) == 0) chmod(folder.c_str(), 0700);  // whatever the umask
  }
}

}  // namespace

const char DebugLogFile::kLineEnd[] = "\n";

// The per-user state folder of the XDG base directories; a relative $XDG_STATE_HOME is
// ignored, as they prescribe.
std::string defaultDebugLogPath() {
  try {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (isAbsolute(state)) return std::string(state) + "/kovra/debug_CLIB.txt";
    const std::string home = homeFolder();
    return home.empty() ? home : home + "/.local/state/kovra/debug_CLIB.txt";
  } catch (...) {
    return std::string();
  }
}

DebugLogFile::DebugLogFile(const std::string& path, bool makeFolders) noexcept {
  try {
    if (path.empty()) return;
    path_ = path;
    int fd = openChecked(path_, size_);
    if (fd < 0 && errno == ENOENT && makeFolders) {
      makeParentFolders(path_);
      fd = openChecked(path_, size_);
    }
    handle_ = fd;
  } catch (...) {
  }
}

DebugLogFile::~DebugLogFile() {
  if (handle_ != -1) close(static_cast<int>(handle_));
}

void DebugLogFile::append(std::string_view lines) noexcept {
  if (handle_ == -1) return;
  if (size_ > 0 && size_ + lines.size() > kRotateBytes) {
    // Renames the file only while its name still leads to it, then starts the new one.
    struct stat named, opened;
    try {
      if (lstat(path_.c_str(), &named) == 0 && fstat(static_cast<int>(handle_), &opened) == 0 &&
          named.st_dev == opened.st_dev && named.st_ino == opened.st_ino &&
          rename(path_.c_str(), (path_ + ".1").c_str()) == 0) {
        close(static_cast<int>(handle_));
        handle_ = openChecked(path_, size_);
        if (handle_ == -1) return;
      }
    } catch (...) {  // no memory for the name: the file goes on as it is
    }
  }
  for (size_t done = 0; done < lines.size();) {
    const ssize_t n = write(static_cast<int>(handle_), lines.data() + done, lines.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
    size_ += static_cast<uint64_t>(n);
  }
}

}  // namespace kovra::properties
