// orvanel_bench [PICTURE]: builds the 1024 and 2048 textures from PICTURE
// (or from a generated photograph-like picture), stretched to the square as
// the preview does, writes them into the current folder and prints how long
// each phase took, the peak memory, and the full-size level's PSNR next to
// that of libsquish's cluster fit run directly on the same picture.
//
// Phases are timed on the real build, from its own yields and progress
// steps: the thumbnail ends at the chain's first yield, the chain when the
// bar's maximum is set, the compression at the last progress step (only the
// 1 x 1 level is encoded after it) and the reflectivity when the build
// returns.
#include <squish.h>
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/sample_picture.h"
#include "platform/bitmap.h"
#include "platform/events.h"
#include "platform/picture_surface.h"
#include "texture/build.h"
#include "texture/progress.h"
#include "texture/texture_state.h"
#include "texture/vtf_file.h"
#include "texture/vtf_records.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

void MakePlain(platform::PictureSurface& s, int width, int height) {
  s.SetBorderStyle(platform::PictureSurface::kBorderNone);
  s.SetAppearance(platform::PictureSurface::kAppearanceFlat);
  s.SetWidth(static_cast<float>(width));
  s.SetHeight(static_cast<float>(height));
  s.Cls();
}

// Notes the time of the build's milestones.
class PhaseClock : public vtfmod::ProgressTarget {
 public:
  std::int32_t Max() const override { return max_; }
  void SetMax(std::int32_t v) override {
    max_ = v;
    chainDone = Clock::now();
  }
  std::int32_t Value() const override { return value_; }
  void SetValue(std::int32_t v) override {
    value_ = v;
    lastStep = Clock::now();
  }
  void Yielded() {
    if (!yielded_) firstYield = Clock::now();
    yielded_ = true;
  }

  Clock::time_point firstYield, chainDone, lastStep;

 private:
  std::int32_t max_ = 0;
  std::int32_t value_ = 0;
  bool yielded_ = false;
};

double Psnr(const std::vector<std::uint8_t>& bgrx, const std::vector<std::uint8_t>& rgba) {
  double sum = 0;
  for (std::size_t i = 0; i < bgrx.size(); i += 4) {
    for (std::size_t c = 0; c < 3; ++c) {
      const double e = static_cast<double>(rgba[i + c]) - bgrx[i + 2 - c];
      sum += e * e;
    }
  }
  const double mse = sum / (3.0 * static_cast<double>(bgrx.size() / 4));
  return mse == 0 ? INFINITY : 10.0 * std::log10(255.0 * 255.0 / mse);
}

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

bool RunOne(const QImage& picture, int side) {
  platform::PictureSurface src;
  platform::PictureSurface work;
  MakePlain(src, side, side);
  MakePlain(work, 1, 1);
  const auto t0 = Clock::now();
  src.PaintPicture(picture, 0, 0, static_cast<float>(side), static_cast<float>(side));
  const auto previewDone = Clock::now();

  PhaseClock clock;
  vtfmod::BindProgress([&clock] { return &clock; });
  auto previous = platform::SetDoEventsObserver([&clock] { clock.Yielded(); });
  const auto buildStart = Clock::now();
  const platform::Status built = vtfmod::BuildVtf(
      src, work, static_cast<std::int32_t>(vtf::kFlagEightBitAlpha), vtf::Code(vtf::VtfImageFormat::DXT5), 1);
  const auto buildDone = Clock::now();
  platform::SetDoEventsObserver(previous);
  vtfmod::BindProgress({});
  if (!built.ok()) {
    std::fprintf(stderr, "Build failed: %s\n", qPrintable(built.message()));
    return false;
  }

  const QString path = QDir::current().filePath(QStringLiteral("orvanel_bench_%1.vtf").arg(side));
  const platform::Status written = vtfmod::WriteVtfFile(path);
  const auto writeDone = Clock::now();
  if (!written.ok()) {
    std::fprintf(stderr, "%s\n", qPrintable(written.message()));
    return false;
  }

  // Quality of the full-size level, and of libsquish run directly.
  const QImage square = src.Image();
  std::vector<std::uint8_t> bgrx(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4);
  platform::GetBitmapBits(square, static_cast<std::int64_t>(bgrx.size()), bgrx.data());
  std::vector<std::uint8_t> decoded(bgrx.size());
  const auto& top = vtfmod::Texture().Mipmaps.back().Frame[0].Face[0].Data;
  squish::DecompressImage(decoded.data(), side, side, top.data(), squish::kDxt5);
  const double ours = Psnr(bgrx, decoded);

  std::vector<std::uint8_t> rgba = bgrx;
  for (std::size_t i = 0; i < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
  std::vector<std::uint8_t> blocks(static_cast<std::size_t>(squish::GetStorageRequirements(side, side, squish::kDxt5)));
  const auto directStart = Clock::now();
  squish::CompressImage(rgba.data(), side, side, blocks.data(), squish::kDxt5 | squish::kColourClusterFit);
  const auto directDone = Clock::now();
  squish::DecompressImage(decoded.data(), side, side, blocks.data(), squish::kDxt5);
  const double direct = Psnr(bgrx, decoded);

  std::printf("%d x %d -> %s\n", side, side, qPrintable(path));
  std::printf("  preview stretch   %9.1f ms  (not part of the build)\n", Ms(t0, previewDone));
  std::printf("  thumbnail         %9.1f ms\n", Ms(buildStart, clock.firstYield));
  std::printf("  mip chain         %9.1f ms\n", Ms(clock.firstYield, clock.chainDone));
  std::printf("  compression       %9.1f ms\n", Ms(clock.chainDone, clock.lastStep));
  std::printf("  reflectivity      %9.1f ms\n", Ms(clock.lastStep, buildDone));
  std::printf("  write             %9.1f ms\n", Ms(buildDone, writeDone));
  std::printf("  build + write     %9.1f ms\n", Ms(buildStart, writeDone));
  std::printf("  peak memory       %9.1f MB\n", PeakMegabytes());
  std::printf("  PSNR full size    %9.2f dB  (libsquish directly: %.2f dB, %.1f ms for the full size)\n",
              ours, direct, Ms(directStart, directDone));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc > 2) {
    std::fprintf(stderr, "usage: orvanel_bench [PICTURE]\n");
    return 2;
  }
  QImage picture;
  if (argc == 2) {
    const QString file = QString::fromLocal8Bit(argv[1]);
    if (!picture.load(file)) {
      std::fprintf(stderr, "Cannot read the picture %s.\n", argv[1]);
      return 1;
    }
    std::printf("picture %s, %d x %d\n", argv[1], picture.width(), picture.height());
  } else {
    picture = orvanel::MakeSamplePicture(1920, 1200);
    std::printf("generated picture, %d x %d\n", picture.width(), picture.height());
  }
  for (int side : {1024, 2048}) {
    if (!RunOne(picture, side)) return 1;
  }
  return 0;
}
