#include "platform/resample.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// How it works
//
// The two axes are filtered one after the other. Each axis gets a list of taps
// per destination pixel (first source pixel, count, weights), computed once
// per call with exact integer arithmetic. Destination rows are made in bands
// of consecutive rows: the source rows a band needs are decoded to linear
// light and filtered horizontally into a float buffer, then each destination
// row of the band sums its source rows with its vertical weights and is
// encoded back to 8 bits.
//
// Usually there are many small bands and each thread makes whole bands on its
// own, taking the next free one, so the threads meet only once, at the end.
// When the result has only a few rows, each made from many source
// rows, the threads share one band at a time instead: together they filter
// its source rows, then make its destination rows. A destination row that
// needs more source rows than the shared buffer holds (a very tall shrink)
// sums them in several chunks.
//
// Determinism: a filtered source row depends only on that row, and every
// destination value is summed in the same order (source rows from the top)
// whatever the band, chunk or thread layout, so the bytes never depend on
// the number of threads.
//
// Nothing is cached between calls: decoding a row through a 256-entry table
// costs less than streaming a float copy of the whole source from memory
// again for every mip level, and needs no memory that outlives the call.

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "pixels are read and written as the bytes B, G, R, X");

namespace platform {
namespace {

constexpr double kGamma = 2.2;

// Encoding looks at the float's bits: values from 2^-20 to 1 fall into
// buckets of 8 mantissa bits (a relative width of at most 1/256). Two
// neighbouring decision thresholds ((k - 0.5) / 255)^2.2 lie at least 0.8%
// apart, so a bucket holds at most one of them, and one comparison after the
// table lookup gives the exact result. Everything below 2^-20 (the first
// threshold is about 1.1e-6) encodes to 0.
constexpr std::uint32_t kBucketShift = 23 - 8;
constexpr std::uint32_t kLowestBits = 0x35800000u;  // 2^-20
constexpr std::uint32_t kOneBits = 0x3F800000u;     // 1.0f
static_assert(std::bit_cast<std::uint32_t>(0x1p-20f) == kLowestBits);
static_assert(std::bit_cast<std::uint32_t>(1.0f) == kOneBits);
constexpr std::size_t kBucketCount = ((kOneBits - kLowestBits) >> kBucketShift) + 1;

struct LinearLightTables {
  std::array<float, 256> decode{};
  // threshold[k], 1 <= k <= 255: the smallest float whose encoding is k or
  // more. threshold[256] is infinite, threshold[0] unused.
  std::array<float, 257> threshold{};
  // The encoding of the lowest value of each bucket.
  std::array<std::uint8_t, kBucketCount> bucket_base{};
};

LinearLightTables BuildTables() {
  LinearLightTables t;
  for (int v = 0; v < 256; ++v) {
    t.decode[v] = static_cast<float>(std::pow(v / 255.0, kGamma));
  }
  for (int k = 1; k < 256; ++k) {
    const double exact = std::pow((k - 0.5) / 255.0, kGamma);
    float f = static_cast<float>(exact);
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

const LinearLightTables& Tables() {
  static const LinearLightTables tables = BuildTables();
  return tables;
}

inline std::uint8_t Encode(const LinearLightTables& t, float lin) {
  const float v = std::min(std::max(0.0f, lin), 1.0f);  // max(0, NaN) is 0
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
  const std::uint32_t bucket = (std::max(bits, kLowestBits) - kLowestBits) >> kBucketShift;
  const unsigned base = t.bucket_base[bucket];
  return static_cast<std::uint8_t>(base + (v >= t.threshold[base + 1] ? 1u : 0u));
}

// For each destination pixel of one axis: the source pixels that feed it and
// their weights (which sum to 1).
struct Taps {
  std::vector<int> first;
  std::vector<int> count;
  std::vector<std::size_t> offset;  // into `weight`
  std::vector<float> weight;
  bool identity = false;

  int End(int i) const { return first[i] + count[i]; }
  const float* Weights(int i) const { return weight.data() + offset[i]; }
};

std::int64_t FloorDiv(std::int64_t n, std::int64_t d) {
  return n >= 0 ? n / d : -((-n + d - 1) / d);
}

// Shrinking: destination pixel i covers the source span [i, i + 1) * src / dst;
// each source pixel weighs the part of it that is covered. Measured in units
// of 1/dst source pixel, all ends are integers, so the weights are exact
// fractions overlap / src.
// Growing: destination pixel i samples the source at (i + 0.5) * src / dst - 0.5
// between the two nearest pixel centres; positions outside the first and last
// centre take the edge pixel.
Taps MakeTaps(int src, int dst) {
  Taps t;
  t.identity = src == dst;
  t.first.reserve(static_cast<std::size_t>(dst));
  t.count.reserve(static_cast<std::size_t>(dst));
  t.offset.reserve(static_cast<std::size_t>(dst));
  const auto add_pixel = [&t](int first) {
    t.first.push_back(first);
    t.offset.push_back(t.weight.size());
  };
  for (int i = 0; i < dst; ++i) {
    if (src == dst) {
      add_pixel(i);
      t.weight.push_back(1.0f);
      t.count.push_back(1);
    } else if (dst < src) {
      const std::int64_t lo = std::int64_t{i} * src;
      const std::int64_t hi = lo + src;
      const int j_first = static_cast<int>(lo / dst);
      const int j_last = static_cast<int>((hi - 1) / dst);
      add_pixel(j_first);
      for (int j = j_first; j <= j_last; ++j) {
        const std::int64_t covered = std::min(hi, std::int64_t{j + 1} * dst) - std::max(lo, std::int64_t{j} * dst);
        t.weight.push_back(static_cast<float>(static_cast<double>(covered) / src));
      }
      t.count.push_back(j_last - j_first + 1);
    } else {
      const std::int64_t twice_dst = 2 * std::int64_t{dst};
      const std::int64_t pos = (2 * std::int64_t{i} + 1) * src - dst;  // in units of 1/(2 dst)
      const std::int64_t j0 = FloorDiv(pos, twice_dst);
      const std::int64_t rest = pos - j0 * twice_dst;
      const int a = static_cast<int>(std::clamp<std::int64_t>(j0, 0, src - 1));
      const int b = static_cast<int>(std::clamp<std::int64_t>(j0 + 1, 0, src - 1));
      add_pixel(a);
      if (rest == 0 || a == b) {
        t.weight.push_back(1.0f);
        t.count.push_back(1);
      } else {
        const double f = static_cast<double>(rest) / static_cast<double>(twice_dst);
        t.weight.push_back(static_cast<float>(1.0 - f));
        t.weight.push_back(static_cast<float>(f));
        t.count.push_back(2);
      }
    }
  }
  return t;
}

// Below this many multiply-adds a step runs on the calling thread alone.
constexpr std::int64_t kMinParallelWork = 1 << 16;

// Most pictures are made in many small bands, each by one thread from start
// to end with its own buffer of filtered source rows; the threads take bands
// as they become free. A band has at most
// kMaxBandRows destination rows and a buffer of at most kThreadBandBytes.
constexpr int kMaxBandRows = 16;
constexpr std::size_t kThreadBandBytes = std::size_t{512} << 10;
constexpr std::size_t kMinSmallBands = 16;

// Otherwise (few destination rows, each made from many source rows) all
// threads fill one shared buffer of at most kSharedBandBytes, then make its
// destination rows.
constexpr std::size_t kSharedBandBytes = std::size_t{4} << 20;

// Destination values per parallel block when one tall row is summed.
constexpr std::size_t kColumnBlock = 4096;

// Four floats per pixel (B, G, R and an unused 0), so that a pixel is one
// vector of four lanes.
void DecodeRow(const LinearLightTables& t, const uchar* bytes, int width, float* lin) {
  for (int x = 0; x < width; ++x) {
    lin[4 * x + 0] = t.decode[bytes[4 * x + 0]];
    lin[4 * x + 1] = t.decode[bytes[4 * x + 1]];
    lin[4 * x + 2] = t.decode[bytes[4 * x + 2]];
    lin[4 * x + 3] = 0.0f;
  }
}

void FilterRow(const Taps& h, const float* lin, float* out) {
  const int width = static_cast<int>(h.first.size());
  for (int x = 0; x < width; ++x) {
    const float* w = h.Weights(x);
    const float* p = lin + 4 * static_cast<std::size_t>(h.first[x]);
    float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int k = 0; k < h.count[x]; ++k) {
      for (int c = 0; c < 4; ++c) sum[c] += w[k] * p[4 * k + c];
    }
    for (int c = 0; c < 4; ++c) out[4 * x + c] = sum[c];
  }
}

// acc[i] += weights[k] * rows[k][i] for i in [begin, end), k in order; rows[k]
// starts at rows + k * stride.
void Accumulate(float* acc, std::size_t begin, std::size_t end, const float* rows, std::size_t stride,
                const float* weights, int n) {
  for (int k = 0; k < n; ++k) {
    const float w = weights[k];
    const float* row = rows + static_cast<std::size_t>(k) * stride;
    for (std::size_t i = begin; i < end; ++i) acc[i] += w * row[i];
  }
}

void EncodeRow(const LinearLightTables& t, const float* acc, int width, uchar* out) {
  for (int x = 0; x < width; ++x) {
    out[4 * x + 0] = Encode(t, acc[4 * x + 0]);
    out[4 * x + 1] = Encode(t, acc[4 * x + 1]);
    out[4 * x + 2] = Encode(t, acc[4 * x + 2]);
    out[4 * x + 3] = 255;
  }
}

struct Band {
  int y0, y1;  // destination rows
  int s0, s1;  // source rows they need
};

class Stretcher {
 public:
  Stretcher(const QImage& in, QImage& out)
      : t_(Tables()),
        in_(in),
        out_bits_(out.bits()),
        out_bytes_per_line_(static_cast<std::size_t>(out.bytesPerLine())),
        src_width_(in.width()),
        dst_width_(out.width()),
        h_(MakeTaps(in.width(), out.width())),
        v_(MakeTaps(in.height(), out.height())),
        stride_(4 * static_cast<std::size_t>(out.width())) {}

  void Run() {
    const std::vector<Band> small = SplitRows(RowsWithin(kThreadBandBytes), kMaxBandRows);
    const bool all_fit = std::all_of(small.begin(), small.end(), [this](const Band& b) {
      return b.s1 - b.s0 <= RowsWithin(kThreadBandBytes);
    });
    if (small.size() >= kMinSmallBands && all_fit) {
      MakeSmallBands(small);
    } else {
      MakeSharedBands();
    }
  }

 private:
  // How many filtered rows fit in `bytes` (at least one).
  int RowsWithin(std::size_t bytes) const {
    const std::size_t rows = bytes / (stride_ * sizeof(float));
    return static_cast<int>(std::clamp<std::size_t>(rows, 1, static_cast<std::size_t>(in_.height())));
  }

  // Runs of destination rows, at most `max_rows` long, whose source rows
  // span at most `budget_rows`; a single row may need more. The first and the
  // last source row of a destination row both grow with the row.
  std::vector<Band> SplitRows(int budget_rows, int max_rows) const {
    std::vector<Band> bands;
    const int dst_height = static_cast<int>(v_.first.size());
    int y0 = 0;
    while (y0 < dst_height) {
      const int s0 = v_.first[y0];
      int y1 = y0 + 1;
      while (y1 < dst_height && y1 - y0 < max_rows && v_.End(y1) - s0 <= budget_rows) ++y1;
      bands.push_back({y0, y1, s0, v_.End(y1 - 1)});
      y0 = y1;
    }
    return bands;
  }

  // Source row `sy`, decoded and filtered horizontally into `row`; `lin`
  // holds 4 * source width floats.
  void FilterSourceRow(int sy, float* lin, float* row) const {
    const uchar* bytes = in_.constScanLine(sy);
    if (h_.identity) {
      DecodeRow(t_, bytes, src_width_, row);
    } else {
      DecodeRow(t_, bytes, src_width_, lin);
      FilterRow(h_, lin, row);
    }
  }

  // Destination row `y` from filtered source rows that start with row `s0`
  // at `rows`; `acc` holds one filtered row.
  void MakeRow(int y, const float* rows, int s0, float* acc) const {
    std::fill(acc, acc + stride_, 0.0f);
    Accumulate(acc, 0, stride_, rows + static_cast<std::size_t>(v_.first[y] - s0) * stride_, stride_, v_.Weights(y),
               v_.count[y]);
    EncodeRow(t_, acc, dst_width_, OutRow(y));
  }

  uchar* OutRow(int y) const { return out_bits_ + static_cast<std::size_t>(y) * out_bytes_per_line_; }

  void MakeSmallBands(const std::vector<Band>& bands) {
    const std::int64_t work = std::int64_t{in_.height()} * (std::int64_t{src_width_} + dst_width_) * 4;
    const std::int64_t count = static_cast<std::int64_t>(bands.size());
    int most_rows = 0;
    for (const Band& b : bands) most_rows = std::max(most_rows, b.s1 - b.s0);
#pragma omp parallel if (work >= kMinParallelWork)
    {
      std::vector<float> lin(h_.identity ? 0 : 4 * static_cast<std::size_t>(src_width_));
      std::vector<float> rows(static_cast<std::size_t>(most_rows) * stride_);
      std::vector<float> acc(stride_);
#pragma omp for schedule(dynamic, 1)
      for (std::int64_t i = 0; i < count; ++i) {
        const Band& b = bands[static_cast<std::size_t>(i)];
        for (int sy = b.s0; sy < b.s1; ++sy) {
          FilterSourceRow(sy, lin.data(), rows.data() + static_cast<std::size_t>(sy - b.s0) * stride_);
        }
        for (int y = b.y0; y < b.y1; ++y) MakeRow(y, rows.data(), b.s0, acc.data());
      }
    }
  }

  void MakeSharedBands() {
    const int budget = RowsWithin(kSharedBandBytes);
    int needed = 0;
    const std::vector<Band> bands = SplitRows(budget, std::numeric_limits<int>::max());
    for (const Band& b : bands) needed = std::max(needed, std::min(b.s1 - b.s0, budget));
    std::vector<float> shared(static_cast<std::size_t>(needed) * stride_);
    for (const Band& b : bands) {
      if (b.s1 - b.s0 <= budget) {
        FilterSharedRows(b.s0, b.s1, shared.data());
        MakeSharedRows(b, shared.data());
      } else {
        MakeTallRow(b.y0, budget, shared.data());
      }
    }
  }

  // Source rows [s0, s1) into `rows`, spread over the threads.
  void FilterSharedRows(int s0, int s1, float* rows) const {
    const bool parallel = std::int64_t{s1 - s0} * (std::int64_t{src_width_} + dst_width_) * 4 >= kMinParallelWork;
#pragma omp parallel if (parallel)
    {
      std::vector<float> lin(h_.identity ? 0 : 4 * static_cast<std::size_t>(src_width_));
#pragma omp for schedule(static)
      for (int sy = s0; sy < s1; ++sy) {
        FilterSourceRow(sy, lin.data(), rows + static_cast<std::size_t>(sy - s0) * stride_);
      }
    }
  }

  void MakeSharedRows(const Band& b, const float* rows) const {
    std::int64_t taps = 0;
    for (int y = b.y0; y < b.y1; ++y) taps += v_.count[y];
    const bool parallel = taps * static_cast<std::int64_t>(stride_) >= kMinParallelWork;
#pragma omp parallel if (parallel)
    {
      std::vector<float> acc(stride_);
#pragma omp for schedule(static)
      for (int y = b.y0; y < b.y1; ++y) MakeRow(y, rows, b.s0, acc.data());
    }
  }

  // One destination row whose source rows do not fit in the shared buffer:
  // they are filtered and summed chunk by chunk, each value in the same
  // order as in MakeRow.
  void MakeTallRow(int y, int budget, float* rows) const {
    std::vector<float> acc(stride_, 0.0f);
    const int s0 = v_.first[y];
    const int s1 = v_.End(y);
    const std::int64_t blocks = static_cast<std::int64_t>((stride_ + kColumnBlock - 1) / kColumnBlock);
    for (int c0 = s0; c0 < s1; c0 += budget) {
      const int c1 = std::min(s1, c0 + budget);
      FilterSharedRows(c0, c1, rows);
      const bool parallel = std::int64_t{c1 - c0} * static_cast<std::int64_t>(stride_) >= kMinParallelWork;
#pragma omp parallel for schedule(static) if (parallel)
      for (std::int64_t i = 0; i < blocks; ++i) {
        const std::size_t begin = static_cast<std::size_t>(i) * kColumnBlock;
        const std::size_t end = std::min(stride_, begin + kColumnBlock);
        Accumulate(acc.data(), begin, end, rows, stride_, v_.Weights(y) + (c0 - s0), c1 - c0);
      }
    }
    EncodeRow(t_, acc.data(), dst_width_, OutRow(y));
  }

  const LinearLightTables& t_;
  const QImage& in_;
  uchar* const out_bits_;
  const std::size_t out_bytes_per_line_;
  const int src_width_;
  const int dst_width_;
  const Taps h_;
  const Taps v_;
  const std::size_t stride_;  // floats per filtered row
};

// Same size: the pixels as they are, with the fourth byte set to 255.
void CopyOpaque(const QImage& in, QImage& out) {
  const int width = in.width();
  const int height = in.height();
  uchar* const bits = out.bits();
  const std::size_t bytes_per_line = static_cast<std::size_t>(out.bytesPerLine());
  const bool parallel = std::int64_t{width} * height >= kMinParallelWork;
#pragma omp parallel for schedule(static) if (parallel)
  for (int y = 0; y < height; ++y) {
    const auto* src = reinterpret_cast<const quint32*>(in.constScanLine(y));
    auto* dst = reinterpret_cast<quint32*>(bits + static_cast<std::size_t>(y) * bytes_per_line);
    for (int x = 0; x < width; ++x) dst[x] = src[x] | 0xFF000000u;
  }
}

}  // namespace

float LinearFromByte(std::uint8_t v) { return Tables().decode[v]; }

std::uint8_t ByteFromLinear(float lin) { return Encode(Tables(), lin); }

QImage ResampleLinearLight(const QImage& src, int width, int height) {
  if (src.isNull() || width < 1 || height < 1) return {};
  // RGB32 and ARGB32 are both the bytes B, G, R, X in memory; the fourth byte
  // is never read. Any other format is converted (alpha dropped, colours kept).
  const bool readable = src.format() == QImage::Format_RGB32 || src.format() == QImage::Format_ARGB32;
  const QImage in = readable ? src : src.convertToFormat(QImage::Format_RGB32);
  if (in.isNull()) return {};
  QImage out(width, height, QImage::Format_RGB32);
  if (out.isNull()) return {};
  if (in.width() == width && in.height() == height) {
    CopyOpaque(in, out);
  } else {
    Stretcher(in, out).Run();
  }
  return out;
}

}  // namespace platform
