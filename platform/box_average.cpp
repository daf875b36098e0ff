#include "platform/box_average.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

#include "platform/buffer_memory.h"
#include "platform/linear_light.h"
#include "platform/memory_requests.h"
#include "platform/parallel.h"

// How it works
//
// Level 0 is the largest level and is summed from the source; level j + 1
// is summed from level j, each of its pixels from rx x ry pixels of level
// j. A row of level j is complete once all of its source rows (or level
// j - 1 rows) are added: it is encoded, and its sums are added into the
// row of level j + 1 that it belongs to, which is complete with its last
// level-j row, and so on down the chain. Each level thus needs one row of
// sums.
//
// The threads share the source in stripes. A stripe is a row of the
// "stripe level" s, the first level whose rows cover at least kTaskSteps
// source pixels and whose sums fit kKeptBytes (or the last level), and
// makes every row of levels 0 to s that lies in it. When levels follow s,
// the sums of level s are kept and those levels are made from them on the
// calling thread afterwards: little work, since each pixel of level s
// stands for many source pixels (for a 2048-pixel square, level s is
// 64 x 64).
//
// A row of level 0 that covers too many source rows for one task (a picture
// shrunk to very few rows, such as to 1 x 1) is summed instead in parts of
// its source rows, each part into sums of its own; once every part is made,
// the parts of each row are added and the row goes on down the chain.
//
// Every sum is exact, so none of this depends on which thread adds what or
// in which order.

namespace platform {
namespace {

using Sum = std::uint64_t;
using SumBuffer = std::vector<Sum, BufferAllocator<Sum>>;
using linear_light::kFixedOne;

static_assert(kMaxBoxAveragePixels <= std::numeric_limits<Sum>::max() / kFixedOne,
              "a sum of the largest box cannot overflow");

// Sums per pixel: blue, green and red.
constexpr std::size_t kChannels = 3;

// The steps one task should take: enough that handing it out costs little,
// few enough that the threads share the work evenly when some of them are
// slowed by other programs.
constexpr std::int64_t kTaskSteps = std::int64_t{1} << 16;

// Below this many steps the work runs on the calling thread alone.
constexpr std::int64_t kMinParallelSteps = std::int64_t{1} << 17;

// The sums of the parts of tall rows take at most about this many bytes.
constexpr std::size_t kPartBytes = std::size_t{4} << 20;

// The kept sums of the stripe level take at most this many bytes.
constexpr std::size_t kKeptBytes = std::size_t{4} << 20;

std::int64_t CeilDiv(std::int64_t n, std::int64_t d) { return (n + d - 1) / d; }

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

// The pixel `j` of a row of bytes: B, G, R, X from the lowest byte up.
inline std::uint32_t Pixel(const uchar* bytes, std::size_t j) {
  std::uint32_t v;
  std::memcpy(&v, bytes + 4 * j, sizeof v);
  return v;
}

// Stores one pixel's three sums at `a`, or adds them to what is there.
inline void Put(Sum* a, Sum b, Sum g, Sum r, bool first) {
  if (first) {
    a[0] = b;
    a[1] = g;
    a[2] = r;
  } else {
    a[0] += b;
    a[1] += g;
    a[2] += r;
  }
}

// acc = (first ? 0 : acc) + the sums of `rx` consecutive source pixels per
// pixel, `width` pixels, of the row `bytes` decoded to fixed point.
// The pixels are read whole and taken apart with shifts, into two sets of
// sums that need not wait for each other.
void AddSourceRow(const std::uint32_t* fixed, const uchar* bytes, int width, int rx, bool first, Sum* acc) {
  const auto n = static_cast<std::size_t>(rx);
  for (int x = 0; x < width; ++x) {
    const std::size_t j0 = static_cast<std::size_t>(x) * n;
    Sum b0 = 0, g0 = 0, r0 = 0;
    Sum b1 = 0, g1 = 0, r1 = 0;
    std::size_t i = 0;
    for (; i + 1 < n; i += 2) {
      const std::uint32_t p = Pixel(bytes, j0 + i);
      const std::uint32_t q = Pixel(bytes, j0 + i + 1);
      b0 += fixed[p & 0xFF];
      g0 += fixed[(p >> 8) & 0xFF];
      r0 += fixed[(p >> 16) & 0xFF];
      b1 += fixed[q & 0xFF];
      g1 += fixed[(q >> 8) & 0xFF];
      r1 += fixed[(q >> 16) & 0xFF];
    }
    if (i < n) {
      const std::uint32_t p = Pixel(bytes, j0 + i);
      b0 += fixed[p & 0xFF];
      g0 += fixed[(p >> 8) & 0xFF];
      r0 += fixed[(p >> 16) & 0xFF];
    }
    Put(acc + kChannels * static_cast<std::size_t>(x), b0 + b1, g0 + g1, r0 + r1, first);
  }
}

// The same for two pixels per pixel and two rows at once, `top` and
// `bottom`: the usual case of halving.
void AddSourceRowPair2(const std::uint32_t* fixed, const uchar* top, const uchar* bottom, int width, bool first,
                       Sum* acc) {
  for (int x = 0; x < width; ++x) {
    const uchar* p = top + 8 * static_cast<std::size_t>(x);
    const uchar* q = bottom + 8 * static_cast<std::size_t>(x);
    const Sum b = Sum{fixed[p[0]]} + fixed[p[4]] + fixed[q[0]] + fixed[q[4]];
    const Sum g = Sum{fixed[p[1]]} + fixed[p[5]] + fixed[q[1]] + fixed[q[5]];
    const Sum r = Sum{fixed[p[2]]} + fixed[p[6]] + fixed[q[2]] + fixed[q[6]];
    Put(acc + kChannels * static_cast<std::size_t>(x), b, g, r, first);
  }
}

// acc = (first ? 0 : acc) + the sums of `rx` consecutive pixels per pixel,
// `width` pixels, of the row of sums `from`.
void FoldRow(const Sum* from, int width, int rx, bool first, Sum* acc) {
  for (int x = 0; x < width; ++x) {
    Sum b = 0, g = 0, r = 0;
    const Sum* p = from + kChannels * static_cast<std::size_t>(x) * static_cast<std::size_t>(rx);
    for (int i = 0; i < rx; ++i, p += kChannels) {
      b += p[0];
      g += p[1];
      r += p[2];
    }
    Put(acc + kChannels * static_cast<std::size_t>(x), b, g, r, first);
  }
}

class BoxAverager {
 public:
  BoxAverager(const QImage& in, std::span<QImage> images)
      : t_(linear_light::GetTables()), in_(in), src_width_(in.width()), src_height_(in.height()) {
    levels_.reserve(images.size());
    int above_width = src_width_;
    int above_height = src_height_;
    for (QImage& image : images) {
      Level l;
      l.bits = image.bits();
      l.bytes_per_line = static_cast<std::size_t>(image.bytesPerLine());
      l.width = image.width();
      l.height = image.height();
      l.rx = above_width / l.width;
      l.ry = above_height / l.height;
      l.ky = src_height_ / l.height;
      const double cell = static_cast<double>(src_width_ / l.width) * static_cast<double>(l.ky);
      l.per_sum = 1.0 / (cell * kFixedOne);
      l.offset = row_sums_;
      row_sums_ += kChannels * static_cast<std::size_t>(l.width);
      levels_.push_back(l);
      above_width = l.width;
      above_height = l.height;
    }
  }

  // Plans the work and takes its memory; false when memory runs out.
  bool Prepare() {
    if (!GrantMemoryRequest()) return false;
    try {
      Plan();
      const std::size_t contexts = static_cast<std::size_t>(workers_) + 1;  // the threads', then the calling thread's
      const std::size_t kept = kept_rows_ * RowSums(stripe_);
      const std::size_t parts = static_cast<std::size_t>(part_count_) * RowSums(0);
      sums_.resize(contexts * row_sums_ + kept + parts);  // left unset: written first
      kept_ = sums_.data() + contexts * row_sums_;
      parts_ = kept_ + kept;
    } catch (const std::bad_alloc&) {
      return false;
    } catch (const std::length_error&) {
      return false;
    }
    return true;
  }

  // Makes every level; returns the steps taken.
  std::int64_t Run() {
    std::atomic<std::int64_t> steps{0};
    ForEach(static_cast<std::int64_t>(tasks_.size()), parallel_, [&](std::int64_t i, int worker) {
      steps.fetch_add(RunTask(tasks_[static_cast<std::size_t>(i)], worker), std::memory_order_relaxed);
    });
    // The rest runs on the calling thread, in its own context: adding up
    // the parts of tall rows (their sums are bounded by kPartBytes, so this
    // is little work beside making them), or the levels after the stripe
    // level.
    std::int64_t more = 0;
    const int last = static_cast<int>(levels_.size()) - 1;
    if (part_count_ > 0) {
      for (int y = 0; y < levels_[0].height; ++y) more += FinishSplitRow(y, workers_);
    } else if (stripe_ < last) {
      for (int y = 0; y < levels_[static_cast<std::size_t>(stripe_)].height; ++y) {
        Emit(workers_, stripe_, y, KeptRow(y), last, false, more);
      }
    }
    return steps.load() + more;
  }

 private:
  struct Level {
    uchar* bits = nullptr;
    std::size_t bytes_per_line = 0;
    int width = 0;
    int height = 0;
    int rx = 1;  // pixels of the level before (of the source, for level 0) per pixel, across
    int ry = 1;  // and down
    int ky = 1;  // source rows per row
    double per_sum = 0.0;     // 1 / (source pixels per pixel * kFixedOne)
    std::size_t offset = 0;   // of its row of sums in a context's sums
  };

  // Rows [y0, y1) of the stripe level; or, for a part (part >= 0), the
  // source rows [s0, s1) of level-0 row y0.
  struct Task {
    int y0, y1;
    int s0, s1;
    int part;
  };

  std::size_t RowSums(int level) const {
    return kChannels * static_cast<std::size_t>(levels_[static_cast<std::size_t>(level)].width);
  }
  Sum* Row(int context, int level) {
    return sums_.data() + static_cast<std::size_t>(context) * row_sums_ + levels_[static_cast<std::size_t>(level)].offset;
  }
  Sum* KeptRow(int y) { return kept_ + static_cast<std::size_t>(y) * RowSums(stripe_); }
  Sum* Part(int part) { return parts_ + static_cast<std::size_t>(part) * RowSums(0); }

  void Plan() {
    const int last = static_cast<int>(levels_.size()) - 1;
    const Level& first = levels_[0];
    const std::int64_t width = src_width_;
    // Rows of more than `part_rows` source rows are made in parts of that
    // many: enough for a task, and few enough parts that their sums fit
    // kPartBytes (a row of n > part_rows source rows has fewer than
    // 2 n / part_rows parts).
    const std::int64_t sum_bytes = static_cast<std::int64_t>(RowSums(0) * sizeof(Sum));
    const std::int64_t part_rows =
        std::max({std::int64_t{2}, CeilDiv(kTaskSteps, width),
                  CeilDiv(2 * std::int64_t{src_height_} * sum_bytes, static_cast<std::int64_t>(kPartBytes))});
    std::int64_t steps = width * src_height_;
    for (const Level& l : levels_) steps += 2 * std::int64_t{l.width} * l.height;  // encoded, added on
    if (first.ky > part_rows) {
      stripe_ = last;
      for (int y = 0; y < first.height; ++y) {
        parts_per_row_ = 0;
        for (std::int64_t s0 = std::int64_t{y} * first.ky; s0 < std::int64_t{y + 1} * first.ky; s0 += part_rows) {
          const auto s1 = static_cast<int>(std::min<std::int64_t>(std::int64_t{y + 1} * first.ky, s0 + part_rows));
          tasks_.push_back({y, y + 1, static_cast<int>(s0), s1, part_count_++});
          ++parts_per_row_;
        }
      }
      steps += std::int64_t{part_count_} * first.width;
    } else {
      stripe_ = last;
      for (int j = 0; j < last; ++j) {
        const Level& l = levels_[static_cast<std::size_t>(j)];
        const std::size_t kept_bytes = static_cast<std::size_t>(l.height) * RowSums(j) * sizeof(Sum);
        if (std::int64_t{l.ky} * width >= kTaskSteps && kept_bytes <= kKeptBytes) {
          stripe_ = j;
          break;
        }
      }
      const Level& stripe = levels_[static_cast<std::size_t>(stripe_)];
      const auto rows_per_task =
          static_cast<int>(std::clamp<std::int64_t>(CeilDiv(kTaskSteps, std::int64_t{stripe.ky} * width), 1, stripe.height));
      for (int y = 0; y < stripe.height; y += rows_per_task) {
        tasks_.push_back({y, std::min(stripe.height, y + rows_per_task), 0, 0, -1});
      }
      if (stripe_ < last) kept_rows_ = static_cast<std::size_t>(stripe.height);
    }
    parallel_ = steps >= kMinParallelSteps && tasks_.size() > 1;
    workers_ = parallel_ ? WorkerCount() : 1;
  }

  // Sums the source rows [s0, s1) into `acc` (a row of level 0).
  std::int64_t SumSourceRows(int s0, int s1, Sum* acc) const {
    const Level& first = levels_[0];
    const std::uint32_t* fixed = t_.fixed.data();
    int k = s0;
    if (first.rx == 2) {
      for (; k + 1 < s1; k += 2) {
        AddSourceRowPair2(fixed, in_.constScanLine(k), in_.constScanLine(k + 1), first.width, k == s0, acc);
      }
    }
    for (; k < s1; ++k) AddSourceRow(fixed, in_.constScanLine(k), first.width, first.rx, k == s0, acc);
    return std::int64_t{s1 - s0} * src_width_;
  }

  void EncodeRow(const Level& l, int y, const Sum* sums) const {
    // Locals, and one store a pixel: byte stores could alias anything, and
    // would make the compiler read the members again after each.
    const linear_light::Tables& t = t_;
    const double per_sum = l.per_sum;
    const int width = l.width;
    uchar* const out = l.bits + static_cast<std::size_t>(y) * l.bytes_per_line;
    for (int x = 0; x < width; ++x) {
      const Sum* s = sums + kChannels * static_cast<std::size_t>(x);
      const std::uint32_t pixel = std::uint32_t{linear_light::EncodeFixedMean(t, s[0], per_sum)} |
                                  std::uint32_t{linear_light::EncodeFixedMean(t, s[1], per_sum)} << 8 |
                                  std::uint32_t{linear_light::EncodeFixedMean(t, s[2], per_sum)} << 16 |
                                  0xFF000000u;
      std::memcpy(out + 4 * static_cast<std::size_t>(x), &pixel, sizeof pixel);
    }
  }

  // Row `y` of level `j`, complete in `sums`: encoded (when `encode`), then
  // added into the next level's row, down to level `end`. The stripe
  // level's rows are kept when levels follow it.
  void Emit(int context, int j, int y, const Sum* sums, int end, bool encode, std::int64_t& steps) {
    const Level& l = levels_[static_cast<std::size_t>(j)];
    if (encode) {
      EncodeRow(l, y, sums);
      steps += l.width;
    }
    if (j == end) {
      if (kept_rows_ > 0 && j == stripe_) std::copy(sums, sums + RowSums(j), KeptRow(y));
      return;
    }
    const Level& next = levels_[static_cast<std::size_t>(j) + 1];
    Sum* acc = Row(context, j + 1);
    FoldRow(sums, next.width, next.rx, y % next.ry == 0, acc);
    steps += l.width;
    if (y % next.ry == next.ry - 1) Emit(context, j + 1, y / next.ry, acc, end, true, steps);
  }

  std::int64_t RunTask(const Task& task, int context) {
    std::int64_t steps = 0;
    const Level& first = levels_[0];
    if (task.part >= 0) {
      return SumSourceRows(task.s0, task.s1, Part(task.part));
    }
    // Level-0 rows per stripe-level row.
    const int rows = levels_[static_cast<std::size_t>(stripe_)].ky / first.ky;
    Sum* acc = Row(context, 0);
    for (int y = task.y0 * rows; y < task.y1 * rows; ++y) {
      steps += SumSourceRows(y * first.ky, (y + 1) * first.ky, acc);
      Emit(context, 0, y, acc, stripe_, true, steps);
    }
    return steps;
  }

  // Adds up the parts of level-0 row `y` and sends it down the chain.
  std::int64_t FinishSplitRow(int y, int context) {
    std::int64_t steps = 0;
    const std::size_t n = RowSums(0);
    Sum* sum = Row(context, 0);
    const int first_part = y * parts_per_row_;
    std::copy(Part(first_part), Part(first_part) + n, sum);
    for (int p = 1; p < parts_per_row_; ++p) {
      const Sum* part = Part(first_part + p);
      for (std::size_t i = 0; i < n; ++i) sum[i] += part[i];
    }
    steps += std::int64_t{parts_per_row_} * levels_[0].width;
    Emit(context, 0, y, sum, static_cast<int>(levels_.size()) - 1, true, steps);
    return steps;
  }

  const linear_light::Tables& t_;
  const QImage& in_;
  const int src_width_;
  const int src_height_;
  std::vector<Level> levels_;
  std::size_t row_sums_ = 0;  // sums in a context's rows: one row of every level
  std::vector<Task> tasks_;
  int stripe_ = 0;
  std::size_t kept_rows_ = 0;
  int part_count_ = 0;
  int parts_per_row_ = 0;  // every row of level 0 has as many
  bool parallel_ = false;
  int workers_ = 1;
  SumBuffer sums_;
  Sum* kept_ = nullptr;
  Sum* parts_ = nullptr;
};

}  // namespace

bool SidesDivide(QSize smaller, QSize larger) {
  return smaller.width() >= 1 && smaller.height() >= 1 && larger.width() % smaller.width() == 0 &&
         larger.height() % smaller.height() == 0;
}

bool IsWholeRatioShrink(QSize from, QSize to) {
  return from != to && SidesDivide(to, from) &&
         std::int64_t{from.width()} * from.height() <= kMaxBoxAveragePixels;
}

std::int64_t BoxAverage(const QImage& in, std::span<QImage> levels) {
  if (levels.empty()) return 0;
  BoxAverager averager(in, levels);
  if (!averager.Prepare()) return -1;
  return averager.Run();
}

}  // namespace platform
