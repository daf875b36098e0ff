/*
 * Checks platform::ToPixel and LinePixels, which turn fractional coordinates into pixel positions.
 * A coordinate names its nearest pixel, with halves going toward positive infinity. A line covers
 * pixels from its first point up to, but not including, its second.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/control_surface.h"
#include "platform/pixel_grid.h"

namespace {

struct PixelRow {
  const char* name;
  double x;
  int pixel;
};

TEST(PixelGrid, ACoordinateNamesTheNearestPixelHalvesGoingRight) {
  // Every row fits floor(x + 0.5): -0.5 gives 0, -0.333 gives 0 and 164.667 gives 165. 1e12 is
  // capped at kPixelCoordinateLimit.
  const PixelRow rows[] = {
      {"whole", 23.0, 23},          {"a third", 33.333, 33},        {"two thirds", 164.667, 165},
      {"half", 39.5, 40},           {"next half", 40.5, 41},        {"negative third", -0.333, 0},
      {"minus one", -1.0, -1},      {"minus a half", -0.5, 0},      {"minus three", -3.0, -3},
      {"beyond the limit", 1e12, platform::kPixelCoordinateLimit},
  };
  for (const PixelRow& r : rows) EXPECT_EQ(platform::ToPixel(r.x), r.pixel) << r.name;
  // A negative size gives 0 pixels.
  EXPECT_EQ(platform::ToPixelSize(-4.0), 0);
}

struct LineRow {
  const char* name;
  float x1, y1, x2, y2;
  std::vector<QPoint> pixels;
};

TEST(LinePixels, CoverTheFirstPointUpToButNotIncludingTheSecond) {
  // An end at 3.333 names pixel 3, which is left out. A line drawn backwards starts on its first
  // point and steps toward the second, and a diagonal steps in x and y together.
  const LineRow rows[] = {
      {"whole edge of 4", 0, 0, 4, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {"fractional end 3.33 stops at 2", 0, 0, 3.333f, 0, {{0, 0}, {1, 0}, {2, 0}}},
      {"vertical to H - 1", 2, 0, 2, 3, {{2, 0}, {2, 1}, {2, 2}}},
      {"one pixel", 0, 0, 1, 0, {{0, 0}}},
      {"same point covers nothing", 0, 0, 0, 0, {}},
      {"a third of a row lands on its row", 0, 19.333f, 2, 19.333f, {{0, 19}, {1, 19}}},
      {"drawn backwards", 3, 1, 0, 1, {{3, 1}, {2, 1}, {1, 1}}},
      {"diagonal", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
  };
  for (const LineRow& r : rows) {
    EXPECT_EQ(platform::LinePixels(r.x1, r.y1, r.x2, r.y2), r.pixels) << r.name;
  }
}

}  // namespace
