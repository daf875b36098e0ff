#include "texture/dxt/colour_block.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "texture/dxt/card_decoders.h"

namespace dxt {
namespace {

constexpr int kPixels = 16;
constexpr int kRedLevels = 31;  // the top 5:6:5 value of each channel
constexpr int kGreenLevels = 63;
constexpr int kBlueLevels = 31;

int Widen5(int v) { return (v << 3) | (v >> 2); }
int Widen6(int v) { return (v << 2) | (v >> 4); }

// An endpoint on the 5:6:5 grid.
struct Endpoint {
  int r = 0, g = 0, b = 0;  // 0-31, 0-63, 0-31

  std::uint16_t Packed() const { return static_cast<std::uint16_t>((r << 11) | (g << 5) | b); }
};

// ------------------------------------------------------------ decoders

// What the fit knows of the decoders (card_decoders.h), for one channel:
// for every pair of grid values p, q, the six decoders' palette entry 2 of
// that channel (entry 3 is entry 2 of q, p); and for every 8-bit value the
// best encodings of that value alone. Errors here are nine times the sum
// over the six decoders of the squared errors: whole numbers, since the
// exact decoder's entries are thirds.
struct ChannelMix {
  int stride = 0;  // grid values: 32 or 64
  std::array<float, 64> widened{};
  // [p * stride + q]: the mean of the decoders' entries, and their variance.
  std::vector<std::array<float, 2>> middle;
  // The grid value nearest to each 8-bit value as an endpoint, and the pair
  // whose entry 2 comes nearest, each with its error.
  std::array<int, 256> alone{};
  std::array<std::int32_t, 256> alone_error{};
  std::array<std::array<int, 2>, 256> third{};
  std::array<std::int32_t, 256> third_error{};
};

constexpr int kDecoders = static_cast<int>(kCardDecoders.size());
// The tables below find the truncating decoder's entry at its own place.
static_assert(kCardDecoders[static_cast<int>(CardDecoder::kTruncating)] == CardDecoder::kTruncating);

// Channel 0 red, 1 green, 2 blue.
ChannelMix MakeChannelMix(int channel) {
  const int levels = channel == 1 ? kGreenLevels : kRedLevels;
  const int shift = channel == 0 ? 11 : channel == 1 ? 5 : 0;
  ChannelMix m;
  m.stride = levels + 1;
  m.middle.resize(static_cast<std::size_t>(m.stride * m.stride));
  m.alone_error.fill(std::numeric_limits<std::int32_t>::max());
  m.third_error.fill(std::numeric_limits<std::int32_t>::max());
  std::array<std::int32_t, 256> third_truncating{};  // the truncating decoder's share, which breaks ties
  for (int p = 0; p <= levels; ++p) {
    const int widened = channel == 1 ? Widen6(p) : Widen5(p);
    m.widened[p] = static_cast<float>(widened);
    for (int target = 0; target < 256; ++target) {
      const std::int32_t error = 9 * kDecoders * (widened - target) * (widened - target);
      if (error < m.alone_error[target]) {
        m.alone_error[target] = error;
        m.alone[target] = p;
      }
    }
    for (int q = 0; q <= levels; ++q) {
      // Each decoder's entry 2 in thirds.
      std::array<int, kDecoders> thirds{};
      for (int d = 0; d < kDecoders; ++d) {
        const double v = DecodeCardPalette(static_cast<std::uint16_t>(p << shift),
                                           static_cast<std::uint16_t>(q << shift), kCardDecoders[d])[2][channel];
        thirds[d] = static_cast<int>(std::lround(3.0 * v));
      }
      std::int64_t sum = 0, squares = 0;
      for (const int t : thirds) {
        sum += t;
        squares += std::int64_t{t} * t;
      }
      const double mean = static_cast<double>(sum) / (3 * kDecoders);
      m.middle[static_cast<std::size_t>(p * m.stride + q)] = {
          static_cast<float>(mean), static_cast<float>(static_cast<double>(squares) / (9 * kDecoders) - mean * mean)};
      // Only values near the entries can be matched best by this pair: every
      // value has a pair within 2 of it under every decoder.
      constexpr int kReach = 4;
      const int centre = static_cast<int>(sum / (3 * kDecoders));
      for (int target = std::max(0, centre - kReach); target <= std::min(255, centre + kReach); ++target) {
        std::int32_t error = 0;
        for (const int t : thirds) error += (t - 3 * target) * (t - 3 * target);
        const int truncating = thirds[static_cast<int>(CardDecoder::kTruncating)] - 3 * target;
        if (error < m.third_error[target] ||
            (error == m.third_error[target] && truncating * truncating < third_truncating[target])) {
          m.third_error[target] = error;
          m.third[target] = {p, q};
          third_truncating[target] = truncating * truncating;
        }
      }
    }
  }
  return m;
}

struct DecoderMix {
  std::array<ChannelMix, 3> channel;
};

const DecoderMix& Mix() {
  static const DecoderMix mix = {{MakeChannelMix(0), MakeChannelMix(1), MakeChannelMix(2)}};
  return mix;
}

// The four colours of a block as the fit weighs them: for each entry the
// decoders' mean colour, and the mean of their squared distances from it,
// which every pixel that takes the entry adds to its error (so that a
// pixel's error is the mean of its squared errors under the six decoders).
struct Palette {
  std::array<std::array<float, 3>, 4> colour{};
  std::array<float, 4> spread{};
};

Palette MakePalette(const Endpoint& e0, const Endpoint& e1) {
  const DecoderMix& mix = Mix();
  const std::array<int, 3> a = {e0.r, e0.g, e0.b};
  const std::array<int, 3> b = {e1.r, e1.g, e1.b};
  Palette p;
  for (int c = 0; c < 3; ++c) {
    const ChannelMix& m = mix.channel[c];
    const auto& two = m.middle[static_cast<std::size_t>(a[c] * m.stride + b[c])];
    const auto& three = m.middle[static_cast<std::size_t>(b[c] * m.stride + a[c])];
    p.colour[0][c] = m.widened[a[c]];
    p.colour[1][c] = m.widened[b[c]];
    p.colour[2][c] = two[0];
    p.colour[3][c] = three[0];
    p.spread[2] += two[1];
    p.spread[3] += three[1];
  }
  return p;
}

// The distinct colours of a block, each with the number of its pixels, as
// floats a channel at a time (exact, being small integers), four colours to a
// vector; the lanes past the last colour are 0 and weigh nothing.
struct Points {
  int count = 0;
  alignas(16) std::array<float, kPixels> r{}, g{}, b{}, w{};
  std::array<int, kPixels> of_pixel;    // pixel -> its colour; each written before it is read
  std::array<double, kPixels> along;    // place on the principal axis (past 0), once ordered
  std::array<int, 3> total{};           // the sum of the pixels, each channel
  float scatter = 0;                    // the squared distances of the pixels from their mean, summed
};

// The colours in the order of their first pixel. Each pixel is compared with
// all 16 at once: the lowest pixel of the same colour says whether it is new.
Points DistinctColours(const std::uint8_t* rgb) {
  Points pts;
  // A pixel's key is its three bytes in the low bits (x86 is little-endian),
  // read four at a time and the fourth masked off; the last pixel's fourth
  // byte lies past the block, so its three are copied alone.
  alignas(16) std::array<std::uint32_t, kPixels> key{};
  for (int i = 0; i < kPixels - 1; ++i) {
    std::memcpy(&key[i], rgb + 3 * i, sizeof(std::uint32_t));
    key[i] &= 0xFFFFFFu;
  }
  std::memcpy(&key[kPixels - 1], rgb + 3 * (kPixels - 1), 3);
  __m128i keys[4];
  for (int q = 0; q < 4; ++q) keys[q] = _mm_load_si128(reinterpret_cast<const __m128i*>(key.data() + 4 * q));
  for (int i = 0; i < kPixels; ++i) {
    const __m128i c = _mm_set1_epi32(static_cast<int>(key[i]));
    const __m128i low = _mm_packs_epi32(_mm_cmpeq_epi32(keys[0], c), _mm_cmpeq_epi32(keys[1], c));
    const __m128i high = _mm_packs_epi32(_mm_cmpeq_epi32(keys[2], c), _mm_cmpeq_epi32(keys[3], c));
    const auto same = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
    const int first = std::countr_zero(same);  // bit i is always set
    // Without a branch: a repeated colour writes its own value again.
    const bool is_new = first == i;
    const int k = is_new ? pts.count : pts.of_pixel[first];
    pts.count += is_new ? 1 : 0;
    pts.r[k] = rgb[3 * i];
    pts.g[k] = rgb[3 * i + 1];
    pts.b[k] = rgb[3 * i + 2];
    pts.w[k] += 1.0f;
    pts.of_pixel[i] = k;
  }
  return pts;
}

// A pair of endpoints, the palette index of each distinct colour and the
// error they give.
struct Fit {
  Endpoint e0, e1;
  std::array<int, kPixels> index{};
  float error = std::numeric_limits<float>::infinity();  // as the fit weighs the decoders
};

typedef float Floats4 __attribute__((vector_size(16)));
typedef std::int32_t Ints4 __attribute__((vector_size(16)));

// Colours q to q + 3 of `pts`, as four lanes of each channel and weight.
void LoadLanes(const Points& pts, int q, Floats4& r, Floats4& g, Floats4& b, Floats4& w) {
  std::memcpy(&r, pts.r.data() + q, sizeof(Floats4));
  std::memcpy(&g, pts.g.data() + q, sizeof(Floats4));
  std::memcpy(&b, pts.b.data() + q, sizeof(Floats4));
  std::memcpy(&w, pts.w.data() + q, sizeof(Floats4));
}

// Each colour takes its nearest palette entry as the fit weighs them (the
// lower index on a tie), four colours at a time.
Fit Assign(const Points& pts, const Endpoint& e0, const Endpoint& e1) {
  const Palette p = MakePalette(e0, e1);
  Fit fit{e0, e1, {}, 0};
  Floats4 total = {};
  for (int q = 0; q < pts.count; q += 4) {
    Floats4 r, g, b, w;
    LoadLanes(pts, q, r, g, b, w);
    Floats4 best = {};
    Ints4 index = {};
    for (int i = 0; i < 4; ++i) {
      const Floats4 dr = r - p.colour[i][0];
      const Floats4 dg = g - p.colour[i][1];
      const Floats4 db = b - p.colour[i][2];
      const Floats4 d = (dr * dr + dg * dg + db * db) + p.spread[i];
      if (i == 0) {
        best = d;
      } else {
        const Ints4 closer = d < best;
        best = closer ? d : best;
        index = closer ? i : index;
      }
    }
    total += best * w;
    std::memcpy(fit.index.data() + q, &index, sizeof(Ints4));
  }
  fit.error = (total[0] + total[1]) + (total[2] + total[3]);
  return fit;
}

// The sums a least-squares fit of the endpoints takes from the colours, a
// being three times the weight of endpoint 0 in a colour's palette entry (so
// 3, 0, 2 or 1) and w its number of pixels: s = sum w a, aa = sum w a^2 and
// ax = sum w a x over each channel x.
struct Moments {
  int s = 0, aa = 0;
  std::array<int, 3> ax{};
};

// The grid values nearest to num[c] / den (den > 0) clamped to 0-255, on
// channels of 32, 64 and 32 values: exactly. Value v goes to the largest q
// with q <= v levels / 255 + 1/2, that is q (510 den) <= 2 num levels +
// 255 den. With den at most 144^2 (Solve's determinant) both sides are
// integers below 2^31, so the quotient in doubles is off by far less than
// the 1 / (510 den) by which a fraction falls short of the next integer, and
// a whole quotient comes out exactly: its integer part is the answer.
Endpoint Snap(const std::array<std::int64_t, 3>& num, std::int64_t den) {
  constexpr std::array<int, 3> kLevels = {kRedLevels, kGreenLevels, kBlueLevels};
  const auto step = static_cast<double>(510 * den);
  std::array<int, 3> q{};
  for (int c = 0; c < 3; ++c) {
    if (num[c] <= 0) {
      q[c] = 0;
    } else if (num[c] >= 255 * den) {
      q[c] = kLevels[c];
    } else {
      const std::int64_t top = 2 * num[c] * kLevels[c] + 255 * den;
      q[c] = static_cast<int>(static_cast<double>(top) / step);
    }
  }
  return {q[0], q[1], q[2]};
}

// The endpoints that fit the colours best by least squares for the sums `m`,
// snapped to the grid; false when every colour has the same weights (nothing
// to solve). In thirds every sum is an integer, so the solution is exact:
// with b = 3 - a, A = aa, B = sum w b^2 = 144 - 6 s + aa (16 pixels),
// C = sum w a b = 3 s - aa, X = ax and Y = sum w b x = 3 T - X (T the sum of
// the pixels), endpoint 0 is 3 (B X - C Y) / (A B - C^2) and endpoint 1 is
// 3 (A Y - C X) / (A B - C^2).
bool Solve(const Points& pts, const Moments& m, Endpoint& e0, Endpoint& e1) {
  const std::int64_t aa = m.aa;
  const std::int64_t bb = 9 * kPixels - 6 * m.s + m.aa;
  const std::int64_t ab = 3 * m.s - m.aa;
  const std::int64_t det = aa * bb - ab * ab;
  if (det == 0) return false;
  std::array<std::int64_t, 3> n0{}, n1{};
  for (int c = 0; c < 3; ++c) {
    const std::int64_t x = m.ax[c];
    const std::int64_t y = 3 * pts.total[c] - x;
    n0[c] = 3 * (x * bb - y * ab);
    n1[c] = 3 * (y * aa - x * ab);
  }
  e0 = Snap(n0, det);
  e1 = Snap(n1, det);
  return true;
}

// The sums for the palette entries `index` gives the colours, four colours at
// a time; each sum is an integer below 2^24, so exact in floats.
Moments MomentsOf(const Points& pts, const std::array<int, kPixels>& index) {
  Floats4 s = {}, aa = {}, ar = {}, ag = {}, ab = {};
  for (int q = 0; q < pts.count; q += 4) {
    Ints4 i, a3;
    Floats4 r, g, b, w;
    std::memcpy(&i, index.data() + q, sizeof(Ints4));
    LoadLanes(pts, q, r, g, b, w);
    a3 = i == 0 ? 3 : i == 1 ? 0 : 4 - i;  // entries 0, 1, 2, 3
    const Floats4 a = __builtin_convertvector(a3, Floats4);
    const Floats4 wa = w * a;
    s += wa;
    aa += wa * a;
    ar += wa * r;
    ag += wa * g;
    ab += wa * b;
  }
  const auto sum = [](const Floats4& v) { return static_cast<int>(v[0] + v[1] + v[2] + v[3]); };
  return {sum(s), sum(aa), {sum(ar), sum(ag), sum(ab)}};
}

// Fits the endpoints again to the palette entries chosen, as long as the
// error falls. `fitted` holds the entries the endpoints were fitted to: while
// the colours keep those, a refit would give the same endpoints.
void Polish(const Points& pts, Fit& fit, std::array<int, kPixels> fitted) {
  constexpr int kMaxRounds = 8;
  for (int round = 0; round < kMaxRounds && fit.error > 0; ++round) {
    if (std::equal(fit.index.begin(), fit.index.begin() + pts.count, fitted.begin())) return;
    Endpoint e0, e1;
    if (!Solve(pts, MomentsOf(pts, fit.index), e0, e1)) return;
    if (e0.Packed() == fit.e0.Packed() && e1.Packed() == fit.e1.Packed()) return;
    const Fit next = Assign(pts, e0, e1);
    if (next.error >= fit.error) return;
    fitted = fit.index;
    fit = next;
  }
}

// Moves each endpoint channel by up to one grid step, to the values that give
// the least error for the palette entries the colours have taken, then lets
// the colours choose their entries again; kept where the error falls. For
// fixed entries the channels are independent, and the error of a channel is
// a sum over the four entries of their pixels' squared distances from the
// decoders' mean colour plus the decoders' variance: a few table reads a try.
// (Moving the channels again gains next to nothing.)
void Nudge(const Points& pts, Fit& fit) {
  if (fit.error <= 0) return;
  // Per entry: its pixels, and the sum of each channel over them.
  std::array<float, 4> w{};
  std::array<std::array<float, 3>, 4> x{};
  for (int k = 0; k < pts.count; ++k) {
    const int i = fit.index[k];
    w[i] += pts.w[k];
    x[i][0] += pts.w[k] * pts.r[k];
    x[i][1] += pts.w[k] * pts.g[k];
    x[i][2] += pts.w[k] * pts.b[k];
  }
  const DecoderMix& mix = Mix();
  std::array<int, 3> a = {fit.e0.r, fit.e0.g, fit.e0.b};
  std::array<int, 3> b = {fit.e1.r, fit.e1.g, fit.e1.b};
  for (int c = 0; c < 3; ++c) {
    const ChannelMix& m = mix.channel[c];
    const int top = m.stride - 1;
    const int a0 = a[c], b0 = b[c];
    float best = std::numeric_limits<float>::infinity();
    for (int pa = std::max(0, a0 - 1); pa <= std::min(top, a0 + 1); ++pa) {
      const float va = m.widened[pa];
      const float ea = va * (va * w[0] - 2.0f * x[0][c]);
      for (int pb = std::max(0, b0 - 1); pb <= std::min(top, b0 + 1); ++pb) {
        const float vb = m.widened[pb];
        const auto& two = m.middle[static_cast<std::size_t>(pa * m.stride + pb)];
        const auto& three = m.middle[static_cast<std::size_t>(pb * m.stride + pa)];
        const float e = (ea + vb * (vb * w[1] - 2.0f * x[1][c])) +
                        ((two[0] * two[0] + two[1]) * w[2] - 2.0f * two[0] * x[2][c]) +
                        ((three[0] * three[0] + three[1]) * w[3] - 2.0f * three[0] * x[3][c]);
        if (e < best) {
          best = e;
          a[c] = pa;
          b[c] = pb;
        }
      }
    }
  }
  const Endpoint e0 = {a[0], a[1], a[2]};
  const Endpoint e1 = {b[0], b[1], b[2]};
  if (e0.Packed() == fit.e0.Packed() && e1.Packed() == fit.e1.Packed()) return;
  const Fit next = Assign(pts, e0, e1);
  if (next.error < fit.error) fit = next;
}

// ------------------------------------------------------------ one colour

// The best fit of the colour c alone (an endpoint, or entry 2 of a pair, for
// every pixel), with the palette entries and the error it gives the block's
// colours.
Fit FitOneColour(const Points& pts, const std::array<int, 3>& c) {
  const DecoderMix& mix = Mix();
  std::int32_t alone = 0;
  std::int32_t third = 0;
  for (int ch = 0; ch < 3; ++ch) {
    alone += mix.channel[ch].alone_error[c[ch]];
    third += mix.channel[ch].third_error[c[ch]];
  }
  Fit fit;
  if (alone <= third) {
    fit.e0 = {mix.channel[0].alone[c[0]], mix.channel[1].alone[c[1]], mix.channel[2].alone[c[2]]};
    fit.e1 = fit.e0;
  } else {
    fit.e0 = {mix.channel[0].third[c[0]][0], mix.channel[1].third[c[1]][0], mix.channel[2].third[c[2]][0]};
    fit.e1 = {mix.channel[0].third[c[0]][1], mix.channel[1].third[c[1]][1], mix.channel[2].third[c[2]][1]};
  }
  return Assign(pts, fit.e0, fit.e1);
}

// The fit of the block's colour k alone.
Fit FitOneColour(const Points& pts, int k = 0) {
  return FitOneColour(pts, {static_cast<int>(pts.r[k]), static_cast<int>(pts.g[k]), static_cast<int>(pts.b[k])});
}

// ------------------------------------------------------- cluster search

// A sort key: a double of at least 0 with the lowest four bits of its
// mantissa replaced by a number below 16. Doubles of one sign order as their
// bits do, so among values equal but for those bits the number decides, and
// it can be read back.
double Keyed(double v, int number) {
  return std::bit_cast<double>((std::bit_cast<std::int64_t>(v) & ~std::int64_t{kPixels - 1}) | number);
}

int NumberOf(double key) { return static_cast<int>(std::bit_cast<std::int64_t>(key) & (kPixels - 1)); }

// Sorts 16 values with a fixed network of 60 compare-exchanges in 10 layers,
// without a branch that depends on the values.
void SortSixteen(std::array<double, kPixels>& v) {
  static constexpr std::array<std::array<int, 2>, 60> kNetwork = {{
      {0, 13}, {1, 12}, {2, 15}, {3, 14}, {4, 8}, {5, 6}, {7, 11}, {9, 10},
      {0, 5}, {1, 7}, {2, 9}, {3, 4}, {6, 13}, {8, 14}, {10, 15}, {11, 12},
      {0, 1}, {2, 3}, {4, 5}, {6, 8}, {7, 9}, {10, 11}, {12, 13}, {14, 15},
      {0, 2}, {1, 3}, {4, 10}, {5, 11}, {6, 7}, {8, 9}, {12, 14}, {13, 15},
      {1, 2}, {3, 12}, {4, 6}, {5, 7}, {8, 10}, {9, 11}, {13, 14},
      {1, 4}, {2, 6}, {5, 8}, {7, 10}, {9, 13}, {11, 14},
      {2, 4}, {3, 6}, {9, 12}, {11, 13},
      {3, 5}, {6, 8}, {7, 9}, {10, 12},
      {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12},
      {6, 7}, {8, 9},
  }};
#pragma GCC unroll 60
  for (const auto& [a, b] : kNetwork) {
    const double low = std::min(v[a], v[b]);
    v[b] = std::max(v[a], v[b]);
    v[a] = low;
  }
}

// Moves the 7 least of 16 values to the first 7 places, in no set order: the
// comparisons of the network above that those places depend on, less those
// that only reorder them.
void SelectSevenLeast(std::array<double, kPixels>& v) {
  static constexpr std::array<std::array<int, 2>, 49> kNetwork = {{
      {0, 13}, {1, 12}, {2, 15}, {3, 14}, {4, 8}, {5, 6},
      {0, 5}, {1, 7}, {2, 9}, {3, 4}, {6, 13}, {8, 14}, {10, 15}, {11, 12},
      {0, 1}, {2, 3}, {4, 5}, {6, 8}, {7, 9}, {10, 11}, {12, 13}, {14, 15},
      {0, 2}, {1, 3}, {4, 10}, {5, 11}, {6, 7}, {12, 14}, {13, 15},
      {1, 2}, {3, 12}, {4, 6}, {5, 7}, {8, 10}, {9, 11}, {13, 14},
      {2, 6}, {5, 8}, {7, 10}, {9, 13},
      {3, 6}, {9, 12},
      {3, 5}, {6, 8}, {7, 9},
      {3, 4}, {5, 6}, {11, 12},
      {6, 7},
  }};
#pragma GCC unroll 49
  for (const auto& [a, b] : kNetwork) {
    const double low = std::min(v[a], v[b]);
    v[b] = std::max(v[a], v[b]);
    v[a] = low;
  }
}

// The colours ordered along their principal axis, and the sum of the pixels.
void OrderAlongAxis(Points& pts) {
  // The covariance times the squared pixel count: 16 sum w x y less sum w x
  // times sum w y. The sums are integers below 2^24, exact in floats.
  Floats4 sr = {}, sg = {}, sb = {}, rr = {}, rg = {}, rb = {}, gg = {}, gb = {}, bb = {};
  for (int q = 0; q < pts.count; q += 4) {
    Floats4 r, g, b, w;
    LoadLanes(pts, q, r, g, b, w);
    const Floats4 wr = w * r, wg = w * g, wb = w * b;
    sr += wr;
    sg += wg;
    sb += wb;
    rr += wr * r;
    rg += wr * g;
    rb += wr * b;
    gg += wg * g;
    gb += wg * b;
    bb += wb * b;
  }
  const auto sum = [](const Floats4& v) { return static_cast<int>(v[0] + v[1] + v[2] + v[3]); };
  const std::array<int, 3> total = {sum(sr), sum(sg), sum(sb)};
  const std::array<int, 6> products = {sum(rr), sum(rg), sum(rb), sum(gg), sum(gb), sum(bb)};
  pts.total = total;
  constexpr std::array<std::array<int, 3>, 3> kAt = {{{0, 1, 2}, {1, 3, 4}, {2, 4, 5}}};
  std::int64_t scatter16 = 0;  // 16 times the scatter: exact
  for (int c = 0; c < 3; ++c) {
    scatter16 += kPixels * std::int64_t{products[kAt[c][c]]} - std::int64_t{total[c]} * total[c];
  }
  pts.scatter = static_cast<float>(static_cast<double>(scatter16) / kPixels);
  std::array<std::array<double, 3>, 3> cov{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) cov[r][c] = kPixels * products[kAt[r][c]] - total[r] * total[c];
  }
  // Power iteration from the row of the largest variance, eight steps taken
  // as four with the squared covariance. The covariance is at most
  // 16 * 16 * 255^2 < 2^24 an element, so its square is exact in doubles, and
  // eight products of it stay far inside a double's range; only the
  // direction counts, and it is scaled once at the end.
  int start = 0;
  for (int c = 1; c < 3; ++c) {
    if (cov[c][c] > cov[start][start]) start = c;
  }
  std::array<std::array<double, 3>, 3> square{};
  for (int r = 0; r < 3; ++r) {
    for (int c = r; c < 3; ++c) {
      square[r][c] = cov[r][0] * cov[0][c] + cov[r][1] * cov[1][c] + cov[r][2] * cov[2][c];
      square[c][r] = square[r][c];
    }
  }
  std::array<double, 3> axis = cov[start];
  constexpr int kIterations = 4;
  for (int it = 0; it < kIterations; ++it) {
    std::array<double, 3> next{};
    for (int r = 0; r < 3; ++r) next[r] = square[r][0] * axis[0] + square[r][1] * axis[1] + square[r][2] * axis[2];
    axis = next;
  }
  const double largest = std::max({std::abs(axis[0]), std::abs(axis[1]), std::abs(axis[2])});
  if (largest > 0.0) {
    for (double& a : axis) a /= largest;
  }

  // Each colour's place on the axis, moved past 0 (the colours' places lie
  // within 3 * 255 of it), sorted as keys with the colour's index, so that
  // colours at one place keep the order of their first pixels.
  constexpr double kPastZero = 1024.0;
  std::array<double, kPixels> along{};
  std::array<double, kPixels> key{};
  for (int k = 0; k < pts.count; ++k) {
    along[k] = axis[0] * pts.r[k] + axis[1] * pts.g[k] + axis[2] * pts.b[k] + kPastZero;
    key[k] = Keyed(along[k], k);
  }
  if (pts.count > kPixels / 2) {
    for (int k = pts.count; k < kPixels; ++k) key[k] = std::numeric_limits<double>::infinity();
    SortSixteen(key);
  } else {
    // Insertion sort: quick for a few values.
    for (int k = 1; k < pts.count; ++k) {
      const double v = key[k];
      int m = k;
      for (; m > 0 && key[m - 1] > v; --m) key[m] = key[m - 1];
      key[m] = v;
    }
  }
  const auto r = pts.r, g = pts.g, b = pts.b, w = pts.w;
  std::array<int, kPixels> rank{};
  for (int k = 0; k < pts.count; ++k) {
    const int from = NumberOf(key[k]);
    pts.r[k] = r[from];
    pts.g[k] = g[from];
    pts.b[k] = b[from];
    pts.w[k] = w[from];
    pts.along[k] = along[from];
    rank[from] = k;
  }
  for (int& k : pts.of_pixel) k = rank[k];
}

// A split i <= j <= k of the ordered colours into the runs [0, i), [i, j),
// [j, k) and [k, count), which take the palette entries whose endpoint-0
// weights are 1, 2/3, 1/3 and 0.
struct Split {
  int i = 0, j = 0, k = 0;
};

// A block of more colours than this is searched as this many groups of
// neighbouring colours, split only where the gaps between colours along the
// axis are widest: the search then takes about a fifth of the time, and a
// detailed photograph's error grows by about 0.7 %.
constexpr int kMaxGroups = 8;

constexpr int kLanes = 8;
constexpr int kBounds = kPixels + 1;                   // split positions 0 to 16
constexpr int kPairs = kBounds * (kBounds + 1) / 2;    // pairs j <= k
constexpr int kPadded = kPairs + kLanes;

// Every block has at most kMaxGroups + 1 split places (kMaxGroups runs).
constexpr int kMaxPlaces = kMaxGroups + 1;
constexpr int kMaxSplits = kMaxPlaces * (kMaxPlaces + 1) * (kMaxPlaces + 2) / 6;  // i <= j <= k
constexpr int kSplitsPadded = kMaxSplits + 2 * kLanes;

typedef float Floats __attribute__((vector_size(4 * kLanes)));
typedef std::int32_t Ints __attribute__((vector_size(4 * kLanes)));

// The ordered colours as the search reads them. Running sums: element m of
// w, r, g and b holds the sums over the first m colours (of the weight and of
// the weight times each channel). Then, for every pair j <= k, in (j, k)
// order, the sums that the runs' least-squares solution takes from j and k;
// pairs with j >= i are the tail of that order from first_pair[i], so eight
// lanes always hold eight splits. The lanes past the last pair read NaN, so
// their error is NaN and never wins.
struct SearchTables {
  int count = 0;  // the last split place
  std::array<int, kBounds> colour_at{};  // split place -> colour index
  int pairs = 0;
  std::array<int, kBounds + 1> first_pair{};
  alignas(32) float w[kBounds + kLanes];
  alignas(32) float r[kBounds + kLanes];
  alignas(32) float g[kBounds + kLanes];
  alignas(32) float b[kBounds + kLanes];
  alignas(32) float w_3j_k[kPadded];   // 3 W(j) + W(k)
  alignas(32) float w_3j_5k[kPadded];  // 3 W(j) + 5 W(k)
  alignas(32) float w_2k[kPadded];     // 2 W(k)
  alignas(32) float r_jk[kPadded];     // 3 (R(j) + R(k))
  alignas(32) float g_jk[kPadded];
  alignas(32) float b_jk[kPadded];
  // For every split i <= j <= k, in (i, j, k) order, the sums of
  // SnappedError: those with a given i start at first_split[i]. The lanes
  // past the last split read NaN, so their error is NaN and never wins.
  int splits = 0;
  std::array<int, kBounds + 1> first_split{};
  alignas(32) float aa[kSplitsPadded];
  alignas(32) float bb[kSplitsPadded];
  alignas(32) float ab[kSplitsPadded];
  alignas(32) float ax_r[kSplitsPadded];
  alignas(32) float ax_g[kSplitsPadded];
  alignas(32) float ax_b[kSplitsPadded];
  // The range an endpoint channel is clamped to, in grid steps, read from
  // here rather than written as constants in the search: GCC then makes each
  // clamp a single max and min instruction.
  float lowest = 0.0f, highest5 = kRedLevels, highest6 = kGreenLevels;
};

// The four bits of m (0 to 15) in reverse order.
int Reversed4(int m) { return ((m & 1) << 3) | ((m & 2) << 1) | ((m & 4) >> 1) | ((m & 8) >> 3); }

// The kept split places and the running sums at them.
void MakeSearchTables(const Points& pts, SearchTables& t) {
  // Splits fall only at the kept places: between any two colours when they
  // are few, else at the widest gaps along the axis.
  std::array<bool, kBounds> kept{};
  kept.fill(true);
  if (pts.count > kMaxGroups) {
    // The widest gaps between neighbouring colours, found with keys as the
    // colours were sorted, widest first: the key of the gap before colour m
    // is the gap with the place's rank among equal gaps in its lowest bits,
    // negated. Among equal gaps the places that halve the order come first:
    // 8, then 4 and 12, then 2, 6, 10 and 14, then the odd ones; so that an
    // even ramp is cut into even runs.
    std::array<double, kPixels> key{};
    key.fill(std::numeric_limits<double>::infinity());
    for (int m = 1; m < pts.count; ++m) {
      key[m] = -Keyed(pts.along[m] - pts.along[m - 1], kPixels - 1 - Reversed4(m));
    }
    static_assert(kMaxGroups - 1 == 7);
    SelectSevenLeast(key);
    kept.fill(false);
    kept[0] = true;
    kept[pts.count] = true;
    for (int g = 0; g < kMaxGroups - 1; ++g) kept[Reversed4(kPixels - 1 - NumberOf(key[g]))] = true;
  }
  int n = 0;
  float w = 0, r = 0, g = 0, b = 0;  // integers below 2^24, so exact
  for (int m = 0; m <= pts.count; ++m) {
    // Written at every place, kept only where the place is.
    t.colour_at[n] = m;
    t.w[n] = w;
    t.r[n] = r;
    t.g[n] = g;
    t.b[n] = b;
    n += kept[m] ? 1 : 0;
    if (m < pts.count) {
      w += pts.w[m];
      r += pts.w[m] * pts.r[m];
      g += pts.w[m] * pts.g[m];
      b += pts.w[m] * pts.b[m];
    }
  }
  for (int m = n; m < kBounds + kLanes; ++m) {
    t.w[m] = w;
    t.r[m] = r;
    t.g[m] = g;
    t.b[m] = b;
  }
  t.count = n - 1;
}

// The pair sums from the running sums. Inlined into the search, so built
// with its instruction set.
[[gnu::always_inline]] inline void MakePairTables(SearchTables& t) {
  const int n = t.count;
  // Eight pairs a step; a step past the last pair of one j writes slots
  // that the next j (or the padding) takes over.
  int p = 0;
  for (int j = 0; j <= n; ++j) {
    t.first_pair[j] = p;
    for (int k = j; k <= n; k += kLanes) {
      Floats wk, rk, gk, bk;
      std::memcpy(&wk, t.w + k, sizeof(Floats));
      std::memcpy(&rk, t.r + k, sizeof(Floats));
      std::memcpy(&gk, t.g + k, sizeof(Floats));
      std::memcpy(&bk, t.b + k, sizeof(Floats));
      const int at = p + (k - j);
      const Floats w_3j_k = 3.0f * t.w[j] + wk;
      const Floats w_3j_5k = 3.0f * t.w[j] + 5.0f * wk;
      const Floats w_2k = 2.0f * wk;
      const Floats r_jk = 3.0f * (t.r[j] + rk);
      const Floats g_jk = 3.0f * (t.g[j] + gk);
      const Floats b_jk = 3.0f * (t.b[j] + bk);
      std::memcpy(t.w_3j_k + at, &w_3j_k, sizeof(Floats));
      std::memcpy(t.w_3j_5k + at, &w_3j_5k, sizeof(Floats));
      std::memcpy(t.w_2k + at, &w_2k, sizeof(Floats));
      std::memcpy(t.r_jk + at, &r_jk, sizeof(Floats));
      std::memcpy(t.g_jk + at, &g_jk, sizeof(Floats));
      std::memcpy(t.b_jk + at, &b_jk, sizeof(Floats));
    }
    p += n - j + 1;
  }
  t.first_pair[n + 1] = p;
  t.pairs = p;
  for (int m = p; m < p + kLanes; ++m) t.w_3j_k[m] = std::numeric_limits<float>::quiet_NaN();
}

// Vectors of `Width` floats or integers: the search runs its eight lanes as
// one vector of eight with AVX2 and as two of four without. (GCC would make
// the comparisons of eight-float vectors one lane at a time there.)
template <int Width>
struct Vectors {
  typedef float F __attribute__((vector_size(4 * Width)));
  typedef std::int32_t I __attribute__((vector_size(4 * Width)));
};

// Floats to the nearest integers, the even one on a tie: one instruction,
// where a conversion in C++ rounds towards zero and needs a half added first.
// The eight-lane one is inlined where the search is built for AVX2 (see
// SearchSplitsAvx2).
[[gnu::always_inline]] inline void Round(const Vectors<4>::F& x, Vectors<4>::I& q) {
  q = (Vectors<4>::I)_mm_cvtps_epi32((__m128)x);
}

__attribute__((target("avx2"))) inline void Round(const Vectors<8>::F& x, Vectors<8>::I& q) {
  q = (Vectors<8>::I)_mm256_cvtps_epi32((__m256)x);
}

// Nine times the squared error of splits with their least-squares endpoints
// clamped to 0-255 and rounded to the grid, less a constant (nine times the
// sum of the squared colours); one split a lane. The sums are taken in
// ninths, where each is an integer: with A, B and C nine times sum w a^2,
// sum w b^2 and sum w a b, and X and Y nine times sum w a x and sum w b x
// over the colours x (a, b their endpoint weights, w their pixel counts),
// the endpoints are e0 = (B X - C Y) / D and e1 = (A Y - C X) / D,
// D = A B - C^2, and nine times the error is
// A |e0|^2 + B |e1|^2 + 2 (C e0.e1 - e0.X - e1.Y). The numerators and D stay
// below 2^24, so they are exact. A split with nothing to solve (D = 0) gives
// endpoints that are NaN or infinite; the clamp makes them 0 or 255.
template <typename F, typename I>
[[gnu::always_inline]] inline void SnappedError(const F& aa, const F& bb, const F& ab, const F (&ax)[3],
                                                const F (&bx)[3], const SearchTables& t, F& error) {
  // 1 / D, and the factor from 0-255 to the grid steps, at once.
  const F to_red = (static_cast<float>(kRedLevels) / 255.0f) / (aa * bb - ab * ab);
  const F to_green = to_red * (static_cast<float>(kGreenLevels) / static_cast<float>(kRedLevels));
  F v[6];
  for (int e = 0; e < 6; ++e) {
    const int c = e % 3;
    const bool green = c == 1;
    const F num = e < 3 ? ax[c] * bb - bx[c] * ab : bx[c] * aa - ax[c] * ab;
    F x = num * (green ? to_green : to_red);
    const float highest = green ? t.highest6 : t.highest5;
    x = x > t.lowest ? x : t.lowest;
    x = x < highest ? x : highest;
    // Widened to 8 bits as decoded.
    I q;
    Round(x, q);
    v[e] = __builtin_convertvector(green ? (q << 2) | (q >> 4) : (q << 3) | (q >> 2), F);
  }
  error = aa * (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) + bb * (v[3] * v[3] + v[4] * v[4] + v[5] * v[5]) +
          2.0f * (ab * (v[0] * v[3] + v[1] * v[4] + v[2] * v[5]) - (v[0] * ax[0] + v[1] * ax[1] + v[2] * ax[2]) -
                  (v[3] * bx[0] + v[4] * bx[1] + v[5] * bx[2]));
}

// Tries every split at the kept places, eight a step, one a lane, in vectors
// of `Width` lanes. The least error wins, the first split in (i, j, k) order
// on a tie; every lane computes the same values whatever the instructions
// and the width, so the result does not depend on the processor. The split
// returned is in places, not colours. The pair sums are made here first,
// with the same instruction set.
template <int Width>
[[gnu::always_inline]] inline Split SearchSplitsIn(SearchTables& t) {
  using F = typename Vectors<Width>::F;
  using I = typename Vectors<Width>::I;
  constexpr int kParts = kLanes / Width;
  MakePairTables(t);
  const int n = t.count;
  I lane;
  for (int l = 0; l < Width; ++l) lane[l] = l;
  const F zero = {};
  F best[kParts];
  I best_id[kParts];
  for (int part = 0; part < kParts; ++part) {
    best[part] = zero + std::numeric_limits<float>::infinity();
    best_id[part] = I{};
  }
  // The sums of every split, in ninths, as SnappedError takes them: with W,
  // R, G and B the running sums, A = 5 W(i) + 3 W(j) + W(k),
  // B = 9 W(n) - W(i) - 3 W(j) - 5 W(k), C = 2 (W(k) - W(i)) and
  // X = 3 (R(i) + R(j) + R(k)) for red. A step past the last pair of one i
  // writes slots that the next i (or the padding) takes over.
  const float w9 = 9.0f * t.w[n];
  const float total[3] = {9.0f * t.r[n], 9.0f * t.g[n], 9.0f * t.b[n]};
  const int pairs = t.pairs;
  int at = 0;
  for (int i = 0; i <= n; ++i) {
    t.first_split[i] = at;
    const int first = t.first_pair[i];
    const float wi5 = 5.0f * t.w[i];
    const float wi_b = w9 - t.w[i];
    const float wi2 = 2.0f * t.w[i];
    const float xi[3] = {3.0f * t.r[i], 3.0f * t.g[i], 3.0f * t.b[i]};
    for (int p = first; p < pairs; p += Width) {
      F w_3j_k, w_3j_5k, w_2k, r_jk, g_jk, b_jk;
      std::memcpy(&w_3j_k, t.w_3j_k + p, sizeof(F));
      std::memcpy(&w_3j_5k, t.w_3j_5k + p, sizeof(F));
      std::memcpy(&w_2k, t.w_2k + p, sizeof(F));
      std::memcpy(&r_jk, t.r_jk + p, sizeof(F));
      std::memcpy(&g_jk, t.g_jk + p, sizeof(F));
      std::memcpy(&b_jk, t.b_jk + p, sizeof(F));
      const F aa = wi5 + w_3j_k;
      const F bb = wi_b - w_3j_5k;
      const F ab = w_2k - wi2;
      const F ax_r = xi[0] + r_jk;
      const F ax_g = xi[1] + g_jk;
      const F ax_b = xi[2] + b_jk;
      const int to = at + (p - first);
      std::memcpy(t.aa + to, &aa, sizeof(F));
      std::memcpy(t.bb + to, &bb, sizeof(F));
      std::memcpy(t.ab + to, &ab, sizeof(F));
      std::memcpy(t.ax_r + to, &ax_r, sizeof(F));
      std::memcpy(t.ax_g + to, &ax_g, sizeof(F));
      std::memcpy(t.ax_b + to, &ax_b, sizeof(F));
    }
    at += pairs - first;
  }
  t.first_split[n + 1] = at;
  t.splits = at;
  for (int m = at; m < at + kLanes; ++m) t.aa[m] = std::numeric_limits<float>::quiet_NaN();

  for (int part = 0; part < kParts; ++part) best_id[part] = lane + part * Width;
  I id[kParts];
  for (int part = 0; part < kParts; ++part) id[part] = best_id[part];
  for (int step = 0; step < t.splits; step += kLanes) {
    for (int part = 0; part < kParts; ++part) {
      const int p = step + part * Width;
      F aa, bb, ab, ax[3];
      std::memcpy(&aa, t.aa + p, sizeof(F));
      std::memcpy(&bb, t.bb + p, sizeof(F));
      std::memcpy(&ab, t.ab + p, sizeof(F));
      std::memcpy(&ax[0], t.ax_r + p, sizeof(F));
      std::memcpy(&ax[1], t.ax_g + p, sizeof(F));
      std::memcpy(&ax[2], t.ax_b + p, sizeof(F));
      const F bx[3] = {total[0] - ax[0], total[1] - ax[1], total[2] - ax[2]};
      F error;
      SnappedError<F, I>(aa, bb, ab, ax, bx, t, error);
      const I better = error < best[part];
      best[part] = better ? error : best[part];
      best_id[part] = better ? id[part] : best_id[part];
      id[part] += kLanes;
    }
  }
  std::array<float, kLanes> lane_best{};
  std::array<int, kLanes> lane_id{};
  for (int l = 0; l < kLanes; ++l) {
    lane_best[l] = best[l / Width][l % Width];
    lane_id[l] = best_id[l / Width][l % Width];
  }
  int pick = 0;
  for (int l = 1; l < kLanes; ++l) {
    if (lane_best[l] < lane_best[pick] || (lane_best[l] == lane_best[pick] && lane_id[l] < lane_id[pick])) pick = l;
  }
  Split split;
  while (t.first_split[split.i + 1] <= lane_id[pick]) ++split.i;
  const int p = t.first_pair[split.i] + (lane_id[pick] - t.first_split[split.i]);
  split.j = split.i;
  while (t.first_pair[split.j + 1] <= p) ++split.j;
  split.k = split.j + (p - t.first_pair[split.j]);
  return split;
}

__attribute__((target("avx2"), flatten)) Split SearchSplitsAvx2(SearchTables& t) { return SearchSplitsIn<8>(t); }

Split SearchSplitsPlain(SearchTables& t) { return SearchSplitsIn<4>(t); }

bool g_avx2_allowed = true;  // see AllowAvx2Search

// The search with AVX2 where the processor has it, else with the plain
// x86-64 instruction set.
Split SearchSplits(SearchTables& t) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 && g_avx2_allowed ? SearchSplitsAvx2(t) : SearchSplitsPlain(t);
}

// Blocks of at most this many colours also try the fit of each colour alone.
constexpr int kNearlyOneColour = 2;

Fit FitSeveralColours(Points& pts) {
  OrderAlongAxis(pts);
  SearchTables tables;
  MakeSearchTables(pts, tables);
  const Split places = SearchSplits(tables);
  // The split's least-squares endpoints, from the running sums at its three
  // places (as in the search), then the palette entries it gives the colours,
  // which the endpoints were fitted to.
  const auto at = [&tables](const float* sums, const Split& p) {
    return static_cast<int>(sums[p.i] + sums[p.j] + sums[p.k]);
  };
  const Moments m = {at(tables.w, places),
                     static_cast<int>(5 * tables.w[places.i] + 3 * tables.w[places.j] + tables.w[places.k]),
                     {at(tables.r, places), at(tables.g, places), at(tables.b, places)}};
  Endpoint e0, e1;
  if (!Solve(pts, m, e0, e1)) return FitOneColour(pts);
  const Split split = {tables.colour_at[places.i], tables.colour_at[places.j], tables.colour_at[places.k]};
  std::array<int, kPixels> fitted{};
  std::fill(fitted.begin() + split.i, fitted.begin() + split.j, 2);
  std::fill(fitted.begin() + split.j, fitted.begin() + split.k, 3);
  std::fill(fitted.begin() + split.k, fitted.begin() + pts.count, 1);
  Fit fit = Assign(pts, e0, e1);
  Polish(pts, fit, fitted);
  Nudge(pts, fit);
  // A block of nearly one colour may be matched better by one palette entry
  // than by any split: the least-squares endpoints of close colours round to
  // the same grid value, where a middle entry lies between values. So the
  // block's mean colour is tried alone, unless the fit already comes as close
  // as the mean itself, and a block of two colours tries each of them.
  if (fit.error > pts.scatter) {
    const std::array<int, 3> mean = {(pts.total[0] + kPixels / 2) / kPixels, (pts.total[1] + kPixels / 2) / kPixels,
                                     (pts.total[2] + kPixels / 2) / kPixels};
    const Fit one = FitOneColour(pts, mean);
    if (one.error < fit.error) fit = one;
  }
  for (int k = 0; k < pts.count && pts.count <= kNearlyOneColour && fit.error > 0; ++k) {
    const Fit one = FitOneColour(pts, k);
    if (one.error < fit.error) fit = one;
  }
  return fit;
}

void WriteBlock(const Points& pts, const Fit& fit, std::uint8_t* block) {
  std::uint16_t c0 = fit.e0.Packed();
  std::uint16_t c1 = fit.e1.Packed();
  std::array<int, kPixels> index{};
  for (int i = 0; i < kPixels; ++i) index[i] = fit.index[pts.of_pixel[i]];
  if (c0 < c1) {
    // Swapping the endpoints swaps entries 0 and 1, and 2 and 3.
    std::swap(c0, c1);
    for (int& v : index) v ^= 1;
  } else if (c0 == c1) {
    index.fill(0);  // every entry is that one colour
  }
  block[0] = static_cast<std::uint8_t>(c0 & 0xFF);
  block[1] = static_cast<std::uint8_t>(c0 >> 8);
  block[2] = static_cast<std::uint8_t>(c1 & 0xFF);
  block[3] = static_cast<std::uint8_t>(c1 >> 8);
  for (int row = 0; row < 4; ++row) {
    int bits = 0;
    for (int x = 0; x < 4; ++x) bits |= index[4 * row + x] << (2 * x);
    block[4 + row] = static_cast<std::uint8_t>(bits);
  }
}

}  // namespace

void EncodeColourBlock(const std::uint8_t* rgb, std::uint8_t* block) {
  Points pts = DistinctColours(rgb);
  Fit fit;
  if (pts.count == 1) {
    fit = FitOneColour(pts);
  } else {
    fit = FitSeveralColours(pts);
  }
  WriteBlock(pts, fit, block);
}

double ColourBlockError(const std::uint8_t* rgb, const std::uint8_t* block, CardDecoder decoder) {
  std::array<std::array<double, 3>, kPixels> decoded{};
  DecodeCardColourBlock(block, decoder, decoded);
  double error = 0;
  for (int i = 0; i < kPixels; ++i) {
    for (int c = 0; c < 3; ++c) {
      const double d = rgb[3 * i + c] - decoded[i][c];
      error += d * d;
    }
  }
  return error;
}

void AllowAvx2Search(bool allowed) { g_avx2_allowed = allowed; }

}  // namespace dxt
