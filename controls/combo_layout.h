#pragma once
// The drop-down list's layout around the platform's pick-only list: sizes
// and places in the control's surface pixels unless named twips.

namespace controls {

inline constexpr float kComboHeightTwips = 300.0f;    // the control's height, always
inline constexpr float kComboMinWidthTwips = 1425.0f;  // its smallest width
inline constexpr float kInnerListTop = -3.0f;          // the list's top in the clip box: its own border is hidden
inline constexpr float kArrowBoxInsetTwips = 280.0f;

// Width of the clip box: the surface less one pixel on each side.
inline float ClipBoxWidth(float scale_width) { return scale_width - 2.0f; }

// Left edge of the arrow box in the clip box, for an outer width in twips.
inline float ArrowBoxLeft(float outer_width_twips, float twips_per_pixel) {
  return (outer_width_twips - kArrowBoxInsetTwips) / twips_per_pixel - 2.0f;
}

// The inner list is as wide as the surface: from 1 pixel left of the clip
// box to 1 pixel past its right edge.
inline float InnerListWidth(float scale_width) { return scale_width; }

// Height of the inner list for a font whose text is `text_height` pixels
// high: the text with 4 pixels above and below (24 for "Tahoma" 9.75).
inline int InnerListHeight(int text_height) { return text_height + 8; }

}  // namespace controls
