#pragma once
// The screen's twips per pixel (1440 twips make an inch): 1440 divided by
// the primary screen's logical DPI, asked anew at every call (15 at 96 DPI).
// Tests can fix other values.

namespace platform {

float TwipsPerPixelX();
float TwipsPerPixelY();

// Fixes both values until called again with 0, which returns to asking the
// screen. For tests.
void OverrideTwipsPerPixel(float x, float y);

}  // namespace platform
