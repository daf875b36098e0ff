#pragma once
// The quality of the held texture's full-size level against libsquish's
// cluster fit run on the same level's pixels.
//
// PSNR is over the red, green and blue of every pixel against the level's
// pixels as the build drew them (alpha left out). Our level is decoded with
// libsquish. The cluster fit runs twice: with libsquish's default colour
// metric, which in the installed libsquish (1.15) is uniform (1, 1, 1), and
// with the perceptual weights (0.2126, 0.7152, 0.0722) that older versions
// chose with a flag. Its times are those of libsquish's CompressImage on
// libsquish's own OpenMP threads.

namespace bench {

struct TopLevelQuality {
  double oursDb = 0;
  double clusterUniformDb = 0;
  double clusterPerceptualDb = 0;
  double clusterUniformMs = 0;
  double clusterPerceptualMs = 0;
};

// Of the held texture (which must hold a DXT5 build).
TopLevelQuality MeasureTopLevel();

}  // namespace bench
