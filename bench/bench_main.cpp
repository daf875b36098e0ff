// orvanel_bench [--threads N] [--busy] [--sizes 1024,2048] [PICTURE | FOLDER]...
//
// Builds the textures of each picture (a folder stands for every picture Qt
// can read in it; none: a generated photograph-like picture) at each size,
// stretched to the square as the preview does, writes them into the current
// folder as orvanel_bench_SIZE.vtf, and prints per picture and size the time
// of each phase, the peak memory, and the full-size level's PSNR beside
// libsquish's cluster fit on the same level; then the means over the
// pictures.
//
// --threads N: the threads the build uses (default: every core).
// --busy: first builds each picture on one thread with the machine quiet,
// then, while as many busy processes as this process has CPUs spin, on one
// thread and on N threads (in turns, either first), and prints the three
// side by side.
// --sizes: the texture sizes, in this order.
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench/busy_load.h"
#include "bench/picture_list.h"
#include "bench/report.h"
#include "bench/sample_picture.h"
#include "bench/squish_quality.h"
#include "bench/timed_build.h"
#include "platform/parallel.h"
#include "texture/texture_state.h"
#include "texture/vtf_file.h"

namespace {

// Every timed build on a quiet machine starts after the program has been
// idle this long, as a build that a click starts does. What ran just before
// a build changes its speed on a virtual machine: without the pause, the
// 2048 build came right after libsquish's cluster fit had kept every core
// busy, and took about a quarter less time than after a pause, while the
// 1024 build came after the picture's decoding.
constexpr std::chrono::milliseconds kIdleBeforeBuild{200};

constexpr int kSampleWidth = 1920;
constexpr int kSampleHeight = 1200;

const char kUsage[] =
    "usage: orvanel_bench [--threads N] [--busy] [--sizes 1024,2048] [PICTURE | FOLDER]...\n";

struct Arguments {
  int threads = 0;  // 0: every core
  bool busy = false;
  QList<int> sizes{1024, 2048};
  QStringList paths;
};

bool PositiveNumber(const QString& text, int& value) {
  bool ok = false;
  value = text.toInt(&ok);
  return ok && value > 0;
}

bool ParseArguments(const QStringList& args, Arguments& out) {
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == QStringLiteral("--busy")) {
      out.busy = true;
    } else if (a == QStringLiteral("--threads")) {
      if (!hasValue || !PositiveNumber(args[++i], out.threads)) return false;
    } else if (a == QStringLiteral("--sizes")) {
      if (!hasValue) return false;
      out.sizes.clear();
      for (const QString& s : args[++i].split(u',')) {
        int side = 0;
        if (!PositiveNumber(s, side)) return false;
        out.sizes.append(side);
      }
    } else if (a.startsWith(QStringLiteral("--"))) {
      return false;
    } else {
      out.paths.append(a);
    }
  }
  return true;
}

// The texture file's bytes as the held texture would be written.
QByteArray HeldTextureBytes() {
  QByteArray bytes;
  if (!vtfmod::BakeVtf(vtfmod::Texture(), bytes).ok()) bytes.clear();
  return bytes;
}

// One timed build of `src` on a fresh work surface.
platform::Status TimedBuildOnNewSurface(const platform::PictureSurface& src, const QString& path,
                                        bench::TimedBuild& result) {
  platform::PictureSurface work;
  bench::MakePlain(work, 1, 1);
  return bench::RunTimedBuild(src, work, path, result);
}

bool Fail(const platform::Status& status) {
  std::fprintf(stderr, "%s\n", qPrintable(status.message()));
  return false;
}

// Builds `picture` at every size, and prints a line per size.
bool RunPicture(const QString& name, const QImage& picture, int pictureIndex, const bench::Settings& settings,
                bench::BusyLoad& load, int nameWidth, std::vector<bench::PictureRun>& runs) {
  for (const int side : settings.sizes) {
    bench::PictureRun run;
    run.name = name;
    run.side = side;
    platform::PictureSurface src;
    bench::MakePlain(src, side, side);
    src.PaintPicture(picture, 0, 0, static_cast<float>(side), static_cast<float>(side));
    const QString path = QDir::current().filePath(QStringLiteral("orvanel_bench_%1.vtf").arg(side));

    if (load.Count() == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(settings.idleBeforeBuildMs));
      if (auto s = TimedBuildOnNewSurface(src, path, run.build); !s.ok()) return Fail(s);
    } else {
      // One thread with the machine quiet; then, under the load, one thread
      // and every thread. Each loaded build starts with the load in its
      // steady state, and from one picture to the next the two take turns
      // at going first, so that neither always meets the same moment.
      platform::SetWorkerCount(1);
      if (auto s = TimedBuildOnNewSurface(src, path, run.quiet); !s.ok()) return Fail(s);
      const QByteArray quietBytes = HeldTextureBytes();
      struct Loaded {
        int threads;
        bench::TimedBuild* result;
        QByteArray bytes;
      };
      Loaded loaded[] = {{1, &run.loadedOneThread, {}}, {settings.threads, &run.build, {}}};
      if (pictureIndex % 2 == 1) std::swap(loaded[0], loaded[1]);
      for (Loaded& l : loaded) {
        platform::SetWorkerCount(l.threads);
        load.Resume();
        const platform::Status built = TimedBuildOnNewSurface(src, path, *l.result);
        load.Pause();
        if (!built.ok()) {
          platform::SetWorkerCount(settings.threads);
          return Fail(built);
        }
        l.bytes = HeldTextureBytes();
      }
      platform::SetWorkerCount(settings.threads);
      run.sameBytes = !quietBytes.isEmpty() && loaded[0].bytes == quietBytes && loaded[1].bytes == quietBytes;
    }

    run.quality = bench::MeasureTopLevel();
    bench::PrintRow(run, nameWidth);
    runs.push_back(run);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Arguments args;
  if (!ParseArguments(QApplication::arguments(), args)) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  QStringList files;
  if (const platform::Status listed = bench::ListPictures(args.paths, files); !listed.ok()) {
    Fail(listed);
    return 1;
  }

  bench::Settings settings;
  if (args.threads > 0) platform::SetWorkerCount(args.threads);
  settings.threads = platform::WorkerCount();
  settings.allowedCpus = bench::AllowedCpuCount();
  settings.sizes = args.sizes;
  settings.idleBeforeBuildMs = static_cast<int>(kIdleBeforeBuild.count());
  bench::BusyLoad load;
  if (args.busy) {
    QString error;
    if (!load.Start(settings.allowedCpus, error)) {
      std::fprintf(stderr, "%s\n", qPrintable(error));
      return 1;
    }
    settings.busyProcesses = load.Count();
  }

  // Room for the file name and the picture's size.
  int nameWidth = 24;
  for (const QString& file : files) {
    nameWidth = std::max(nameWidth, static_cast<int>(QFileInfo(file).fileName().size()) + 10);
  }
  bench::PrintIntroduction(settings, files.isEmpty() ? 1 : static_cast<int>(files.size()));

  // One build first, untimed, at the largest size, so that the first picture
  // does not pay for starting the threads and growing the heap.
  {
    const int side = *std::max_element(settings.sizes.begin(), settings.sizes.end());
    platform::PictureSurface src;
    platform::PictureSurface work;
    bench::MakePlain(src, side, side);
    bench::MakePlain(work, 1, 1);
    src.PaintPicture(orvanel::MakeSamplePicture(kSampleWidth, kSampleHeight), 0, 0, static_cast<float>(side),
                     static_cast<float>(side));
    bench::TimedBuild ignored;
    const QString path = QDir::current().filePath(QStringLiteral("orvanel_bench_%1.vtf").arg(side));
    const platform::Status built = bench::RunTimedBuild(src, work, path, ignored);
    if (!built.ok()) {
      Fail(built);
      return 1;
    }
  }

  bench::PrintRowHeader(nameWidth);
  std::vector<bench::PictureRun> runs;
  if (files.isEmpty()) {
    const QImage sample = orvanel::MakeSamplePicture(kSampleWidth, kSampleHeight);
    if (!RunPicture(QStringLiteral("generated %1x%2").arg(kSampleWidth).arg(kSampleHeight), sample, 0,
                    settings, load, nameWidth, runs)) {
      return 1;
    }
  }
  for (qsizetype i = 0; i < files.size(); ++i) {
    const QString& file = files[i];
    QImage picture;
    if (const platform::Status loaded = bench::LoadPicture(file, picture); !loaded.ok()) {
      Fail(loaded);
      return 1;
    }
    const QString name =
        QStringLiteral("%1 %2x%3").arg(QFileInfo(file).fileName()).arg(picture.width()).arg(picture.height());
    if (!RunPicture(name, picture, static_cast<int>(i), settings, load, nameWidth, runs)) return 1;
  }
  bench::PrintSummary(settings, runs, nameWidth);
  return 0;
}
