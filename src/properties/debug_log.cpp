#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "properties/debug_log_file.h"
#include "properties/properties.h"
#include "text/console.h"

namespace kovra::properties {
namespace {

// The path set for the log; empty: the platform's default, looked up when the file opens.
std::string& setPath() {
  static std::string path;
  return path;
}

// The log of the export call running on this thread: opened with its first line, written in
// batches of whole lines, closed when the call's session ends.
struct Session {
  int depth = 0;        // sessions open on this thread (an export may call another's code)
  bool opened = false;  // the file was opened (or refused) in this session
  std::unique_ptr<DebugLogFile> file;
  std::string pending;  // lines not yet written
};
thread_local Session tSession;

constexpr size_t kBatchBytes = 64 * 1024;

std::unique_ptr<DebugLogFile> openLog() {
  const bool useDefault = setPath().empty();
  return std::make_unique<DebugLogFile>(useDefault ? defaultDebugLogPath() : setPath(), useDefault);
}

void writePending(Session& session) noexcept {
  if (session.file != nullptr && !session.pending.empty()) session.file->append(session.pending);
  session.pending.clear();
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

void appendCreationLine(const bNode* owner, std::string_view oemName) {
  try {
    std::string line;
    if (owner != nullptr) {
      appendEscaped(line, std::string_view(owner->label, strnlen(owner->label, sizeof owner->label)));
    } else {
      line = text::console::gbk("未知寄主");
    }
    line += text::console::gbk("  属性->");
    appendEscaped(line, oemName);
    line += DebugLogFile::kLineEnd;
    Session& session = tSession;
    if (session.depth == 0) {  // outside an export's session: a file for the one line
      const std::unique_ptr<DebugLogFile> file = openLog();
      file->append(line);
      return;
    }
    if (!session.opened) {
      session.opened = true;
      session.file = openLog();
    }
    if (session.file == nullptr || !session.file->isOpen()) return;
    if (session.pending.size() + line.size() > kBatchBytes) writePending(session);
    session.pending += line;
  } catch (...) {
    // out of memory for the line: the log is best effort
  }
}

void setDebugLogPath(const char* path) {
  try {
    setPath() = path != nullptr ? path : "";
  } catch (...) {
  }
}

DebugLogSession::DebugLogSession() noexcept { ++tSession.depth; }

DebugLogSession::~DebugLogSession() {
  Session& session = tSession;
  if (--session.depth > 0) return;
  writePending(session);
  session.file.reset();
  session.opened = false;
  std::string().swap(session.pending);
}

}  // namespace kovra::properties
