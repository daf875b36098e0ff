#pragma once
// The conversions between 8-bit channel values and linear light that the
// picture stretches (resample.h, box_average.h) share.
//
// An 8-bit value v stands for the linear-light value (v / 255)^2.2. It is
// decoded either to a float, or to a 32-bit fixed-point number of
// kFixedOne-ths, which sums of many values add exactly as 64-bit integers.
// A linear-light value is encoded back to the 8-bit value nearest to
// lin^(1/2.2) * 255, a half rounded up, exactly for every float.
//
// The tables are built on first use (about 7 KB) and never change; they may
// be read from any thread.

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "pixels are read and written as the bytes B, G, R, X");

namespace platform::linear_light {

// Linear light 1 (the decoding of 255) in fixed point.
inline constexpr std::uint32_t kFixedOne = 0xFFFFFFFFu;

// Encoding looks at the float's bits: values from 2^-20 to 1 fall into
// buckets of 8 mantissa bits (a relative width of at most 1/256). Two
// neighbouring decision thresholds ((k - 0.5) / 255)^2.2 lie at least 0.8%
// apart, so a bucket holds at most one of them, and one comparison after the
// table lookup gives the exact result. Everything below 2^-20 (the first
// threshold is about 1.1e-6) encodes to 0.
inline constexpr std::uint32_t kBucketShift = 23 - 8;
inline constexpr std::uint32_t kLowestBits = 0x35800000u;  // 2^-20
inline constexpr std::uint32_t kOneBits = 0x3F800000u;     // 1.0f
static_assert(std::bit_cast<std::uint32_t>(0x1p-20f) == kLowestBits);
static_assert(std::bit_cast<std::uint32_t>(1.0f) == kOneBits);
inline constexpr std::size_t kBucketCount = ((kOneBits - kLowestBits) >> kBucketShift) + 1;

struct Tables {
  // decode[v]: (v / 255)^2.2 as the nearest float.
  std::array<float, 256> decode{};
  // fixed[v]: (v / 255)^2.2 * kFixedOne, rounded to the nearest integer.
  std::array<std::uint32_t, 256> fixed{};
  // threshold[k], 1 <= k <= 255: the smallest float whose encoding is k or
  // more. threshold[256] is infinite, threshold[0] unused.
  std::array<float, 257> threshold{};
  // The encoding of the lowest value of each bucket.
  std::array<std::uint8_t, kBucketCount> bucket_base{};
};

const Tables& GetTables();

// The 8-bit encoding of `v`, which lies in [0, 1].
inline std::uint8_t EncodeUnit(const Tables& t, float v) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
  const std::uint32_t bucket = (std::max(bits, kLowestBits) - kLowestBits) >> kBucketShift;
  const unsigned base = t.bucket_base[bucket];
  return static_cast<std::uint8_t>(base + (v >= t.threshold[base + 1] ? 1u : 0u));
}

// The 8-bit encoding of `lin`, clamped to [0, 1] first (NaN counts as 0).
inline std::uint8_t Encode(const Tables& t, float lin) {
  return EncodeUnit(t, std::min(std::max(0.0f, lin), 1.0f));  // max(0, NaN) is 0
}

// The 8-bit encoding of the mean of values whose fixed-point sum is `sum`
// (below 2^63), given `per_sum` = 1 / (the count of values * kFixedOne).
// The mean is rounded to a float before it is encoded, as the float stretch
// encodes its float sums. The result depends on nothing but `sum` and
// `per_sum`.
inline std::uint8_t EncodeFixedMean(const Tables& t, std::uint64_t sum, double per_sum) {
  const double mean = static_cast<double>(static_cast<std::int64_t>(sum)) * per_sum;
  return EncodeUnit(t, std::min(static_cast<float>(mean), 1.0f));
}

}  // namespace platform::linear_light
