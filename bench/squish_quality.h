#pragma once
// The quality of the held texture's full-size level against libsquish's
// cluster fit run on the same level's pixels, as graphics cards show them.
//
// Cards decode the middle colours of a DXT colour block each their own way
// (texture/dxt/card_decoders.h), so the PSNR is given under every one of the
// six decoders, for both encodings. PSNR is over the red, green and blue of
// every pixel against the level's pixels as the build drew them (alpha left
// out). The cluster fit uses libsquish's default colour metric, which in the
// installed libsquish (1.15) is uniform (1, 1, 1), like ours; its time is
// that of libsquish's CompressImage on libsquish's own OpenMP threads.

#include <array>

#include "texture/dxt/card_decoders.h"

namespace bench {

using DecoderDb = std::array<double, dxt::kCardDecoders.size()>;  // in the order of kCardDecoders

struct TopLevelQuality {
  DecoderDb oursDb{};
  DecoderDb clusterDb{};
  double clusterMs = 0;
};

// Of the held texture (which must hold a DXT5 build).
TopLevelQuality MeasureTopLevel();

}  // namespace bench
