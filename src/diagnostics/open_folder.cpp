#include <cstdio>

#include "diagnostics/diagnostics.h"
#include "diagnostics/shell_open.h"
#include "text/console.h"

namespace kovra::diagnostics {

intptr_t openFolder(const char* path) {
  try {
    text::console::print(" c文件夹路径= %s \n", path != nullptr ? path : "(null)");
    if (path == nullptr || *path == '\0') return kOpenFileNotFound;
    std::fflush(stdout);  // the line comes before anything the opener prints
    return shellOpen(path);
  } catch (...) {  // out of memory for the strings
    return kOpenNoResources;
  }
}

}  // namespace kovra::diagnostics
