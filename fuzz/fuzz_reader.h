// Reads a fuzz input as bytes, big-endian int32 and float bit patterns; past the end every
// read gives zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kovra/records.h"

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

// polyCount + 1 faces over loopCount + 1 corners: mostly ranges inside the corners, some
// with any int32 loopstart or totloop (negative, overflowing, past the corners).
inline std::vector<MPoly> damagedFaces(Reader& in, int polyCount, int loopCount) {
  std::vector<MPoly> polys(static_cast<size_t>(polyCount) + 1);
  for (auto& poly : polys) {
    const uint8_t shape = in.byte();
    poly.loopstart = (shape & 0x80) ? in.int32() : in.byte() % (loopCount + 1);
    const int room = poly.loopstart >= 0 && poly.loopstart <= loopCount ? loopCount - poly.loopstart : 8;
    poly.totloop = (shape & 0x40) ? in.int32() : in.byte() % (room + 2);
  }
  return polys;
}

}  // namespace kovra::fuzz
