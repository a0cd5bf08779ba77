// Reads a fuzz input as bytes, big-endian int32 and float bit patterns; past the end every
// read gives zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kovra::fuzz {

struct Reader {
  const uint8_t* data;
  size_t size;
  uint8_t byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  int32_t int32() {
    int32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | byte();
    return value;
  }
  float real() {
    const int32_t bits = int32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
};

}  // namespace kovra::fuzz
