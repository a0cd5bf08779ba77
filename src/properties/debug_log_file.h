// The platform part of the debug log: its default location and the file the lines go to.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kovra::properties {

// Where the log goes unless a path is set: "B:\\debug_CLIB.txt" on Windows; elsewhere
// debug_CLIB.txt in the user's state folder ($XDG_STATE_HOME/kovra, by default
// ~/.local/state/kovra). Empty when there is no such place (no log).
std::string defaultDebugLogPath();

// The log file, opened for appending (UTF-8 path), created when missing. Opening checks it:
// never blocks, never follows a link into another file, and keeps only a regular file that
// has no other name (a hard link elsewhere would carry the appends into a file the log does
// not own); a file that fails the checks stays closed and takes nothing. Best effort and
// silent throughout. With `makeFolders`, missing folders of the path are created first, each
// readable by this user only (POSIX; the default location). Where the platform rotates, a
// file that would grow past its limit is renamed to "<path>.1" (replacing the one before)
// and a new one is started.
class DebugLogFile {
 public:
  // Every line given to append() ends with this.
  static const char kLineEnd[];

  DebugLogFile(const std::string& path, bool makeFolders) noexcept;
  ~DebugLogFile();
  DebugLogFile(const DebugLogFile&) = delete;
  DebugLogFile& operator=(const DebugLogFile&) = delete;

  bool isOpen() const { return handle_ != -1; }

  // Appends whole lines, each ended by kLineEnd; they go into one file.
  void append(std::string_view lines) noexcept;

 private:
  std::string path_;
  intptr_t handle_ = -1;  // file descriptor or HANDLE; -1 when closed
  uint64_t size_ = 0;     // bytes in the file as far as this object knows
};

}  // namespace kovra::properties
