#include <cstring>
#include <string>
#include <string_view>

#include "properties/debug_log_file.h"
#include "properties/properties.h"
#include "text/console.h"
#include "text/conversions.h"

namespace kovra::properties {
namespace {

std::string& logPath() {
  static std::string path = defaultDebugLogPath();
  return path;
}

// Appends `text` with every byte below 0x20 written as an escape (\n, \r, \xHH), so that a
// name can neither end its line nor forge another. The multi-byte characters of UTF-8 and
// GBK never hold such bytes; the backslash itself stays as it is, being a GBK trail byte.
void appendEscaped(std::string& line, std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20) {
      line.push_back(c);
    } else if (c == '\n') {
      line += "\\n";
    } else if (c == '\r') {
      line += "\\r";
    } else {
      const char escape[] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
      line.append(escape, sizeof escape);
    }
  }
}

}  // namespace

void appendCreationLine(const bNode* owner, const char* name8) {
  try {
    std::string line;
    if (owner != nullptr) {
      appendEscaped(line, std::string_view(owner->label, strnlen(owner->label, sizeof owner->label)));
    } else {
      line = text::console::gbk("未知寄主");
    }
    line += text::console::gbk("  属性->");
    appendEscaped(line, text::utf8ToOem(name8));
    appendLogLine(logPath(), line);
  } catch (...) {
    // out of memory for the line: the log is best effort
  }
}

void setDebugLogPath(const char* path) { logPath() = path != nullptr ? path : defaultDebugLogPath(); }

}  // namespace kovra::properties
