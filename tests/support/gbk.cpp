#include "support/gbk.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace kovra::test {
namespace {

// Converts `in`; where a byte cannot be converted, `escapeBad` shows it as \xNN and goes
// on after it, otherwise the conversion throws.
std::string convert(const std::string& in, const char* to, const char* from, bool escapeBad) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  std::string out;
  char* inPtr = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  char buffer[4096];
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    const int error = errno;
    out.append(buffer, sizeof buffer - outLeft);
    if (rc != static_cast<size_t>(-1) || error == E2BIG) continue;
    if (!escapeBad) {
      iconv_close(cd);
      throw std::runtime_error(std::string("not valid ") + from + ": " + in);
    }
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(*inPtr));
    out += escaped;
    ++inPtr;
    --inLeft;
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string gbkToUtf8(const std::string& gbk) { return convert(gbk, "UTF-8", "CP936", false); }
std::string utf8ToGbk(const std::string& utf8) { return convert(utf8, "CP936", "UTF-8", false); }
std::string gbkToUtf8Readable(const std::string& gbk) { return convert(gbk, "UTF-8", "CP936", true); }

}  // namespace kovra::test
