// The curve fit (ΔΔB3Line) against the dense Gauss-Jordan elimination, bit for bit: keys of
// any bit pattern or from a palette of zeros of both signs, repeats, subnormals, values whose
// sums overflow, y above 100000, NaN and infinities; any segment sample counts (0 and
// negative included) and sample limits around their sum. Then the same call on lists
// shorter than the point count, which must stay inside them. Any difference aborts (a NaN
// for a NaN counts as the same, whatever its sign).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../tests/support/chain_reference.h"
#include "fuzz_reader.h"
#include "kovra/chain.h"

using namespace kovra;

using kovra::fuzz::Reader;

namespace {

float coordinate(Reader& in) {
  const uint8_t kind = in.byte();
  switch (kind % 16) {
    case 0: return 0.0f;
    case 1: return -0.0f;
    case 2: return 1.0e-41f * static_cast<float>(kind % 7);
    case 3: return (kind & 0x80) ? 3.0e38f : -3.0e38f;
    case 4: return 250000.0f;
    case 5: return in.real();
    case 6: return (kind & 0x80) ? std::nanf("") : -INFINITY;
    default: return static_cast<float>(static_cast<int8_t>(in.byte())) * 0.5f;
  }
}

// Every coordinate the same bits, or NaN in both: which NaN an operation with two NaN
// operands passes on (its sign) follows the operand order the compiler picks for a
// commutative operation, which no source order fixes.
bool sameBits(const Vv& a, const Vv& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (int c = 0; c < 3; ++c) {
      const float x = a[i].data()[c], y = b[i].data()[c];
      if (std::memcmp(&x, &y, sizeof x) != 0 && !(std::isnan(x) && std::isnan(y))) return false;
    }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const int32_t n = static_cast<int32_t>(in.byte() % 44) - 2;  // a few below 3 points
  Vv keys(static_cast<std::size_t>(std::max(n, 1)));
  for (v& key : keys) key = (in.byte() % 8 == 0 && &key != keys.data()) ? (&key)[-1] : v{coordinate(in), coordinate(in), coordinate(in)};
  Vi samples(static_cast<std::size_t>(std::max(n - 1, 1)));
  int32_t total = 0;
  for (int32_t& s : samples) {
    s = static_cast<int32_t>(in.byte() % 11) - 1;
    total += std::max(s, 0);
  }
  const int32_t around = static_cast<int32_t>(in.byte() % 8) - 4;
  const int32_t limit = std::max(0, total + around + (in.byte() & 1) * n);
  const std::size_t room = static_cast<std::size_t>(std::max({limit, total, 1}));

  Vv library(room, v(7.0f)), reference(room, v(7.0f));
  Vv points = keys;
  Vi counts = samples;
  ΔΔB3Line(n, limit, &points, &counts, &library);
  test::reference::b3Line(n, limit, keys, samples, reference);
  if (!sameBits(library, reference)) std::abort();

  // Lists shorter than the point count and an output shorter than the samples: the call
  // reads and writes inside them (AddressSanitizer watches).
  Vv fewPoints(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(in.byte() % (keys.size() + 1)));
  Vi fewCounts(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(in.byte() % (samples.size() + 1)));
  Vv fewOut(in.byte() % (room + 1));
  ΔΔB3Line(n, limit, &fewPoints, &fewCounts, &fewOut);
  ΔΔB3Line(n, limit, nullptr, nullptr, &fewOut);
  return 0;
}
