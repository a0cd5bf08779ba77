#include "text/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <locale>
#include <optional>

namespace kovra::text {
namespace {

constexpr const char* kWideName = "WCHAR_T";

// One open converter per direction and encoding, kept for the life of the library.
class Converter {
 public:
  Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
  ~Converter() {
    if (usable()) iconv_close(handle_);
  }
  // A copy would close the same handle twice.
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool usable() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

  // Converts as much as possible; on an unconvertible unit calls onBad(in, left) which
  // emits a replacement and returns how many input bytes to skip.
  template <typename OnBad>
  void run(const char* in, size_t inLeft, std::string& out, OnBad onBad) {
    // Returns the descriptor to its initial state, so nothing from the previous text affects this
    // one.
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    char buffer[256];
    while (inLeft > 0) {
      char* outPtr = buffer;
      size_t outLeft = sizeof buffer;
      char* inPtr = const_cast<char*>(in);
      size_t rc = iconv(handle_, &inPtr, &inLeft, &outPtr, &outLeft);
      // Saved at once, because the append below may allocate and change errno.
      const int error = errno;
      // iconv can produce output before it fails, so the bytes are kept whatever the result.
      out.append(buffer, static_cast<size_t>(outPtr - buffer));
      in = inPtr;
      if (rc != static_cast<size_t>(-1)) break;
      // The buffer is full and the input pointer already stands at the next unit. For example, 600
      // output bytes of two-byte characters take rounds of 256, 256 and 88.
      if (error == E2BIG) continue;
      size_t skip = onBad(out, in, inLeft);  // EILSEQ or EINVAL (truncated input)
      in += skip;
      // The skip must lie between 1 and inLeft: zero could repeat forever, and more would wrap the
      // unsigned count.
      inLeft -= skip;
      iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    }
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    // Null input writes out any closing shift sequence the encoding needs.
    iconv(handle_, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
  }

 private:
  iconv_t handle_;
};

const char* pickLegacyName() {
  // CP936 is Windows' own table (0x80 = euro sign); older iconv builds only know GBK.
  iconv_t probe = iconv_open("CP936", kWideName);
  if (probe != reinterpret_cast<iconv_t>(-1)) {
    iconv_close(probe);
    return "CP936";
  }
  return "GBK";
}

// The iconv name of the legacy encoding that stands for the ANSI and OEM pages here.
const char* legacyEncodingName() {
  static const char* name = pickLegacyName();
  return name;
}

Converter& toLegacy() {
  static Converter converter(legacyEncodingName(), kWideName);
  return converter;
}

Converter& fromLegacy() {
  static Converter converter(kWideName, legacyEncodingName());
  return converter;
}

// The locale the wide console stream holds, as a real stream holds its imbued locale; the
// first installed of the Simplified-Chinese names, looked up once (the set of installed
// locales does not change under us).
std::optional<std::locale> findChineseLocale() {
  static const char* const kNames[] = {"zh_CN.GBK", "zh_CN.gbk", "zh_CN.GB18030", "zh_CN.gb18030", "zh_CN.UTF-8",
                                       "zh_CN.utf8", "zh_CN"};
  for (const char* name : kNames) {
    try {
      return std::locale(name);
    } catch (...) {
      // not installed: try the next name
    }
  }
  return std::nullopt;
}

}  // namespace

std::string wideToCodePage(std::wstring_view text, CodePage) {
  std::string out;
  out.reserve(text.size() * 2);
  Converter& converter = toLegacy();
  if (!converter.usable()) {
    // Where wchar_t is signed, a negative unit would otherwise pass as ASCII.
    for (wchar_t c : text) out.push_back(c >= 0 && c < 0x80 ? static_cast<char>(c) : '?');
    return out;
  }
  converter.run(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t), out,
                [](std::string& o, const char*, size_t left) {
                  o.push_back('?');
                  // Skipping a whole unit keeps the remaining input aligned to wchar_t.
                  return left < sizeof(wchar_t) ? left : sizeof(wchar_t);
                });
  return out;
}

std::wstring codePageToWide(std::string_view bytes, CodePage) {
  std::string raw;
  Converter& converter = fromLegacy();
  if (!converter.usable()) {
    std::wstring out;
    for (unsigned char c : bytes) out.push_back(c < 0x80 ? static_cast<wchar_t>(c) : L'?');
    return out;
  }
  converter.run(bytes.data(), bytes.size(), raw, [](std::string& o, const char*, size_t) {
    const wchar_t question = L'?';
    o.append(reinterpret_cast<const char*>(&question), sizeof question);
    // Only one byte is skipped, since the next may begin a valid character: 0x81 0x20 becomes '?'
    // and a space.
    return size_t{1};
  });
  std::wstring out(raw.size() / sizeof(wchar_t), L'\0');
  std::memcpy(out.data(), raw.data(), out.size() * sizeof(wchar_t));
  return out;
}

bool holdChineseLocale() {
  static const std::optional<std::locale> locale = findChineseLocale();
  return locale.has_value();
}

}  // namespace kovra::text
