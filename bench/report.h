#pragma once
// What the benchmark prints: a line per picture and size as the builds
// finish, then the tables over all pictures.

#include <QList>
#include <QString>
#include <vector>

#include "bench/squish_quality.h"
#include "bench/timed_build.h"

namespace bench {

struct Settings {
  int threads = 1;
  int allowedCpus = 1;        // the CPUs the process may run on
  int busyProcesses = 0;      // 0: the quiet machine
  int idleBeforeBuildMs = 0;  // on the quiet machine, the pause before each build
  QList<int> sizes;
};

// One picture at one size.
struct PictureRun {
  QString name;
  int side = 0;
  TimedBuild build;  // on `threads` threads (under the load in busy mode)
  TopLevelQuality quality;
  // Busy mode: the same build on one thread on the quiet machine first, then
  // on one thread under the load, and whether all of them gave the same file.
  TimedBuild quiet;
  TimedBuild loadedOneThread;
  bool sameBytes = false;
};

void PrintIntroduction(const Settings& settings, int pictures);
void PrintRowHeader(int nameWidth);
void PrintRow(const PictureRun& run, int nameWidth);
// The means, the 1024 to 2048 ratio, the slowest picture and the PSNR
// against cluster fit; in busy mode also the builds on one thread (quiet and
// loaded) beside the loaded build on every thread.
void PrintSummary(const Settings& settings, const std::vector<PictureRun>& runs, int nameWidth);

}  // namespace bench
