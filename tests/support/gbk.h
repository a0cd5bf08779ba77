// GBK <-> UTF-8 for tests: expected messages are written in UTF-8 and compared with the
// GBK bytes the library emits.
#pragma once

#include <string>

namespace kovra::test {

std::string gbkToUtf8(const std::string& gbk);
std::string utf8ToGbk(const std::string& utf8);

}  // namespace kovra::test
