#pragma once
// One texture build as the program makes it (DXT5, eight-bit alpha flag,
// VTF 7.1) followed by writing the file, timed phase by phase, with the peak
// memory it took.
//
// The phases are read from the build's own yields and progress steps: the
// thumbnail ends at the mipmap chain's first yield, the chain when the bar's
// maximum is set, the compression at the last progress step (only the 1 x 1
// level is encoded after it), the reflectivity when the build returns, and
// the write when the file is written.

#include <QString>
#include <array>

#include "platform/picture_surface.h"
#include "platform/status.h"

namespace bench {

enum Phase { kThumbnail, kMipChain, kCompression, kReflectivity, kWrite, kPhaseCount };

// "thumbnail", "mip chain", ...
const char* PhaseName(int phase);

struct TimedBuild {
  std::array<double, kPhaseCount> phaseMs{};
  double totalMs = 0;  // the build and the write, start to end
  // Resident memory just before the build, and the peak from then to the
  // end of the write (MB; see peak_memory.h).
  double heldMb = 0;
  double peakMb = 0;
  // Page faults the process took from the start of the build to the end of
  // the write (minor ones: memory touched for the first time); their cost
  // varies widely between machines and virtual machines.
  long pageFaults = 0;
};

// Releases the held texture, then builds the texture of `src` (a plain
// square surface holding the picture) with `work` as the work surface and
// writes it to `path`.
platform::Status RunTimedBuild(const platform::PictureSurface& src, platform::PictureSurface& work,
                               const QString& path, TimedBuild& result);

// Makes `s` a plain surface (no border, flat) of width x height pixels,
// as the build requires.
void MakePlain(platform::PictureSurface& s, int width, int height);

}  // namespace bench
