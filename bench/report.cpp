/*
 * Prints the benchmark's results on stdout as fixed-width text. A header and one row per build
 * appear while the builds run; PrintSummary then prints the tables over all the collected
 * PictureRuns. OfSize groups runs by size as pointers into the caller's vector, so that vector
 * must not change while a group is in use. Mean and Largest take a per-run accessor, so one helper
 * serves times, memory, PSNR and ratios alike.
 */
#include "bench/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace bench {
namespace {

using Runs = std::vector<const PictureRun*>;

// Pointers in the order of `runs`. A size that no run has gives an empty group.
Runs OfSize(const std::vector<PictureRun>& runs, int side) {
  Runs of;
  for (const PictureRun& run : runs) {
    if (run.side == side) of.push_back(&run);
  }
  return of;
}

double Mean(const Runs& runs, const std::function<double(const PictureRun&)>& value) {
  double sum = 0;
  for (const PictureRun* run : runs) sum += value(*run);
  // An empty group has a mean of 0 rather than a division by zero.
  return runs.empty() ? 0 : sum / static_cast<double>(runs.size());
}

// The run with the largest value.
const PictureRun* Largest(const Runs& runs, const std::function<double(const PictureRun&)>& value) {
  // Ties keep the earlier run, as std::max_element does, and an empty group gives null. Every
  // caller here passes a group for a size that was built, which holds one run per picture, so they
  // dereference the result.
  const auto it = std::max_element(runs.begin(), runs.end(), [&](const PictureRun* a, const PictureRun* b) {
    return value(*a) < value(*b);
  });
  return it == runs.end() ? nullptr : *it;
}

// The figures of one line: a build, its memory and the cluster fit's time
// (none: left blank).
void PrintFigures(const TimedBuild& b, const TopLevelQuality* q) {
  // One column per phase, then the total. Page faults print in thousands, so 12345 faults reads
  // 12.3.
  for (const double ms : b.phaseMs) std::printf(" %9.1f", ms);
  std::printf(" %9.1f | %6.1f %6.1f %6.1f |", b.totalMs, b.heldMb, b.peakMb,
              static_cast<double>(b.pageFaults) / 1000.0);
  // Without quality the cf ms column stays blank; this is the form the one-thread means use.
  if (q == nullptr) {
    std::printf("\n");
    return;
  }
  std::printf(" %7.1f\n", q->clusterMs);
}

// The mean of every figure over `runs`, of the builds `which` picks (and
// of the cluster fit's time when `withQuality`).
void PrintMeans(const Runs& runs, const std::function<const TimedBuild&(const PictureRun&)>& which,
                bool withQuality) {
  // A TimedBuild filled field by field with means, so PrintFigures prints it as it would one
  // build. The mean fault count is rounded back to a whole number: 1500.4 becomes 1500.
  TimedBuild b;
  for (int p = 0; p < kPhaseCount; ++p) {
    b.phaseMs[static_cast<std::size_t>(p)] =
        Mean(runs, [&](const PictureRun& r) { return which(r).phaseMs[static_cast<std::size_t>(p)]; });
  }
  b.totalMs = Mean(runs, [&](const PictureRun& r) { return which(r).totalMs; });
  b.heldMb = Mean(runs, [&](const PictureRun& r) { return which(r).heldMb; });
  b.peakMb = Mean(runs, [&](const PictureRun& r) { return which(r).peakMb; });
  b.pageFaults = std::lround(Mean(runs, [&](const PictureRun& r) { return static_cast<double>(which(r).pageFaults); }));
  TopLevelQuality q;
  // The cluster fit's time belongs to the run rather than to one of its builds, so it is averaged
  // without `which`.
  q.clusterMs = Mean(runs, [](const PictureRun& r) { return r.quality.clusterMs; });
  PrintFigures(b, withQuality ? &q : nullptr);
}

// The number of card decoders: one column group per decoder in the PSNR table, and one line per
// decoder in the comparison with cluster fit.
constexpr std::size_t kDecoders = dxt::kCardDecoders.size();

// Ours and cluster fit's PSNR under each decoder, and the difference: per
// picture, then the means.
void PrintPsnrTable(const std::vector<PictureRun>& runs, const QList<int>& sizes, int nameWidth) {
  std::printf("\nPSNR of the full-size level in dB under each decoder: ours, libsquish's cluster fit on the same\n"
              "pixels, and ours - cluster fit.\n");
  std::printf("%-*s %4s", nameWidth, "picture", "size");
  for (const dxt::CardDecoder d : dxt::kCardDecoders) std::printf(" | %-20s", dxt::CardDecoderName(d));
  std::printf("\n");
  // Each decoder's cell shows ours, cluster fit and their difference, positive where ours is
  // higher: 38.50 against 38.20 prints +0.30.
  const auto line = [](const DecoderDb& ours, const DecoderDb& cluster) {
    for (std::size_t d = 0; d < kDecoders; ++d) {
      std::printf(" | %6.2f %6.2f %+6.2f", ours[d], cluster[d], ours[d] - cluster[d]);
    }
    std::printf("\n");
  };
  for (const PictureRun& r : runs) {
    std::printf("%-*s %4d", nameWidth, qPrintable(r.name), r.side);
    line(r.quality.oursDb, r.quality.clusterDb);
  }
  // A mean row per size follows the per-picture rows, in the order of `sizes`.
  for (const int side : sizes) {
    const Runs of = OfSize(runs, side);
    DecoderDb ours{}, cluster{};
    for (std::size_t d = 0; d < kDecoders; ++d) {
      ours[d] = Mean(of, [d](const PictureRun& r) { return r.quality.oursDb[d]; });
      cluster[d] = Mean(of, [d](const PictureRun& r) { return r.quality.clusterDb[d]; });
    }
    std::printf("%-*s %4d", nameWidth, "mean", side);
    line(ours, cluster);
  }
}

void PrintPsnrAgainstClusterFit(const Runs& runs, int side) {
  for (std::size_t d = 0; d < kDecoders; ++d) {
    // The gain is positive where ours beats cluster fit. The worst run is the one with the largest
    // negated gain, that is the smallest gain, which can still be positive.
    const auto gain = [d](const PictureRun& r) { return r.quality.oursDb[d] - r.quality.clusterDb[d]; };
    const PictureRun* worst = Largest(runs, [&](const PictureRun& r) { return -gain(r); });
    std::printf("  %4d, %-10s  mean %+6.2f dB, worst %+6.2f dB (%s)\n", side,
                dxt::CardDecoderName(dxt::kCardDecoders[d]), Mean(runs, gain), gain(*worst), qPrintable(worst->name));
  }
}

// These pick which of a run's builds a table reads. r.build is the build on the configured
// threads, made under the load with --busy; quiet and loadedOneThread are filled only with --busy.
const TimedBuild& Loaded(const PictureRun& r) { return r.build; }
const TimedBuild& Quiet(const PictureRun& r) { return r.quiet; }
const TimedBuild& LoadedOneThread(const PictureRun& r) { return r.loadedOneThread; }

// A phase's time, or the build + write total for p = kPhaseCount.
double PhaseOrTotal(const TimedBuild& b, int p) {
  // The loops below run p from 0 to kPhaseCount inclusive, the last step standing for the total.
  return p < kPhaseCount ? b.phaseMs[static_cast<std::size_t>(p)] : b.totalMs;
}

// The build under the load on every thread against one build on one thread.
struct Baseline {
  const char* name;
  const TimedBuild& (*build)(const PictureRun&);
};

// One table against r.build for each baseline: the quiet one-thread build, then the one-thread
// build under the load.
const Baseline kBaselines[] = {
    {"1 thread, quiet", Quiet},
    {"1 thread, loaded", LoadedOneThread},
};

void PrintBusyComparison(const Settings& settings, const std::vector<PictureRun>& runs, int nameWidth) {
  std::printf("\nBusy machine: %d busy processes. Each build on 1 thread with the machine quiet (quiet),\n"
              "then under the load on 1 thread (1 thr) and on %d threads (%d thr), in turns either first; ms.\n",
              settings.busyProcesses, settings.threads, settings.threads);
  // A column label such as "8 thr"; 16 bytes hold it for any int.
  char many[16];
  std::snprintf(many, sizeof many, "%d thr", settings.threads);
  std::printf("%-*s %4s", nameWidth, "picture", "size");
  for (int p = 0; p < kPhaseCount; ++p) std::printf(" | %-20s", PhaseName(p));
  std::printf(" | %-20s | same bytes\n", "build + write");
  std::printf("%-*s %4s", nameWidth, "", "");
  // Three sub-columns under each phase and under the total, matching the three figures of each
  // cell below.
  for (int p = 0; p <= kPhaseCount; ++p) std::printf(" | %6s %6s %6s", "quiet", "1 thr", many);
  std::printf(" |\n");
  for (const PictureRun& r : runs) {
    std::printf("%-*s %4d", nameWidth, qPrintable(r.name), r.side);
    for (int p = 0; p <= kPhaseCount; ++p) {
      std::printf(" | %6.1f %6.1f %6.1f", PhaseOrTotal(r.quiet, p), PhaseOrTotal(r.loadedOneThread, p),
                  PhaseOrTotal(r.build, p));
    }
    // "yes" when both loaded builds wrote the same bytes as the quiet one-thread build.
    std::printf(" | %s\n", r.sameBytes ? "yes" : "NO");
  }

  for (const Baseline& base : kBaselines) {
    std::printf("\nUnder the load on %d threads against %s: means, and the worst ratio over the pictures:\n",
                settings.threads, base.name);
    std::printf("%4s  %-13s %9s %9s  %s\n", "size", "phase", "1 thread", many, "worst ratio");
    for (const int side : settings.sizes) {
      const Runs of = OfSize(runs, side);
      for (int p = 0; p <= kPhaseCount; ++p) {
        const auto ratio = [&](const PictureRun& r) {
          // The time under the load on every thread over the baseline's time. The baseline is
          // floored at 0.001 ms, so a zero time cannot divide by zero. 30 ms against 20 ms gives
          // 1.50, where above 1 means slower.
          return PhaseOrTotal(r.build, p) / std::max(PhaseOrTotal(base.build(r), p), 1e-3);
        };
        const PictureRun* worst = Largest(of, ratio);
        std::printf("%4d  %-13s %9.1f %9.1f  %5.2f (%s)\n", side, p < kPhaseCount ? PhaseName(p) : "build + write",
                    Mean(of, [&](const PictureRun& r) { return PhaseOrTotal(base.build(r), p); }),
                    Mean(of, [&](const PictureRun& r) { return PhaseOrTotal(r.build, p); }), ratio(*worst),
                    qPrintable(worst->name));
      }
    }
    // Counts the phases alone, leaving out the total, so steps is the number of runs times
    // kPhaseCount.
    int slower = 0;
    int steps = 0;
    for (const PictureRun& r : runs) {
      for (int p = 0; p < kPhaseCount; ++p) {
        ++steps;
        if (PhaseOrTotal(r.build, p) > PhaseOrTotal(base.build(r), p)) ++slower;
      }
    }
    std::printf("Steps slower on %d threads under the load than on %s: %d of %d.\n", settings.threads, base.name,
                slower, steps);
  }
  const auto same = std::count_if(runs.begin(), runs.end(), [](const PictureRun& r) { return r.sameBytes; });
  // %td prints count_if's signed difference type and %zu prints the vector's size.
  std::printf("Same file from all three builds: %td of %zu pictures and sizes.\n", same, runs.size());
}

}  // namespace

void PrintIntroduction(const Settings& settings, int pictures) {
  std::printf("%d picture(s), %d thread(s), %d CPU(s) this process may run on", pictures, settings.threads,
              settings.allowedCpus);
  if (settings.busyProcesses > 0) std::printf(", %d busy processes", settings.busyProcesses);
  std::printf(".\n");
  // Only quiet runs sleep idleBeforeBuildMs before each build, so the line is left out under the
  // load.
  if (settings.busyProcesses == 0 && settings.idleBeforeBuildMs > 0) {
    std::printf("Each build starts after %d ms in which the program was idle.\n", settings.idleBeforeBuildMs);
  }
  std::printf(
      "Columns: the phases' times, and their total (build + write), in ms; memory (held, peak) in MB and the\n"
      "page faults in thousands; the time of libsquish's cluster fit on the full-size level (cf ms, on\n"
      "libsquish's own OpenMP threads). Total runs from the start of the build to the end of the write.\n"
      "Memory in MB: peak is the process's peak resident size (VmHWM) from just before the build to the end\n"
      "of the write, reset through /proc/self/clear_refs; held is what the process held just before the\n"
      "build (the decoded picture, its square, the program's libraries; the previous texture is released\n"
      "and free memory handed back first). Faults: the minor page faults of the build and the write (memory\n"
      "touched for the first time), whose cost differs widely between machines.\n"
      "PSNR on red, green and blue of the full-size level against its pixels, ours and libsquish's cluster\n"
      "fit (uniform metric, libsquish's default) on the same pixels, each decoded as graphics cards do:\n"
      "truncating, rounding, exact, NVIDIA, AMD and Intel (see texture/dxt/card_decoders.h).\n\n");
}

void PrintRowHeader(int nameWidth) {
  // Six %9s headings stand over PrintFigures' phase columns and total, so they line up only while
  // there are five phases.
  std::printf("%-*s %4s %9s %9s %9s %9s %9s %9s | %6s %6s %6s | %7s\n", nameWidth, "picture", "size", "thumbnail",
              "mip chain", "compress", "reflect", "write", "total", "held", "peak", "faults", "cf ms");
}

void PrintRow(const PictureRun& run, int nameWidth) {
  std::printf("%-*s %4d", nameWidth, qPrintable(run.name), run.side);
  PrintFigures(run.build, &run.quality);
  // Flushed so that each row appears as its build finishes, even when stdout is a file or a pipe.
  std::fflush(stdout);
}

void PrintSummary(const Settings& settings, const std::vector<PictureRun>& runs, int nameWidth) {
  // No runs, nothing printed. Otherwise every size has a run per picture, so no group below is
  // empty.
  if (runs.empty()) return;
  if (settings.busyProcesses > 0) PrintBusyComparison(settings, runs, nameWidth);

  std::printf("\nMeans over the pictures, %d thread(s)%s:\n", settings.threads,
              settings.busyProcesses > 0 ? " under the load" : "");
  PrintRowHeader(nameWidth);
  for (const int side : settings.sizes) {
    std::printf("%-*s %4d", nameWidth, "mean", side);
    // Loaded reads r.build, the only build a run has without --busy.
    PrintMeans(OfSize(runs, side), Loaded, true);
  }
  if (settings.busyProcesses > 0) {
    std::printf("Means of the builds on 1 thread, machine quiet, then under the load:\n");
    for (const int side : settings.sizes) {
      std::printf("%-*s %4d", nameWidth, "mean, 1 thr quiet", side);
      PrintMeans(OfSize(runs, side), Quiet, false);
    }
    for (const int side : settings.sizes) {
      std::printf("%-*s %4d", nameWidth, "mean, 1 thr loaded", side);
      PrintMeans(OfSize(runs, side), LoadedOneThread, false);
    }
  }

  std::printf("\n");
  const auto total = [](const PictureRun& r) { return r.build.totalMs; };
  const auto peak = [](const PictureRun& r) { return r.build.peakMb; };
  for (const int side : settings.sizes) {
    const Runs of = OfSize(runs, side);
    const PictureRun* slowest = Largest(of, total);
    const PictureRun* fattest = Largest(of, peak);
    // The slowest total over its size's mean: 150 ms against a mean of 100 ms prints 1.50 x. The
    // slowest picture and the highest peak may come from different pictures.
    std::printf("%4d: slowest build + write %.1f ms = %.2f x the mean (%s); highest peak %.1f MB (%s)\n", side,
                slowest->build.totalMs, slowest->build.totalMs / Mean(of, total), qPrintable(slowest->name),
                fattest->build.peakMb, qPrintable(fattest->name));
  }
  // Printed only when both 1024 and 2048 were built: means of 40 and 160 ms print 0.25.
  if (settings.sizes.contains(1024) && settings.sizes.contains(2048)) {
    std::printf("Build + write, mean 1024 / mean 2048: %.2f\n",
                Mean(OfSize(runs, 1024), total) / Mean(OfSize(runs, 2048), total));
  }
  PrintPsnrTable(runs, settings.sizes, nameWidth);
  std::printf("PSNR ours - cluster fit under each decoder, per picture (worst: the picture furthest below):\n");
  for (const int side : settings.sizes) PrintPsnrAgainstClusterFit(OfSize(runs, side), side);
}

}  // namespace bench
