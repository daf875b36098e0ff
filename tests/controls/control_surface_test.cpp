/*
 * Checks platform::ControlSurface, the drawing base the controls derive from, at the scale set by
 * ScopedTwipsPerPixel. It covers how sizes given in twips become whole pixels, how the kept image
 * survives growth and is cleared to BackColor, and how added lines are composed over that image.
 * It also covers how the virtual UserControl_ handlers are reached. Two subclasses override those
 * handlers to record what the surface calls and in what order, so the expectations pin down nested
 * Resize runs and the order and arguments of mouse events.
 */
#include "platform/control_surface.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_support.h"

namespace {

using platform::ControlSurface;
using testing_support::PixelAt;
using testing_support::Rgb;
using testing_support::ScopedTwipsPerPixel;

// Pixel sizes round to the nearest pixel, while Width() keeps the twips untouched. For example,
// 500 / 15 = 33.33 gives 33 and 500 / 12 = 41.67 gives 42.
TEST(ControlSurface, SizeInTwipsGivesWholePixelsInside) {
  struct Row {
    const char* name;
    float twips_per_pixel;
    float width_twips;
    float height_twips;
    float scale_width;
    float scale_height;
  };
  const Row rows[] = {
      {"15: 1200 x 360", 15, 1200, 360, 80, 24},
      {"15: 500 twips is 33.33 pixels", 15, 500, 360, 33, 24},
      {"12: 3552 x 360", 12, 3552, 360, 296, 30},
      {"12: 500 twips is 41.67 pixels", 12, 500, 300, 42, 25},
  };
  for (const Row& r : rows) {
    // Each row sets its own scale before the surface is built, and the guard ends with the
    // iteration.
    ScopedTwipsPerPixel scale(r.twips_per_pixel);
    ControlSurface surface;
    surface.Move(150, 300, r.width_twips, r.height_twips);
    EXPECT_EQ(surface.Width(), r.width_twips) << r.name << ": the twips are kept as given";
    EXPECT_EQ(surface.ScaleWidth(), r.scale_width) << r.name;
    EXPECT_EQ(surface.ScaleHeight(), r.scale_height) << r.name;
    EXPECT_EQ(surface.width(), static_cast<int>(r.scale_width)) << r.name;
    // The position rounds half up by adding 0.5 and truncating. For example, 150 / 15 + 0.5 = 10.5
    // gives 10, and 150 / 12 + 0.5 = 13 gives 13.
    EXPECT_EQ(surface.pos(), QPoint(static_cast<int>(150 / r.twips_per_pixel + 0.5f),
                                    static_cast<int>(300 / r.twips_per_pixel + 0.5f)))
        << r.name;
  }
}

TEST(ControlSurface, KeepsItsDrawingAndClearsToBackColor) {
  ScopedTwipsPerPixel scale;
  // With the Pixels unit, Move takes pixel values, so 10 x 10 here means ten pixels each way.
  ControlSurface surface(nullptr, ControlSurface::Unit::Pixels);
  surface.SetBackColor(0x37463E);
  surface.Move(0, 0, 10, 10);
  EXPECT_EQ(PixelAt(surface.Image(), 5, 5), Rgb(0x37463E));

  surface.Image().setPixel(2, 2, qRgb(1, 2, 3));
  // This grows the image to 20 x 12. The point (15, 11) lies only in the added area, so it shows
  // whether new pixels get BackColor.
  surface.Move(0, 0, 20, 12);
  EXPECT_EQ(PixelAt(surface.Image(), 2, 2), qRgb(1, 2, 3)) << "growing keeps the old content";
  EXPECT_EQ(PixelAt(surface.Image(), 15, 11), Rgb(0x37463E)) << "the new part is BackColor";

  surface.Cls();
  EXPECT_EQ(PixelAt(surface.Image(), 2, 2), Rgb(0x37463E));
  surface.Image().setPixel(2, 2, qRgb(1, 2, 3));
  // Setting BackColor repaints the whole kept image, so the pixel drawn at (2, 2) is lost.
  surface.SetBackColor(0x000000);
  EXPECT_EQ(PixelAt(surface.Image(), 2, 2), qRgb(0, 0, 0)) << "a new BackColor clears";
}

TEST(ControlSurface, LinesLieOverTheImageInTheOrderAdded) {
  ControlSurface surface(nullptr, ControlSurface::Unit::Pixels);
  surface.SetBackColor(0x000000);
  // The image is 4 x 3 pixels: the red line runs along row 0 and the green one down column 3, so
  // the two meet at (3, 0).
  surface.Move(0, 0, 4, 3);
  surface.AddLine(0x0000FF, 0, 0, 4, 0);  // red top
  platform::SurfaceLine* right = surface.AddLine(0x00FF00, 3, 0, 3, 2);  // green right, added later

  // ComposedImage draws the lines onto a copy of the image. Image() holds only what was painted or
  // cleared.
  const QImage composed = surface.ComposedImage();
  EXPECT_EQ(PixelAt(composed, 0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(PixelAt(composed, 3, 0), qRgb(0, 255, 0)) << "the later line wins the shared corner";
  EXPECT_EQ(PixelAt(composed, 3, 1), qRgb(0, 255, 0));
  EXPECT_EQ(PixelAt(composed, 3, 2), qRgb(0, 0, 0)) << "the end point is not drawn";

  surface.Cls();
  EXPECT_EQ(PixelAt(surface.ComposedImage(), 0, 0), qRgb(255, 0, 0)) << "clearing never erases a line";
  EXPECT_EQ(PixelAt(surface.Image(), 0, 0), qRgb(0, 0, 0)) << "lines are not part of the kept image";

  // The pointer returned by AddLine is still usable after Cls, and recolouring through it shows at
  // the next composition.
  right->SetBorderColor(0xFF0000);
  // Colours are OLE values with red in the low byte, so 0xFF0000 shows as blue, just as 0x0000FF
  // above shows as red.
  EXPECT_EQ(PixelAt(surface.ComposedImage(), 3, 1), qRgb(0, 0, 255));
}

// A surface whose resize handler forces its height, as the controls do.
class FixedHeightSurface : public ControlSurface {
 public:
  std::vector<float> heights_seen;

 protected:
  // Forcing the height from inside the handler changes the size again, so the surface runs this
  // handler once more before the outer run records its value.
  void UserControl_Resize() override {
    SetHeight(360);
    heights_seen.push_back(Height());
  }
};

TEST(ControlSurface, ResizeHandlerRunsNestedWhenItChangesTheSize) {
  ScopedTwipsPerPixel scale;
  FixedHeightSurface surface;
  // Here 1200 x 600 differs from the current size, so Resize runs. The nested run finds 360
  // already set, so its own SetHeight changes nothing and the recursion stops.
  surface.Move(0, 0, 1200, 600);
  // The outer run sets the height, which runs the handler again inside it.
  EXPECT_EQ(surface.heights_seen, (std::vector<float>{360, 360}));
  // 360 twips at 15 twips per pixel is 24 pixels.
  EXPECT_EQ(surface.ScaleHeight(), 24);

  surface.heights_seen.clear();
  surface.SetHeight(360);
  EXPECT_TRUE(surface.heights_seen.empty()) << "setting the size it has changes nothing";
  // Only the position changes, because 1200 x 360 is already the size.
  surface.Move(15, 15, 1200, 360);
  EXPECT_TRUE(surface.heights_seen.empty()) << "moving without resizing";
}

// Records the mouse events a surface reports.
class RecordingSurface : public ControlSurface {
 public:
  // Event names, in the order the surface raised them.
  std::vector<QString> events;
  // Holds arguments of mouse events only, so its entries line up with the mouse names in events
  // and not with Click or DblClick.
  std::vector<testing_support::MouseArgs> args;

 protected:
  void UserControl_Click() override { events.push_back(QStringLiteral("Click")); }
  void UserControl_DblClick() override { events.push_back(QStringLiteral("DblClick")); }
  void UserControl_MouseDown(std::int16_t b, std::int16_t s, float x, float y) override {
    events.push_back(QStringLiteral("MouseDown"));
    args.push_back({b, s, x, y});
  }
  void UserControl_MouseMove(std::int16_t b, std::int16_t s, float x, float y) override {
    events.push_back(QStringLiteral("MouseMove"));
    args.push_back({b, s, x, y});
  }
  void UserControl_MouseUp(std::int16_t b, std::int16_t s, float x, float y) override {
    events.push_back(QStringLiteral("MouseUp"));
    args.push_back({b, s, x, y});
  }
};

TEST(ControlSurface, ReportsMouseEventsWithButtonShiftAndPixels) {
  RecordingSurface surface;
  surface.Move(0, 0, 600, 600);
  testing_support::Press(&surface, QPointF(3, 4), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
  testing_support::MoveTo(&surface, QPointF(5.5, 6), Qt::LeftButton | Qt::RightButton);
  // The release reports the button that was let go, not the buttons still held.
  testing_support::Release(&surface, QPointF(7, 8), Qt::LeftButton, Qt::AltModifier);
  testing_support::Press(&surface, QPointF(1, 1), Qt::RightButton);
  testing_support::Release(&surface, QPointF(1, 1), Qt::RightButton);

  const std::vector<QString> expected_events = {
      QStringLiteral("MouseDown"), QStringLiteral("MouseMove"), QStringLiteral("MouseUp"), QStringLiteral("Click"),
      QStringLiteral("MouseDown"), QStringLiteral("MouseUp")};
  EXPECT_EQ(surface.events, expected_events) << "the right button gives no Click";
  // Button bits are left 1 and right 2, so both held give 3. Shift bits are Shift 1, Ctrl 2 and
  // Alt 4, so Shift plus Ctrl gives 3. Coordinates arrive in pixels although the surface was sized
  // in twips.
  const std::vector<testing_support::MouseArgs> expected_args = {
      {1, 3, 3.0f, 4.0f}, {3, 0, 5.5f, 6.0f}, {1, 4, 7.0f, 8.0f}, {2, 0, 1.0f, 1.0f}, {2, 0, 1.0f, 1.0f}};
  EXPECT_EQ(surface.args, expected_args);
}

TEST(ControlSurface, DoubleClickReplacesTheSecondPressAndClick) {
  RecordingSurface surface;
  surface.Move(0, 0, 600, 600);
  // The second press shows up as DblClick instead of MouseDown, and its release gives no second
  // Click.
  testing_support::DoubleClick(&surface, QPointF(2, 2));
  const std::vector<QString> expected = {QStringLiteral("MouseDown"), QStringLiteral("MouseUp"),
                                         QStringLiteral("Click"), QStringLiteral("DblClick"),
                                         QStringLiteral("MouseUp")};
  EXPECT_EQ(surface.events, expected);
}

TEST(ControlSurface, ReleaseOutsideGivesNoClick) {
  RecordingSurface surface;
  // The surface is only a few pixels wide, so x = 40 lies outside it, and the release raises
  // MouseUp but no Click.
  surface.Move(0, 0, 150, 150);
  testing_support::Press(&surface, QPointF(2, 2));
  testing_support::Release(&surface, QPointF(40, 2));
  EXPECT_EQ(surface.events, (std::vector<QString>{QStringLiteral("MouseDown"), QStringLiteral("MouseUp")}));
}

TEST(ControlSurface, ADisabledSurfaceLetsTheMouseThroughToWhatLiesBeneath) {
  QWidget host;
  host.resize(100, 100);
  ControlSurface below(&host, ControlSurface::Unit::Pixels);
  below.Move(0, 0, 50, 50);
  ControlSurface above(&host, ControlSurface::Unit::Pixels);
  above.Move(10, 10, 20, 20);
  EXPECT_EQ(host.childAt(15, 15), &above);
  // Disabling takes the surface out of hit testing, so childAt finds the sibling underneath.
  above.SetEnabled(false);
  EXPECT_FALSE(above.Enabled());
  EXPECT_EQ(host.childAt(15, 15), &below);
}

}  // namespace
