/*
 * Takes the held texture's last mipmap entry (first frame, first face), times a DXT5 cluster-fit
 * compression of its pixels with libsquish, and scores both that result and the held level's own
 * DXT5 data with CardPsnr under each card decoder, against the same BGRX pixels.
 */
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

}  // namespace

TopLevelQuality MeasureTopLevel() {
  const auto& top = vtfmod::Texture().Mipmaps.back();
  const auto& face = top.Frame[0].Face[0];
  const Bytes bgrx(face.Pixels.begin(), face.Pixels.end());

  Bytes rgba = bgrx;
  // Swapping bytes 0 and 2 of each four-byte pixel turns B,G,R,X into R,G,B,X for libsquish, while
  // bgrx stays the PSNR reference.
  for (std::size_t i = 0; i < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
  Bytes cluster(static_cast<std::size_t>(squish::GetStorageRequirements(top.Width, top.Height, squish::kDxt5)));
  const auto start = Clock::now();
  squish::CompressImage(rgba.data(), top.Width, top.Height, cluster.data(), squish::kDxt5 | squish::kColourClusterFit);
  const auto done = Clock::now();

  TopLevelQuality q;
  q.clusterMs = std::chrono::duration<double, std::milli>(done - start).count();
  for (std::size_t d = 0; d < dxt::kCardDecoders.size(); ++d) {
    q.oursDb[d] = CardPsnr(bgrx, top.Width, top.Height, face.Data.data(), dxt::kCardDecoders[d]);
    q.clusterDb[d] = CardPsnr(bgrx, top.Width, top.Height, cluster.data(), dxt::kCardDecoders[d]);
  }
  return q;
}

}  // namespace bench
