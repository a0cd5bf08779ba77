/*
 * Converts whole strings between CP936 and UTF-8 with one iconv call; the two public functions
 * differ only in direction, and input that cannot be converted throws.
 */
#include "support/gbk.h"

#include <iconv.h>

#include <stdexcept>

namespace kovra::test {
namespace {

std::string convert(const std::string& in, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  // Sized for growth in one pass: 10 input bytes get 56 bytes of room, and outLeft then tells how
  // much to trim.
  std::string out(in.size() * 4 + 16, '\0');
  char* inPtr = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) throw std::runtime_error(std::string("not valid ") + from + ": " + in);
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace

std::string gbkToUtf8(const std::string& gbk) { return convert(gbk, "UTF-8", "CP936"); }
std::string utf8ToGbk(const std::string& utf8) { return convert(utf8, "CP936", "UTF-8"); }

}  // namespace kovra::test
