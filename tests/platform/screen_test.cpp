/*
 * Checks that twips per pixel come from the screen, are replaced by an override, and return to the
 * screen's value once cleared.
 */
#include "platform/screen.h"

#include <gtest/gtest.h>

namespace {

TEST(Screen, TwipsPerPixelFollowsTheScreenUnlessFixed) {
  const float screen_x = platform::TwipsPerPixelX();
  EXPECT_GT(screen_x, 0.0f);
  platform::OverrideTwipsPerPixel(12.0f, 10.0f);
  EXPECT_EQ(platform::TwipsPerPixelX(), 12.0f);
  EXPECT_EQ(platform::TwipsPerPixelY(), 10.0f);
  // Zeros clear the override.
  platform::OverrideTwipsPerPixel(0.0f, 0.0f);
  EXPECT_EQ(platform::TwipsPerPixelX(), screen_x);
}

}  // namespace
