#pragma once
// Building the texture: from the source picture surface, with a work
// surface to draw on, the whole texture (thumbnail, mipmap chain, compressed
// levels, header and reflectivity), which then replaces the held texture.

#include <cstdint>

#include "platform/picture_surface.h"
#include "platform/status.h"

namespace vtfmod {

constexpr std::int32_t kMaxTextureSide = 32767;

// Builds the texture of `src` (its persistent image, at its Width x Height
// rounded to whole pixels) in `hiFormat` (13 DXT1, 14 DXT3 or 15 DXT5) with
// the texture-flag word `flags` and VTF version 7.`versionMinor` (above 1:
// the 80-byte header with the depth). Progress goes to the bound bar
// (progress.h): Max = the number of levels, Value = 0, then one step per
// level.
//
// Both surfaces must measure in pixels (ScaleMode 3), be flat (Appearance
// 0), without border (BorderStyle 0) and without AutoSize, and the source's
// Width must equal its ScaleWidth; otherwise the message box "error" is
// shown and the build fails without changing anything. A side outside 1 to
// 32,767 pixels, a picture of more than 2,147,483,647 bytes or another
// format also fail, before anything is changed. So does memory running out
// while an image is drawn on `work` or read back (the message says so). On
// every failure the held texture stays exactly as it was.
platform::Status BuildVtf(const platform::PictureSurface& src, platform::PictureSurface& work,
                          std::int32_t flags, std::int32_t hiFormat, std::int16_t versionMinor);

}  // namespace vtfmod
