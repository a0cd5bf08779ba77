// The platform part of the debug log: its default location and appending one line to it.
#pragma once

#include <string>
#include <string_view>

namespace kovra::properties {

// Where the log goes unless a path is set: "B:\\debug_CLIB.txt" on Windows, the scratch
// folder elsewhere.
const char* defaultDebugLogPath();

// Appends `line` and a text-mode line end to the file at `path` (UTF-8), creating it when
// missing. Best effort and silent; never blocks, never follows a link into another file,
// and writes only into a regular file that has no other name (a hard link elsewhere would
// carry the appends into a file the log does not own).
void appendLogLine(const std::string& path, std::string_view line);

}  // namespace kovra::properties
