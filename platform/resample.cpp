#include "platform/resample.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <numeric>
#include <span>
#include <utility>
#include <vector>

#include "platform/box_average.h"
#include "platform/buffer_memory.h"
#include "platform/linear_light.h"
#include "platform/memory_requests.h"
#include "platform/parallel.h"

// How it works
//
// A shrink by whole ratios (every side of the result divides the source's
// side) is a plain box average, made with exact integer sums by
// box_average.h. Every other stretch is made here in float:
//
// The two axes are filtered one after the other. Each axis gets a list of taps
// per destination pixel (first source pixel, count, weights), computed once
// per call with exact integer arithmetic. A destination row is the weighted
// sum of the source rows its vertical taps name, and the order of the axes
// decides what is summed:
//
// - across first (the usual order): each source row is decoded to linear
//   light and filtered horizontally to the destination width, then summed
//   into the destination row, which is encoded back to 8 bits;
// - down first (only when the width grows and the height shrinks): the
//   source rows are decoded and summed at the source width, and the sum is
//   filtered horizontally to the destination width before it is encoded.
//
// Cost: across first, every source row is filtered once (plus a few again
// where tasks meet, see Plan) and every destination row sums its source
// rows at the destination width; down first, every destination row sums its
// source rows at the source width and is filtered once. Taking down first
// exactly when the width grows and the height shrinks keeps the work at a
// few steps per source pixel plus per destination pixel whatever the
// proportions. Across first, that case would filter each of the many source
// rows to the wider destination: a picture one pixel wide and ten million
// high would take ten billion steps to become a 1024-pixel square.
//
// The destination rows are made in tasks that the threads take in turn as
// they become free: a band of consecutive rows, or, for a row that sums more
// source rows than one task should, one part of those rows, whose sum goes
// into a buffer of its own; the parts of a row are added in order and the
// row finished in a second step.
//
// Determinism: a filtered source row depends only on that row; a destination
// row sums its source rows in order from the top, and where it is made in
// parts, where the parts begin depends only on the sizes and they are added
// in order. So the bytes never depend on the number of threads or on which
// thread makes what.
//
// Nothing is cached between calls: decoding a row through a 256-entry table
// costs less than streaming a float copy of the whole source from memory
// again, and needs no memory that outlives the call. Many sizes of one
// picture are best made together (ResampleLinearLightLevels).

namespace platform {
namespace {

using linear_light::Encode;
using LinearLightTables = linear_light::Tables;

// For each destination pixel of one axis: the source pixels that feed it and
// their weights (which sum to 1). Only the first and the last pixel of a
// destination pixel have weights of their own; those between them are
// covered wholly by a shrink and all weigh `interior`. So the taps take
// memory per destination pixel, not per source pixel.
struct Taps {
  std::vector<int> first;
  std::vector<int> count;
  std::vector<float> edge;  // per destination pixel: its first, then its last pixel's weight
  float interior = 0.0f;
  std::int64_t total = 0;  // all taps: the steps of filtering one line along the axis
  bool identity = false;

  int End(int i) const { return first[i] + count[i]; }
  float First(int i) const { return edge[2 * static_cast<std::size_t>(i)]; }
  float Last(int i) const { return edge[2 * static_cast<std::size_t>(i) + 1]; }
  // The weight of the k-th source pixel of destination pixel i.
  float Weight(int i, int k) const { return k == 0 ? First(i) : k == count[i] - 1 ? Last(i) : interior; }
};

std::int64_t FloorDiv(std::int64_t n, std::int64_t d) {
  return n >= 0 ? n / d : -((-n + d - 1) / d);
}

// Shrinking: destination pixel i covers the source span [i, i + 1) * src / dst;
// each source pixel weighs the part of it that is covered. Measured in units
// of 1/dst source pixel, all ends are integers, so the weights are exact
// fractions overlap / src (dst / src for a pixel covered wholly).
// Growing: destination pixel i samples the source at (i + 0.5) * src / dst - 0.5
// between the two nearest pixel centres; positions outside the first and last
// centre take the edge pixel.
Taps MakeTaps(int src, int dst) {
  Taps t;
  t.identity = src == dst;
  const auto size = static_cast<std::size_t>(dst);
  t.first.reserve(size);
  t.count.reserve(size);
  t.edge.reserve(2 * size);
  const auto add = [&t](int first, int count, float first_weight, float last_weight) {
    t.first.push_back(first);
    t.count.push_back(count);
    t.edge.push_back(first_weight);
    t.edge.push_back(last_weight);
    t.total += count;
  };
  if (dst < src) t.interior = static_cast<float>(static_cast<double>(dst) / src);
  for (int i = 0; i < dst; ++i) {
    if (src == dst) {
      add(i, 1, 1.0f, 1.0f);
    } else if (dst < src) {
      const std::int64_t lo = std::int64_t{i} * src;
      const std::int64_t hi = lo + src;
      const int j_first = static_cast<int>(lo / dst);
      const int j_last = static_cast<int>((hi - 1) / dst);
      const auto weight = [&](int j) {
        const std::int64_t covered = std::min(hi, std::int64_t{j + 1} * dst) - std::max(lo, std::int64_t{j} * dst);
        return static_cast<float>(static_cast<double>(covered) / src);
      };
      add(j_first, j_last - j_first + 1, weight(j_first), weight(j_last));
    } else {
      const std::int64_t twice_dst = 2 * std::int64_t{dst};
      const std::int64_t pos = (2 * std::int64_t{i} + 1) * src - dst;  // in units of 1/(2 dst)
      const std::int64_t j0 = FloorDiv(pos, twice_dst);
      const std::int64_t rest = pos - j0 * twice_dst;
      const int a = static_cast<int>(std::clamp<std::int64_t>(j0, 0, src - 1));
      const int b = static_cast<int>(std::clamp<std::int64_t>(j0 + 1, 0, src - 1));
      if (rest == 0 || a == b) {
        add(a, 1, 1.0f, 1.0f);
      } else {
        const double f = static_cast<double>(rest) / static_cast<double>(twice_dst);
        add(a, 2, static_cast<float>(1.0 - f), static_cast<float>(f));
      }
    }
  }
  return t;
}

// The steps one task should take: enough that handing it out costs little,
// few enough that the threads share the work evenly when some of them are
// slowed by other programs.
constexpr std::int64_t kTaskSteps = std::int64_t{1} << 16;

// Below this many steps a stretch runs on the calling thread alone.
constexpr std::int64_t kMinParallelSteps = std::int64_t{1} << 17;

// The sums of the parts of tall rows take at most this many bytes.
constexpr std::size_t kPartBytes = std::size_t{4} << 20;

// Floats per pixel in a linear-light row: B, G, R and an unused 0, so that a
// pixel is one vector of four lanes.
constexpr std::size_t kLanes = 4;

void DecodeRow(const LinearLightTables& t, const uchar* bytes, int width, float* lin) {
  for (int x = 0; x < width; ++x) {
    lin[4 * x + 0] = t.decode[bytes[4 * x + 0]];
    lin[4 * x + 1] = t.decode[bytes[4 * x + 1]];
    lin[4 * x + 2] = t.decode[bytes[4 * x + 2]];
    lin[4 * x + 3] = 0.0f;
  }
}

// A row of 8-bit pixels decoded and filtered along `h` into `out`.
//
// The pixels a shrink covers wholly all weigh the same, so they are summed
// first and weighted once (in two interleaved sums, so that the additions
// need not wait for each other); only the first and the last pixel, which
// may be covered in part, are weighted on their own.
void FilterBytes(const LinearLightTables& t, const Taps& h, const uchar* bytes, float* out) {
  const float* const decode = t.decode.data();
  const auto pixel = [bytes](int j) {
    std::uint32_t v;
    std::memcpy(&v, bytes + 4 * static_cast<std::size_t>(j), sizeof v);
    return v;
  };
  const int width = static_cast<int>(h.first.size());
  for (int x = 0; x < width; ++x) {
    const int j0 = h.first[x];
    const int n = h.count[x];
    const float wf = h.First(x);
    std::uint32_t p = pixel(j0);
    float b = wf * decode[p & 0xFF];
    float g = wf * decode[(p >> 8) & 0xFF];
    float r = wf * decode[(p >> 16) & 0xFF];
    if (n > 1) {
      float b0 = 0.0f, g0 = 0.0f, r0 = 0.0f;
      float b1 = 0.0f, g1 = 0.0f, r1 = 0.0f;
      int j = j0 + 1;
      const int last = j0 + n - 1;
      for (; j + 1 < last; j += 2) {
        const std::uint32_t p0 = pixel(j);
        const std::uint32_t p1 = pixel(j + 1);
        b0 += decode[p0 & 0xFF];
        g0 += decode[(p0 >> 8) & 0xFF];
        r0 += decode[(p0 >> 16) & 0xFF];
        b1 += decode[p1 & 0xFF];
        g1 += decode[(p1 >> 8) & 0xFF];
        r1 += decode[(p1 >> 16) & 0xFF];
      }
      if (j < last) {
        p = pixel(j);
        b0 += decode[p & 0xFF];
        g0 += decode[(p >> 8) & 0xFF];
        r0 += decode[(p >> 16) & 0xFF];
      }
      const float wl = h.Last(x);
      p = pixel(last);
      b += h.interior * (b0 + b1) + wl * decode[p & 0xFF];
      g += h.interior * (g0 + g1) + wl * decode[(p >> 8) & 0xFF];
      r += h.interior * (r0 + r1) + wl * decode[(p >> 16) & 0xFF];
    }
    out[4 * x + 0] = b;
    out[4 * x + 1] = g;
    out[4 * x + 2] = r;
    out[4 * x + 3] = 0.0f;
  }
}

// A row of linear-light pixels filtered along `h` into `out`.
void FilterFloats(const Taps& h, const float* lin, float* out) {
  const int width = static_cast<int>(h.first.size());
  for (int x = 0; x < width; ++x) {
    const float* p = lin + kLanes * static_cast<std::size_t>(h.first[x]);
    float sum[kLanes] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int k = 0; k < h.count[x]; ++k) {
      const float w = h.Weight(x, k);
      for (std::size_t c = 0; c < kLanes; ++c) sum[c] += w * p[kLanes * k + c];
    }
    for (std::size_t c = 0; c < kLanes; ++c) out[kLanes * x + c] = sum[c];
  }
}

// acc[i] += weight * row[i] for i in [0, n).
void Accumulate(float* acc, const float* row, std::size_t n, float weight) {
  for (std::size_t i = 0; i < n; ++i) acc[i] += weight * row[i];
}

// acc += weight * the decoded row `bytes`, `width` pixels.
void AccumulateBytes(const LinearLightTables& t, float* acc, const uchar* bytes, int width, float weight) {
  for (int x = 0; x < width; ++x) {
    acc[4 * x + 0] += weight * t.decode[bytes[4 * x + 0]];
    acc[4 * x + 1] += weight * t.decode[bytes[4 * x + 1]];
    acc[4 * x + 2] += weight * t.decode[bytes[4 * x + 2]];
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

std::mutex g_observer_mutex;
ResampleStepObserver g_observer;

void ReportSteps(std::int64_t steps) {
  std::lock_guard<std::mutex> lock(g_observer_mutex);
  if (g_observer) g_observer(steps);
}

// Runs body(i, worker) for i in [0, count): spread over the threads when
// `parallel`, else on the calling thread as worker 0.
template <class Body>
void ForEach(std::int64_t count, bool parallel, const Body& body) {
  if (parallel) {
    ParallelFor(count, body);
  } else {
    for (std::int64_t i = 0; i < count; ++i) body(i, 0);
  }
}

class Stretcher {
 public:
  Stretcher(const QImage& in, QImage& out)
      : t_(linear_light::GetTables()),
        in_(in),
        out_bits_(out.bits()),
        out_bytes_per_line_(static_cast<std::size_t>(out.bytesPerLine())),
        src_width_(in.width()),
        dst_width_(out.width()),
        dst_height_(out.height()),
        down_first_(out.width() >= in.width() && out.height() < in.height()) {}

  // Plans the work and takes its memory; false when memory runs out.
  bool Prepare() {
    if (!GrantMemoryRequest()) return false;
    try {
      h_ = MakeTaps(src_width_, dst_width_);
      v_ = MakeTaps(in_.height(), dst_height_);
      sum_floats_ = kLanes * static_cast<std::size_t>(down_first_ ? src_width_ : dst_width_);
      Plan();
      parallel_ = total_steps_ >= kMinParallelSteps;
      workers_ = parallel_ ? WorkerCount() : 1;
      const std::size_t per_worker = down_first_ ? sum_floats_ + kLanes * static_cast<std::size_t>(dst_width_)
                                                 : 3 * sum_floats_;
      // Left unset: every float is written before it is read.
      scratch_ = std::make_unique_for_overwrite<float[]>(static_cast<std::size_t>(workers_) * per_worker);
      parts_ = std::make_unique_for_overwrite<float[]>(static_cast<std::size_t>(part_count_) * sum_floats_);
      slots_.assign(static_cast<std::size_t>(workers_), Slots{});
      for (int w = 0; w < workers_; ++w) {
        float* base = scratch_.get() + static_cast<std::size_t>(w) * per_worker;
        Slots& s = slots_[static_cast<std::size_t>(w)];
        s.sum = base;
        if (down_first_) {
          s.finish = base + sum_floats_;
        } else {
          s.row[0] = base + sum_floats_;
          s.row[1] = base + 2 * sum_floats_;
        }
      }
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  // Makes every destination row; returns the steps taken.
  std::int64_t Run() {
    std::atomic<std::int64_t> steps{0};
    ForEach(static_cast<std::int64_t>(tasks_.size()), parallel_, [&](std::int64_t i, int worker) {
      steps.fetch_add(RunTask(tasks_[static_cast<std::size_t>(i)], slots_[static_cast<std::size_t>(worker)]),
                      std::memory_order_relaxed);
    });
    // Adding up the parts is usually far less work than making them: a tiny
    // result of a large picture has many parts but few pixels. Waking the
    // threads again would then cost more than the sums.
    const bool finish_parallel = parallel_ && finish_steps_ >= kMinParallelSteps;
    ForEach(static_cast<std::int64_t>(split_rows_.size()), finish_parallel, [&](std::int64_t i, int worker) {
      steps.fetch_add(FinishSplitRow(split_rows_[static_cast<std::size_t>(i)], slots_[static_cast<std::size_t>(worker)]),
                      std::memory_order_relaxed);
    });
    return steps.load();
  }

 private:
  // One thread's buffers: a sum of rows, and (across first) the last two
  // source rows filtered, which the next destination row may need again, or
  // (down first) the sum filtered across.
  struct Slots {
    float* sum = nullptr;
    float* row[2] = {nullptr, nullptr};
    int key[2] = {-1, -1};  // the source row each holds
    int recent = 0;         // the one used last
    float* finish = nullptr;
  };

  // Destination rows [y0, y1) made whole, or one part of the tall row y0:
  // its source rows [s0, s1), summed into part buffer `part`.
  struct Task {
    int y0, y1;
    int s0, s1;
    int part;  // -1: whole rows
  };

  // A row made in parts [first_part, first_part + parts).
  struct SplitRow {
    int y;
    int first_part;
    int parts;
  };

  uchar* OutRow(int y) const { return out_bits_ + static_cast<std::size_t>(y) * out_bytes_per_line_; }

  // Steps of filtering one source row across (none when down first: the
  // rows are decoded as they are added).
  std::int64_t FilterSteps() const {
    return down_first_ ? 0 : (h_.identity ? src_width_ : h_.total);
  }
  // Steps of adding one source row into a sum.
  std::int64_t AddSteps() const { return down_first_ ? src_width_ : dst_width_; }
  // Steps of turning a finished sum into a destination row.
  std::int64_t FinishSteps() const { return dst_width_ + (down_first_ && !h_.identity ? h_.total : 0); }

  // Cuts the destination rows into tasks.
  //
  // Across first, consecutive destination rows may share source rows (one
  // at the seam of a shrink, both of a stretch); a band reuses them, a new
  // band filters them again. So a band ends only once it has done at least
  // kTaskSteps of its own work and at least as much as filtering the shared
  // rows again costs: the repeated filtering then never exceeds the rest of
  // the work, however wide the rows.
  void Plan() {
    const std::int64_t filter = FilterSteps();
    const std::int64_t add = AddSteps();
    const std::int64_t finish = FinishSteps();
    // A row that sums more than `part_rows` source rows is made in parts of
    // that many. Rows that grow (one or two source rows) are never split,
    // since their source rows are shared with their neighbours. `part_rows`
    // is large enough that the parts' sums fit kPartBytes (a row of
    // n > part_rows source rows has fewer than 2 n / part_rows parts).
    const std::int64_t sum_bytes = static_cast<std::int64_t>(sum_floats_ * sizeof(float));
    const std::int64_t by_work = kTaskSteps / (filter + add);
    const std::int64_t by_memory = (2 * v_.total * sum_bytes + static_cast<std::int64_t>(kPartBytes) - 1) /
                                   static_cast<std::int64_t>(kPartBytes);
    const std::int64_t part_rows = std::max({std::int64_t{2}, by_work, by_memory});

    const int height = dst_height_;
    // Source rows of destination row y not used by row y - 1.
    const auto fresh = [this](int y) {
      return y == 0 ? v_.count[0] : v_.End(y) - std::max(v_.first[y], v_.End(y - 1));
    };
    int y = 0;
    while (y < height) {
      if (v_.count[y] > part_rows) {
        SplitRow split{y, part_count_, 0};
        for (std::int64_t s0 = v_.first[y]; s0 < v_.End(y); s0 += part_rows) {
          const auto s1 = static_cast<int>(std::min<std::int64_t>(v_.End(y), s0 + part_rows));
          tasks_.push_back({y, y + 1, static_cast<int>(s0), s1, part_count_++});
          ++split.parts;
        }
        split_rows_.push_back(split);
        const std::int64_t adding = split.parts * static_cast<std::int64_t>(sum_floats_ / kLanes) + finish;
        finish_steps_ += adding;
        total_steps_ += v_.count[y] * (filter + add) + adding;
        ++y;
        continue;
      }
      const int y0 = y;
      std::int64_t own = 0;  // steps of the band, less its repeated filtering
      std::int64_t repeated = (v_.count[y] - fresh(y)) * filter;
      while (y < height && v_.count[y] <= part_rows) {
        if (y > y0 && own >= kTaskSteps && own >= (v_.count[y] - fresh(y)) * filter) break;
        own += fresh(y) * filter + v_.count[y] * add + finish;
        ++y;
      }
      tasks_.push_back({y0, y, 0, 0, -1});
      total_steps_ += own + repeated;
    }
  }

  // Source row `k` filtered across, from the thread's two kept rows when
  // one of them holds it.
  const float* AcrossRow(int k, Slots& s, std::int64_t& steps) const {
    if (s.key[s.recent] == k) return s.row[s.recent];
    const int other = 1 - s.recent;
    if (s.key[other] != k) {
      const uchar* bytes = in_.constScanLine(k);
      if (h_.identity) {
        DecodeRow(t_, bytes, src_width_, s.row[other]);
        steps += src_width_;
      } else {
        FilterBytes(t_, h_, bytes, s.row[other]);
        steps += h_.total;
      }
      s.key[other] = k;
    }
    s.recent = other;
    return s.row[other];
  }

  // sum = the source rows [s0, s1) of destination row y, weighted.
  void SumRows(int y, int s0, int s1, float* sum, Slots& s, std::int64_t& steps) const {
    std::fill(sum, sum + sum_floats_, 0.0f);
    for (int k = s0; k < s1; ++k) {
      const float w = v_.Weight(y, k - v_.first[y]);
      if (down_first_) {
        AccumulateBytes(t_, sum, in_.constScanLine(k), src_width_, w);
        steps += src_width_;
      } else {
        Accumulate(sum, AcrossRow(k, s, steps), sum_floats_, w);
        steps += dst_width_;
      }
    }
  }

  void Finish(int y, const float* sum, Slots& s, std::int64_t& steps) const {
    const float* row = sum;
    if (down_first_ && !h_.identity) {
      FilterFloats(h_, sum, s.finish);
      steps += h_.total;
      row = s.finish;
    }
    EncodeRow(t_, row, dst_width_, OutRow(y));
    steps += dst_width_;
  }

  std::int64_t RunTask(const Task& task, Slots& s) {
    std::int64_t steps = 0;
    if (task.part >= 0) {
      float* sum = parts_.get() + static_cast<std::size_t>(task.part) * sum_floats_;
      SumRows(task.y0, task.s0, task.s1, sum, s, steps);
      return steps;
    }
    for (int y = task.y0; y < task.y1; ++y) {
      SumRows(y, v_.first[y], v_.End(y), s.sum, s, steps);
      Finish(y, s.sum, s, steps);
    }
    return steps;
  }

  // Adds the parts of a tall row in order and finishes it.
  std::int64_t FinishSplitRow(const SplitRow& row, Slots& s) const {
    std::int64_t steps = 0;
    const float* first = parts_.get() + static_cast<std::size_t>(row.first_part) * sum_floats_;
    std::copy(first, first + sum_floats_, s.sum);
    for (int p = 1; p < row.parts; ++p) {
      const float* part = parts_.get() + static_cast<std::size_t>(row.first_part + p) * sum_floats_;
      for (std::size_t i = 0; i < sum_floats_; ++i) s.sum[i] += part[i];
    }
    steps += row.parts * static_cast<std::int64_t>(sum_floats_ / kLanes);
    Finish(row.y, s.sum, s, steps);
    return steps;
  }

  const LinearLightTables& t_;
  const QImage& in_;
  uchar* const out_bits_;
  const std::size_t out_bytes_per_line_;
  const int src_width_;
  const int dst_width_;
  const int dst_height_;
  const bool down_first_;
  Taps h_;
  Taps v_;
  std::size_t sum_floats_ = 0;  // floats in a sum of rows
  std::vector<Task> tasks_;
  std::vector<SplitRow> split_rows_;
  int part_count_ = 0;
  std::int64_t total_steps_ = 0;
  std::int64_t finish_steps_ = 0;  // of adding the parts of the split rows
  bool parallel_ = false;
  int workers_ = 1;
  std::unique_ptr<float[]> scratch_;
  std::unique_ptr<float[]> parts_;
  std::vector<Slots> slots_;
};

// True when every pixel's fourth byte is 255.
bool AllOpaque(const QImage& in) {
  const int width = in.width();
  for (int y = 0; y < in.height(); ++y) {
    const auto* row = reinterpret_cast<const quint32*>(in.constScanLine(y));
    quint32 all = 0xFF000000u;
    for (int x = 0; x < width; ++x) all &= row[x];
    if (all != 0xFF000000u) return false;
  }
  return true;
}

// Same size: the pixels as they are, with the fourth byte set to 255.
// `out` is left null when the copy's memory runs out.
std::int64_t CopyOpaque(const QImage& in, QImage& out) {
  const int width = in.width();
  const int height = in.height();
  const std::int64_t pixels = std::int64_t{width} * height;
  if (in.format() == QImage::Format_RGB32 && AllOpaque(in)) {
    out = in;  // already the result: shared, as copies of an image are
    return pixels;
  }
  if (!GrantMemoryRequest()) return pixels;
  out = NewBufferImage(width, height, QImage::Format_RGB32);
  if (out.isNull()) return pixels;
  uchar* const bits = out.bits();
  const std::size_t bytes_per_line = static_cast<std::size_t>(out.bytesPerLine());
  const int rows_per_task = static_cast<int>(std::clamp<std::int64_t>(kTaskSteps / width, 1, height));
  const std::int64_t tasks = (height + rows_per_task - 1) / rows_per_task;
  ForEach(tasks, pixels >= kMinParallelSteps, [&](std::int64_t task, int) {
    const int y0 = static_cast<int>(task) * rows_per_task;
    const int y1 = std::min(height, y0 + rows_per_task);
    for (int y = y0; y < y1; ++y) {
      const auto* src = reinterpret_cast<const quint32*>(in.constScanLine(y));
      auto* dst = reinterpret_cast<quint32*>(bits + static_cast<std::size_t>(y) * bytes_per_line);
      for (int x = 0; x < width; ++x) dst[x] = src[x] | 0xFF000000u;
    }
  });
  return pixels;
}

}  // namespace

float LinearFromByte(std::uint8_t v) { return linear_light::GetTables().decode[v]; }

std::uint8_t ByteFromLinear(float lin) { return Encode(linear_light::GetTables(), lin); }

QImage ResampleLinearLight(const QImage& src, int width, int height) {
  if (src.isNull() || width < 1 || height < 1) return {};
  // RGB32 and ARGB32 are both the bytes B, G, R, X in memory; the fourth byte
  // is never read. Any other format is converted (alpha dropped, colours kept).
  const bool readable = src.format() == QImage::Format_RGB32 || src.format() == QImage::Format_ARGB32;
  if (!readable && !GrantMemoryRequest()) return {};
  const QImage in = readable ? src : src.convertToFormat(QImage::Format_RGB32);
  if (in.isNull()) return {};
  QImage out;
  std::int64_t steps = 0;
  if (in.width() == width && in.height() == height) {
    steps = CopyOpaque(in, out);
    if (out.isNull()) return {};
  } else {
    if (!GrantMemoryRequest()) return {};
    out = NewBufferImage(width, height, QImage::Format_RGB32);
    if (out.isNull()) return {};
    if (IsWholeRatioShrink(in.size(), out.size())) {
      steps = BoxAverage(in, std::span<QImage>(&out, 1));
      if (steps < 0) return {};
    } else {
      Stretcher stretcher(in, out);
      if (!stretcher.Prepare()) return {};
      steps = stretcher.Run();
    }
  }
  ReportSteps(steps);
  return out;
}

std::vector<QImage> ResampleLinearLightLevels(const QImage& src, const std::vector<QSize>& sizes) {
  std::vector<QImage> made(sizes.size());
  if (src.isNull()) return made;
  // The chain: the whole-ratio sizes from the largest down, each kept when
  // its sides divide those of the last one kept.
  std::vector<std::size_t> order(sizes.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  const auto area = [&sizes](std::size_t i) { return std::int64_t{sizes[i].width()} * sizes[i].height(); };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return area(a) > area(b); });
  std::vector<std::size_t> chain;
  for (const std::size_t i : order) {
    if (!IsWholeRatioShrink(src.size(), sizes[i])) continue;
    if (!chain.empty() && !SidesDivide(sizes[i], sizes[chain.back()])) continue;
    chain.push_back(i);
  }
  if (chain.empty()) return made;

  const bool readable = src.format() == QImage::Format_RGB32 || src.format() == QImage::Format_ARGB32;
  if (!readable && !GrantMemoryRequest()) return made;
  const QImage in = readable ? src : src.convertToFormat(QImage::Format_RGB32);
  if (in.isNull()) return made;
  std::vector<QImage> levels;
  levels.reserve(chain.size());
  for (const std::size_t i : chain) {
    if (!GrantMemoryRequest()) return made;
    levels.push_back(NewBufferImage(sizes[i].width(), sizes[i].height(), QImage::Format_RGB32));
    if (levels.back().isNull()) return made;
  }
  const std::int64_t steps = BoxAverage(in, levels);
  if (steps < 0) return made;
  ReportSteps(steps);
  for (std::size_t k = 0; k < chain.size(); ++k) made[chain[k]] = std::move(levels[k]);
  return made;
}

ResampleStepObserver SetResampleStepObserver(ResampleStepObserver observer) {
  std::lock_guard<std::mutex> lock(g_observer_mutex);
  return std::exchange(g_observer, std::move(observer));
}

}  // namespace platform
