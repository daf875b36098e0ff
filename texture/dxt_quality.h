#pragma once
// The quality the texture writer asks of the DXT library in every call:
// libsquish's cluster fit, its best colour fit for the time it takes.

#include <cstdint>

#include "texture/dxt/dxt_squish.h"

namespace vtfmod {

constexpr std::int32_t kDxtQuality = dxt::kDxtClusterFit;

}  // namespace vtfmod
