#pragma once
// Drawing one image of the texture: the whole source picture stretched onto
// the work surface at the image's size, then read back as 32-bit pixels.

#include <QImage>
#include <cstdint>
#include <vector>

#include "platform/bitmap.h"
#include "platform/pixel_buffer.h"
#include "platform/picture_surface.h"
#include "platform/status.h"

namespace vtfmod {

// Sizes `work` to width x height, clears it, paints all of `source` onto it
// stretched to that size, and captures the result: `bitmap` describes the
// work surface's persistent image, `pixels` receives its bytes (b, g, r, x
// per pixel, rows from the top). Fails, leaving `bitmap` and `pixels`
// untouched, when `source` is null, when memory runs out for drawing or
// for the copy of the pixels, when the work surface does not end up width
// x height pixels (a surface that measures in other units) or its byte
// count exceeds the 32-bit range; the message says which.
platform::Status DrawAndCapture(const QImage& source, platform::PictureSurface& work,
                                std::int32_t width, std::int32_t height,
                                platform::BITMAP& bitmap, platform::PixelBytes& pixels);

}  // namespace vtfmod
