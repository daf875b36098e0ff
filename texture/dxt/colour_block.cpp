#include "texture/dxt/colour_block.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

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

Endpoint Unpack(std::uint16_t v) { return {v >> 11, (v >> 5) & 0x3F, v & 0x1F}; }

// The four colours of a block as decoded, 8 bits a channel.
using Palette = std::array<std::array<int, 3>, 4>;

Palette MakePalette(const Endpoint& e0, const Endpoint& e1) {
  Palette p{};
  p[0] = {Widen5(e0.r), Widen6(e0.g), Widen5(e0.b)};
  p[1] = {Widen5(e1.r), Widen6(e1.g), Widen5(e1.b)};
  for (int c = 0; c < 3; ++c) {
    p[2][c] = (2 * p[0][c] + p[1][c]) / 3;
    p[3][c] = (p[0][c] + 2 * p[1][c]) / 3;
  }
  return p;
}

// The distinct colours of a block, each with the number of its pixels.
struct Points {
  int count = 0;
  std::array<std::array<int, 3>, kPixels> rgb{};
  std::array<int, kPixels> weight{};
  std::array<int, kPixels> of_pixel{};  // pixel -> its colour
  std::array<double, kPixels> along{};  // place on the principal axis, once ordered
};

Points DistinctColours(const std::uint8_t* rgb) {
  Points pts;
  std::array<std::uint32_t, kPixels> key{};
  for (int i = 0; i < kPixels; ++i) {
    const std::uint32_t c = (std::uint32_t{rgb[3 * i]} << 16) | (std::uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
    int k = 0;
    while (k < pts.count && key[k] != c) ++k;
    if (k == pts.count) {
      key[k] = c;
      pts.rgb[k] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
      ++pts.count;
    }
    ++pts.weight[k];
    pts.of_pixel[i] = k;
  }
  return pts;
}

// A pair of endpoints, the palette index of each distinct colour and the
// error they give.
struct Fit {
  Endpoint e0, e1;
  std::array<int, kPixels> index{};
  std::int32_t error = std::numeric_limits<std::int32_t>::max();
};

// Each colour takes its nearest palette entry (the lower index on a tie).
Fit Assign(const Points& pts, const Endpoint& e0, const Endpoint& e1) {
  const Palette p = MakePalette(e0, e1);
  Fit fit{e0, e1, {}, 0};
  for (int k = 0; k < pts.count; ++k) {
    int best = std::numeric_limits<int>::max();
    for (int i = 0; i < 4; ++i) {
      const int dr = pts.rgb[k][0] - p[i][0];
      const int dg = pts.rgb[k][1] - p[i][1];
      const int db = pts.rgb[k][2] - p[i][2];
      const int d = dr * dr + dg * dg + db * db;
      if (d < best) {
        best = d;
        fit.index[k] = i;
      }
    }
    fit.error += best * pts.weight[k];
  }
  return fit;
}

// The grid value nearest to `v` (0-255) on a channel of `levels` + 1 values.
int Snap(double v, int levels) {
  const double scaled = std::clamp(v, 0.0, 255.0) * levels / 255.0;
  return static_cast<int>(scaled + 0.5);
}

// The weight of endpoint 0 in each palette entry.
constexpr std::array<double, 4> kAlpha = {1.0, 0.0, 2.0 / 3.0, 1.0 / 3.0};

// The endpoints that fit the colours best by least squares for the palette
// entries `fit` gives them, snapped to the grid; false when every colour has
// the same weights (nothing to solve).
bool Refit(const Points& pts, const Fit& fit, Endpoint& e0, Endpoint& e1) {
  double aa = 0, bb = 0, ab = 0;
  std::array<double, 3> ax{}, bx{};
  for (int k = 0; k < pts.count; ++k) {
    const double a = kAlpha[fit.index[k]];
    const double b = 1.0 - a;
    const double w = pts.weight[k];
    aa += w * a * a;
    bb += w * b * b;
    ab += w * a * b;
    for (int c = 0; c < 3; ++c) {
      ax[c] += w * a * pts.rgb[k][c];
      bx[c] += w * b * pts.rgb[k][c];
    }
  }
  const double det = aa * bb - ab * ab;
  if (det < 1e-9) return false;
  std::array<double, 3> v0{}, v1{};
  for (int c = 0; c < 3; ++c) {
    v0[c] = (ax[c] * bb - bx[c] * ab) / det;
    v1[c] = (bx[c] * aa - ax[c] * ab) / det;
  }
  e0 = {Snap(v0[0], kRedLevels), Snap(v0[1], kGreenLevels), Snap(v0[2], kBlueLevels)};
  e1 = {Snap(v1[0], kRedLevels), Snap(v1[1], kGreenLevels), Snap(v1[2], kBlueLevels)};
  return true;
}

// Fits the endpoints again to the palette entries chosen, as long as the
// error falls.
void Polish(const Points& pts, Fit& fit) {
  constexpr int kMaxRounds = 8;
  for (int round = 0; round < kMaxRounds && fit.error > 0; ++round) {
    Endpoint e0, e1;
    if (!Refit(pts, fit, e0, e1)) return;
    if (e0.Packed() == fit.e0.Packed() && e1.Packed() == fit.e1.Packed()) return;
    const Fit next = Assign(pts, e0, e1);
    if (next.error >= fit.error) return;
    fit = next;
  }
}

// ------------------------------------------------------------ one colour

// For each 8-bit value, the grid values whose decoding comes nearest to it:
// as an endpoint (palette entry 0), and as the entry (2 c0 + c1) / 3.
struct OneColourTable {
  std::array<int, 256> alone{}, alone_error{};
  std::array<std::array<int, 2>, 256> third{};
  std::array<int, 256> third_error{};
};

OneColourTable MakeOneColourTable(int levels) {
  OneColourTable t;
  const auto widen = [levels](int v) { return levels == kGreenLevels ? Widen6(v) : Widen5(v); };
  t.alone_error.fill(std::numeric_limits<int>::max());
  t.third_error.fill(std::numeric_limits<int>::max());
  for (int target = 0; target < 256; ++target) {
    for (int p = 0; p <= levels; ++p) {
      const int e = std::abs(widen(p) - target);
      if (e < t.alone_error[target]) {
        t.alone_error[target] = e;
        t.alone[target] = p;
      }
    }
  }
  // Every 8-bit value lies within 2 of some pair's entry, so only values
  // near an entry need looking at; pairs are taken in order and the first
  // of the nearest is kept.
  constexpr int kReach = 4;
  for (int p = 0; p <= levels; ++p) {
    for (int q = 0; q <= levels; ++q) {
      const int entry = (2 * widen(p) + widen(q)) / 3;
      for (int target = std::max(0, entry - kReach); target <= std::min(255, entry + kReach); ++target) {
        const int d = std::abs(entry - target);
        if (d < t.third_error[target]) {
          t.third_error[target] = d;
          t.third[target] = {p, q};
        }
      }
    }
  }
  return t;
}

const OneColourTable& Table5() {
  static const OneColourTable t = MakeOneColourTable(kRedLevels);
  return t;
}

const OneColourTable& Table6() {
  static const OneColourTable t = MakeOneColourTable(kGreenLevels);
  return t;
}

// The best fit of a block whose pixels are all of one colour.
Fit FitOneColour(const Points& pts) {
  const std::array<int, 3>& c = pts.rgb[0];
  const std::array<const OneColourTable*, 3> tables = {&Table5(), &Table6(), &Table5()};
  int alone = 0;
  int third = 0;
  for (int ch = 0; ch < 3; ++ch) {
    alone += tables[ch]->alone_error[c[ch]] * tables[ch]->alone_error[c[ch]];
    third += tables[ch]->third_error[c[ch]] * tables[ch]->third_error[c[ch]];
  }
  Fit fit;
  if (alone <= third) {
    fit.e0 = {Table5().alone[c[0]], Table6().alone[c[1]], Table5().alone[c[2]]};
    fit.e1 = fit.e0;
  } else {
    fit.e0 = {Table5().third[c[0]][0], Table6().third[c[1]][0], Table5().third[c[2]][0]};
    fit.e1 = {Table5().third[c[0]][1], Table6().third[c[1]][1], Table5().third[c[2]][1]};
  }
  return Assign(pts, fit.e0, fit.e1);
}

// ------------------------------------------------------- cluster search

// The colours ordered along their principal axis.
void OrderAlongAxis(Points& pts) {
  std::array<double, 3> mean{};
  double total = 0;
  for (int k = 0; k < pts.count; ++k) {
    for (int c = 0; c < 3; ++c) mean[c] += pts.weight[k] * pts.rgb[k][c];
    total += pts.weight[k];
  }
  for (double& m : mean) m /= total;
  std::array<std::array<double, 3>, 3> cov{};
  for (int k = 0; k < pts.count; ++k) {
    std::array<double, 3> d{};
    for (int c = 0; c < 3; ++c) d[c] = pts.rgb[k][c] - mean[c];
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) cov[r][c] += pts.weight[k] * d[r] * d[c];
    }
  }
  // Power iteration from the row of the largest variance.
  int start = 0;
  for (int c = 1; c < 3; ++c) {
    if (cov[c][c] > cov[start][start]) start = c;
  }
  std::array<double, 3> axis = cov[start];
  constexpr int kIterations = 8;
  for (int it = 0; it < kIterations; ++it) {
    std::array<double, 3> next{};
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) next[r] += cov[r][c] * axis[c];
    }
    const double largest = std::max({std::abs(next[0]), std::abs(next[1]), std::abs(next[2])});
    if (largest == 0.0) break;
    for (int c = 0; c < 3; ++c) axis[c] = next[c] / largest;
  }

  std::array<double, kPixels> along{};
  std::array<int, kPixels> order{};
  for (int k = 0; k < pts.count; ++k) {
    along[k] = axis[0] * pts.rgb[k][0] + axis[1] * pts.rgb[k][1] + axis[2] * pts.rgb[k][2];
    order[k] = k;
  }
  // Insertion sort: stable, and quick for 16 values.
  for (int k = 1; k < pts.count; ++k) {
    const int v = order[k];
    int m = k;
    for (; m > 0 && along[order[m - 1]] > along[v]; --m) order[m] = order[m - 1];
    order[m] = v;
  }
  Points sorted = pts;
  std::array<int, kPixels> rank{};
  for (int k = 0; k < pts.count; ++k) {
    sorted.rgb[k] = pts.rgb[order[k]];
    sorted.weight[k] = pts.weight[order[k]];
    rank[order[k]] = k;
  }
  for (int i = 0; i < kPixels; ++i) sorted.of_pixel[i] = rank[pts.of_pixel[i]];
  for (int k = 0; k < pts.count; ++k) sorted.along[k] = along[order[k]];
  pts = sorted;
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

typedef float Floats __attribute__((vector_size(4 * kLanes)));
typedef std::int32_t Ints __attribute__((vector_size(4 * kLanes)));

// The ordered colours as the search reads them. Running sums: element m of
// w, r, g and b holds the sums over the first m colours (of the weight and of
// the weight times each channel). Then, for every pair j <= k, in (j, k)
// order, the sums that the runs' least-squares solution takes from j and k;
// pairs with j >= i are the tail of that order from first_pair[i], so eight
// lanes always hold eight splits.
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
  alignas(32) float w_k[kPadded];      // W(k)
  alignas(32) float r_jk[kPadded];     // R(j) + R(k)
  alignas(32) float g_jk[kPadded];
  alignas(32) float b_jk[kPadded];
};

void MakeSearchTables(const Points& pts, SearchTables& t) {
  // Splits fall only at the kept places: between any two colours when they
  // are few, else at the widest gaps along the axis.
  std::array<bool, kBounds> kept{};
  kept.fill(true);
  if (pts.count > kMaxGroups) {
    // The places between colours, widest gap first (insertion sort).
    std::array<int, kPixels> by_gap{};
    const int inner = pts.count - 1;
    const auto gap = [&pts](int m) { return pts.along[m] - pts.along[m - 1]; };
    for (int m = 0; m < inner; ++m) {
      int at = m;
      for (; at > 0 && gap(by_gap[at - 1]) < gap(m + 1); --at) by_gap[at] = by_gap[at - 1];
      by_gap[at] = m + 1;
    }
    for (int m = kMaxGroups - 1; m < inner; ++m) kept[by_gap[m]] = false;
  }
  int n = 0;
  float w = 0, r = 0, g = 0, b = 0;
  for (int m = 0; m <= pts.count; ++m) {
    if (kept[m]) {
      t.colour_at[n] = m;
      t.w[n] = w;
      t.r[n] = r;
      t.g[n] = g;
      t.b[n] = b;
      ++n;
    }
    if (m < pts.count) {
      w += static_cast<float>(pts.weight[m]);
      r += static_cast<float>(pts.weight[m] * pts.rgb[m][0]);
      g += static_cast<float>(pts.weight[m] * pts.rgb[m][1]);
      b += static_cast<float>(pts.weight[m] * pts.rgb[m][2]);
    }
  }
  for (int m = n; m < kBounds + kLanes; ++m) {
    t.w[m] = w;
    t.r[m] = r;
    t.g[m] = g;
    t.b[m] = b;
  }
  n -= 1;
  t.count = n;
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
      const Floats r_jk = t.r[j] + rk;
      const Floats g_jk = t.g[j] + gk;
      const Floats b_jk = t.b[j] + bk;
      std::memcpy(t.w_3j_k + at, &w_3j_k, sizeof(Floats));
      std::memcpy(t.w_3j_5k + at, &w_3j_5k, sizeof(Floats));
      std::memcpy(t.w_k + at, &wk, sizeof(Floats));
      std::memcpy(t.r_jk + at, &r_jk, sizeof(Floats));
      std::memcpy(t.g_jk + at, &g_jk, sizeof(Floats));
      std::memcpy(t.b_jk + at, &b_jk, sizeof(Floats));
    }
    p += n - j + 1;
  }
  t.first_pair[n + 1] = p;
  t.pairs = p;
}

// The squared error of splits with their least-squares endpoints clamped to
// 0-255 (a split with nothing to solve gives NaN, which becomes 0) and
// snapped to the grid, less the constant sum of the squared colours; one
// split a lane. With A = sum w a^2, B = sum w b^2, C = sum w a b,
// X = sum w a x and Y = sum w b x over the colours x (a, b their endpoint
// weights, w their pixel counts), the endpoints are e0 = (B X - C Y) / D and
// e1 = (A Y - C X) / D, D = A B - C^2, and the error is
// A |e0|^2 + B |e1|^2 + 2 (C e0.e1 - e0.X - e1.Y). Y is the total T less X.
[[gnu::always_inline]] inline void SnappedError(const Floats& aa, const Floats& bb, const Floats& ab,
                                                const Floats& ax_r, const Floats& ax_g, const Floats& ax_b,
                                                float total_r, float total_g, float total_b, Floats& error) {
  const Floats zero = {};
  const float to_red = static_cast<float>(kRedLevels) / 255.0f;
  const float to_green = static_cast<float>(kGreenLevels) / 255.0f;
  const Floats bx_r = total_r - ax_r;
  const Floats bx_g = total_g - ax_g;
  const Floats bx_b = total_b - ax_b;
  const Floats inv = 1.0f / (aa * bb - ab * ab);
  Floats v[6] = {(ax_r * bb - bx_r * ab) * inv, (ax_g * bb - bx_g * ab) * inv, (ax_b * bb - bx_b * ab) * inv,
                 (bx_r * aa - ax_r * ab) * inv, (bx_g * aa - ax_g * ab) * inv, (bx_b * aa - ax_b * ab) * inv};
  for (int e = 0; e < 6; ++e) {
    Floats x = v[e] > 0.0f ? v[e] : zero;
    x = x < 255.0f ? x : zero + 255.0f;
    // To the nearest grid value, then widened to 8 bits as decoded.
    const bool green = e % 3 == 1;
    const Ints q = __builtin_convertvector(x * (green ? to_green : to_red) + 0.5f, Ints);
    v[e] = __builtin_convertvector(green ? (q << 2) | (q >> 4) : (q << 3) | (q >> 2), Floats);
  }
  error = aa * (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) + bb * (v[3] * v[3] + v[4] * v[4] + v[5] * v[5]) +
          2.0f * (ab * (v[0] * v[3] + v[1] * v[4] + v[2] * v[5]) - (v[0] * ax_r + v[1] * ax_g + v[2] * ax_b) -
                  (v[3] * bx_r + v[4] * bx_g + v[5] * bx_b));
}

constexpr float kNinth = 1.0f / 9.0f;
constexpr float kTwoNinths = 2.0f / 9.0f;
constexpr float kThird = 1.0f / 3.0f;

// Tries every split at the kept places, eight a step, one a lane. The least
// error wins, the first split in (i, j, k) order on a tie; every lane
// computes the same values whatever the instructions, so the result does not
// depend on the processor. Compiled for AVX2 and for the plain x86-64
// instruction set; the processor picks at run time. The split returned is
// in places, not colours.
__attribute__((target_clones("avx2", "default")))
Split SearchSplits(const SearchTables& t) {
  const int n = t.count;
  Ints lane;
  for (int l = 0; l < kLanes; ++l) lane[l] = l;
  const Floats zero = {};
  Floats best = zero + std::numeric_limits<float>::infinity();
  Ints best_id = {};
  for (int i = 0; i <= n; ++i) {
    const float wi5 = 5.0f * t.w[i];
    const float wi = t.w[i];
    for (int p = t.first_pair[i]; p < t.pairs; p += kLanes) {
      Floats w_3j_k, w_3j_5k, w_k, r_jk, g_jk, b_jk;
      std::memcpy(&w_3j_k, t.w_3j_k + p, sizeof(Floats));
      std::memcpy(&w_3j_5k, t.w_3j_5k + p, sizeof(Floats));
      std::memcpy(&w_k, t.w_k + p, sizeof(Floats));
      std::memcpy(&r_jk, t.r_jk + p, sizeof(Floats));
      std::memcpy(&g_jk, t.g_jk + p, sizeof(Floats));
      std::memcpy(&b_jk, t.b_jk + p, sizeof(Floats));
      const Floats aa = (wi5 + w_3j_k) * kNinth;
      const Floats bb = t.w[n] - (wi + w_3j_5k) * kNinth;
      const Floats ab = (w_k - wi) * kTwoNinths;
      const Floats ax_r = (t.r[i] + r_jk) * kThird;
      const Floats ax_g = (t.g[i] + g_jk) * kThird;
      const Floats ax_b = (t.b[i] + b_jk) * kThird;
      Floats error;
      SnappedError(aa, bb, ab, ax_r, ax_g, ax_b, t.r[n], t.g[n], t.b[n], error);
      const Ints at = lane + p;
      const Ints better = (at < t.pairs) & (error < best);
      best = better ? error : best;
      best_id = better ? (at + i * 256) : best_id;
    }
  }
  int pick = 0;
  for (int l = 1; l < kLanes; ++l) {
    if (best[l] < best[pick] || (best[l] == best[pick] && best_id[l] < best_id[pick])) pick = l;
  }
  Split split;
  split.i = best_id[pick] / 256;
  const int p = best_id[pick] % 256;
  while (t.first_pair[split.j + 1] <= p) ++split.j;
  split.k = split.j + (p - t.first_pair[split.j]);
  return split;
}

Fit FitSeveralColours(Points& pts) {
  OrderAlongAxis(pts);
  SearchTables tables;
  MakeSearchTables(pts, tables);
  const Split places = SearchSplits(tables);
  const Split split = {tables.colour_at[places.i], tables.colour_at[places.j], tables.colour_at[places.k]};
  // The split's palette entries, then its least-squares endpoints.
  Fit chosen;
  for (int m = 0; m < pts.count; ++m) {
    chosen.index[m] = m < split.i ? 0 : m < split.j ? 2 : m < split.k ? 3 : 1;
  }
  Endpoint e0, e1;
  if (!Refit(pts, chosen, e0, e1)) return FitOneColour(pts);
  Fit fit = Assign(pts, e0, e1);
  Polish(pts, fit);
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
  const Fit fit = pts.count == 1 ? FitOneColour(pts) : FitSeveralColours(pts);
  WriteBlock(pts, fit, block);
}

std::int32_t ColourBlockError(const std::uint8_t* rgb, const std::uint8_t* block) {
  const Palette p = MakePalette(Unpack(static_cast<std::uint16_t>(block[0] | (block[1] << 8))),
                                Unpack(static_cast<std::uint16_t>(block[2] | (block[3] << 8))));
  std::int32_t error = 0;
  for (int i = 0; i < kPixels; ++i) {
    const int index = (block[4 + i / 4] >> (2 * (i % 4))) & 3;
    for (int c = 0; c < 3; ++c) {
      const int d = rgb[3 * i + c] - p[index][c];
      error += d * d;
    }
  }
  return error;
}

}  // namespace dxt
