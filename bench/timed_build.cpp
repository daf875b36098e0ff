/*
 * Runs one texture build and the file write, and breaks the time into phases. A PhaseClock, bound
 * as the build's progress target, records when the bar's maximum is set and when each step is
 * taken, and a DoEvents observer records the first yield. RunTimedBuild turns those time points,
 * plus the ends of the build and of the write, into phase durations. It also counts minor page
 * faults and the memory peak over the same span.
 */
#include "bench/timed_build.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdint>

#include "bench/peak_memory.h"
#include "platform/events.h"
#include "texture/build.h"
#include "texture/progress.h"
#include "texture/texture_state.h"
#include "texture/vtf_file.h"
#include "texture/vtf_records.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Notes the time of the build's milestones.
class PhaseClock : public vtfmod::ProgressTarget {
 public:
  std::int32_t Max() const override { return max_; }
  void SetMax(std::int32_t v) override {
    max_ = v;
    // If the maximum is set more than once, only the last time is kept, and that time ends the mip
    // chain phase.
    chainDone = Clock::now();
  }
  std::int32_t Value() const override { return value_; }
  void SetValue(std::int32_t v) override {
    value_ = v;
    // This is overwritten on each step, so after the build it holds the time of the last one.
    lastStep = Clock::now();
  }
  void Yielded() {
    // Only the first yield counts; later yields leave firstYield as it is.
    if (!yielded_) firstYield = Clock::now();
    yielded_ = true;
  }

  Clock::time_point firstYield, chainDone, lastStep;

 private:
  std::int32_t max_ = 0;
  std::int32_t value_ = 0;
  bool yielded_ = false;
};

long MinorPageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

}  // namespace

const char* PhaseName(int phase) {
  switch (phase) {
    case kThumbnail:
      return "thumbnail";
    case kMipChain:
      return "mip chain";
    case kCompression:
      return "compression";
    case kReflectivity:
      return "reflectivity";
    case kWrite:
      return "write";
    default:
      return "?";
  }
}

void MakePlain(platform::PictureSurface& s, int width, int height) {
  s.SetBorderStyle(platform::PictureSurface::kBorderNone);
  s.SetAppearance(platform::PictureSurface::kAppearanceFlat);
  s.SetWidth(static_cast<float>(width));
  s.SetHeight(static_cast<float>(height));
  s.Cls();
}

platform::Status RunTimedBuild(const platform::PictureSurface& src, platform::PictureSurface& work,
                               const QString& path, TimedBuild& result) {
  // The previous texture is released before the peak window opens, so heldMb is measured without
  // it.
  vtfmod::ReplaceTexture({});
  const MemoryMark mark = StartPeakWindow();
  if (!mark.ok) return platform::Status::Error(mark.error);

  PhaseClock clock;
  vtfmod::BindProgress([&clock] { return &clock; });
  // The old observer and the progress binding are restored before the failure return below, so
  // nothing keeps pointing at this local clock once the function returns.
  auto previous = platform::SetDoEventsObserver([&clock] { clock.Yielded(); });
  const long faultsBefore = MinorPageFaults();
  const auto start = Clock::now();
  const platform::Status built = vtfmod::BuildVtf(
      src, work, static_cast<std::int32_t>(vtf::kFlagEightBitAlpha), vtf::Code(vtf::VtfImageFormat::DXT5), 1);
  const auto buildDone = Clock::now();
  platform::SetDoEventsObserver(previous);
  vtfmod::BindProgress({});
  // A failed build returns before result is touched; a failed write leaves only pageFaults and
  // peakMb set.
  if (!built.ok()) return built;

  const platform::Status written = vtfmod::WriteVtfFile(path);
  const auto writeDone = Clock::now();
  result.pageFaults = MinorPageFaults() - faultsBefore;
  result.peakMb = PeakSinceStart();
  if (!written.ok()) return written;

  // Each phase runs from one milestone to the next, so the five phases add up to totalMs.
  result.phaseMs[kThumbnail] = Ms(start, clock.firstYield);
  result.phaseMs[kMipChain] = Ms(clock.firstYield, clock.chainDone);
  result.phaseMs[kCompression] = Ms(clock.chainDone, clock.lastStep);
  result.phaseMs[kReflectivity] = Ms(clock.lastStep, buildDone);
  result.phaseMs[kWrite] = Ms(buildDone, writeDone);
  result.totalMs = Ms(start, writeDone);
  result.heldMb = mark.residentMb;
  return platform::Status::Ok();
}

}  // namespace bench
