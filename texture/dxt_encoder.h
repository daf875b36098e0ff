#pragma once
// The DXT library's entries for a level format, and the quality the texture
// writer asks of the library in every call: its own colour fit, closer than
// libsquish's cluster fit and several times faster.

#include <cstdint>

#include "texture/dxt/dxt_squish.h"
#include "texture/vtf_records.h"

namespace vtfmod {

constexpr std::int32_t kDxtQuality = dxt::kDxtBestFit;

struct DxtEncoder {
  std::int32_t (*compress)(const std::uint8_t*, std::int32_t, std::int32_t, std::uint8_t*,
                           std::int32_t) = nullptr;
  double (*size)(std::int32_t, std::int32_t, std::int32_t) = nullptr;

  bool known() const { return compress != nullptr; }
};

// The entries for `hiFormat` (13 DXT1, 14 DXT3, 15 DXT5); none for another.
constexpr DxtEncoder EncoderFor(std::int32_t hiFormat) {
  switch (hiFormat) {
    case vtf::Code(vtf::VtfImageFormat::DXT1):
      return {dxt::Compress_Dxt1_Image, dxt::Get_Dxt1_Buffer_Size};
    case vtf::Code(vtf::VtfImageFormat::DXT3):
      return {dxt::Compress_Dxt3_Image, dxt::Get_Dxt3_Buffer_Size};
    case vtf::Code(vtf::VtfImageFormat::DXT5):
      return {dxt::Compress_Dxt5_Image, dxt::Get_Dxt5_Buffer_Size};
    default:
      return {};
  }
}

}  // namespace vtfmod
