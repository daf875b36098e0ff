#include "bench/squish_quality.h"

#include <squish.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/psnr.h"
#include "texture/texture_state.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

struct ClusterFit {
  double db = 0;
  double ms = 0;
};

ClusterFit RunClusterFit(const Bytes& bgrx, const Bytes& rgba, int width, int height, float* metric) {
  Bytes blocks(static_cast<std::size_t>(squish::GetStorageRequirements(width, height, squish::kDxt5)));
  const auto start = Clock::now();
  squish::CompressImage(rgba.data(), width, height, blocks.data(), squish::kDxt5 | squish::kColourClusterFit,
                        metric);
  const auto done = Clock::now();
  Bytes decoded(rgba.size());
  squish::DecompressImage(decoded.data(), width, height, blocks.data(), squish::kDxt5);
  return {Psnr(bgrx, decoded), std::chrono::duration<double, std::milli>(done - start).count()};
}

}  // namespace

TopLevelQuality MeasureTopLevel() {
  const auto& top = vtfmod::Texture().Mipmaps.back();
  const auto& face = top.Frame[0].Face[0];
  const Bytes bgrx(face.Pixels.begin(), face.Pixels.end());

  TopLevelQuality q;
  Bytes decoded(bgrx.size());
  squish::DecompressImage(decoded.data(), top.Width, top.Height, face.Data.data(), squish::kDxt5);
  q.oursDb = Psnr(bgrx, decoded);

  Bytes rgba = bgrx;
  for (std::size_t i = 0; i < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
  const ClusterFit uniform = RunClusterFit(bgrx, rgba, top.Width, top.Height, nullptr);
  float perceptualWeights[3] = {0.2126f, 0.7152f, 0.0722f};
  const ClusterFit perceptual = RunClusterFit(bgrx, rgba, top.Width, top.Height, perceptualWeights);
  q.clusterUniformDb = uniform.db;
  q.clusterUniformMs = uniform.ms;
  q.clusterPerceptualDb = perceptual.db;
  q.clusterPerceptualMs = perceptual.ms;
  return q;
}

}  // namespace bench
