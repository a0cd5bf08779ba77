// GBK <-> UTF-8 for tests: expected messages are written in UTF-8 and compared with the
// GBK bytes the library emits.
#pragma once

#include <string>

namespace kovra::test {

// Exact conversions; each throws std::runtime_error on bytes the source encoding lacks.
std::string gbkToUtf8(const std::string& gbk);
std::string utf8ToGbk(const std::string& utf8);

// For reading only: what decodes as GBK becomes UTF-8, every other byte shows as \xNN.
std::string gbkToUtf8Readable(const std::string& gbk);

}  // namespace kovra::test
