#pragma once
// Where the push button puts its caption and the caption's shadow (pixels of
// the button's surface).

#include <cmath>

namespace controls {

inline constexpr float kCaptionLeft = 6.0f;     // left edge of an uncentred caption
inline constexpr float kShadowOffset = 1.0f;    // the shadow lies this far right of and below the caption

// Left edge of a label `label_width` pixels wide centred on a button whose
// outer width is `outer_width_twips`, at `twips_per_pixel`. Not rounded: a
// half pixel stays.
inline float CenteredCaptionLeft(float outer_width_twips, float twips_per_pixel, float label_width) {
  return static_cast<float>((static_cast<double>(outer_width_twips) / 2.0) / twips_per_pixel -
                            static_cast<double>(label_width) / 2.0);
}

// Top edge of a caption of `text_height` pixels centred on a surface
// `scale_height` pixels high, rounded down.
inline float CaptionTop(float scale_height, int text_height) {
  return static_cast<float>(std::floor(static_cast<double>(scale_height) / 2.0 - text_height / 2.0));
}

}  // namespace controls
