/*
 * Builds the shared tables once, on first use. It fills them with the decoded gamma values and the
 * thresholds between neighbouring 8-bit codes. For each bucket it also stores the code of the
 * bucket's lowest value, which EncodeUnit then corrects with one comparison.
 */
#include "platform/linear_light.h"

#include <cmath>
#include <limits>

namespace platform::linear_light {
namespace {

constexpr double kGamma = 2.2;

Tables BuildTables() {
  Tables t;
  for (int v = 0; v < 256; ++v) {
    const double lin = std::pow(v / 255.0, kGamma);
    t.decode[v] = static_cast<float>(lin);
    t.fixed[v] = static_cast<std::uint32_t>(std::llround(lin * kFixedOne));
  }
  for (int k = 1; k < 256; ++k) {
    const double exact = std::pow((k - 0.5) / 255.0, kGamma);
    float f = static_cast<float>(exact);
    // Rounds the threshold up to the first float at or above the exact midpoint, so a float just
    // below it still encodes to k - 1.
    if (static_cast<double>(f) < exact) f = std::nextafter(f, 2.0f);
    t.threshold[k] = f;
  }
  t.threshold[256] = std::numeric_limits<float>::infinity();
  int base = 0;
  for (std::size_t b = 0; b < kBucketCount; ++b) {
    const float low = std::bit_cast<float>(kLowestBits + static_cast<std::uint32_t>(b << kBucketShift));
    while (base < 255 && t.threshold[base + 1] <= low) ++base;
    t.bucket_base[b] = static_cast<std::uint8_t>(base);
  }
  return t;
}

}  // namespace

const Tables& GetTables() {
  static const Tables tables = BuildTables();
  return tables;
}

}  // namespace platform::linear_light
