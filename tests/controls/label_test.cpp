/*
 * Checks platform::Label. With AutoSize on, it fits one line of its caption. It keeps fractional
 * positions while its widget stands on the nearest pixel, and it draws only its caption, in the
 * chosen alignment, leaving the background unfilled. Mouse events arrive in its own pixel
 * coordinates, and when disabled or hidden it lets the mouse reach the widget below.
 */
#include "platform/label.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/control_surface.h"
#include "platform/fonts.h"
#include "test_support.h"

namespace {

using platform::Label;
using testing_support::CountPixels;
using testing_support::Grab;
using testing_support::ScopedTwipsPerPixel;

TEST(Label, SizesItselfToOneLineOfText) {
  ScopedTwipsPerPixel scale;
  Label label;
  label.SetFont(testing_support::Tahoma975());
  label.SetAutoSize(true);
  label.SetCaption(QStringLiteral("Boton"));
  // 16 is the full cell of Tahoma 9.75 at 15 twips per pixel, the same value TextHeight measures.
  EXPECT_EQ(label.Height(), 16.0f);
  EXPECT_EQ(label.Width(), static_cast<float>(platform::TextWidth(testing_support::Tahoma975(), QStringLiteral("Boton"))));
  const float short_width = label.Width();
  label.SetCaption(QStringLiteral("Make Background"));
  EXPECT_GT(label.Width(), short_width);
  label.Move(6, 3, 500, 500);
  EXPECT_EQ(label.Height(), 16.0f) << "a self-sizing label ignores a given size";
}

TEST(Label, KeepsHalfPixelPlacesAndStandsOnTheNearestPixel) {
  QWidget host;
  Label label(&host);
  label.Move(39.5f, 4.0f, 20, 10);
  // Left keeps 39.5 while the widget sits on ToPixel(39.5) = 40. 40.5 puts it on 41, since halves
  // round to the right.
  EXPECT_EQ(label.Left(), 39.5f);
  EXPECT_EQ(label.x(), 40);
  label.SetLeft(40.5f);
  EXPECT_EQ(label.x(), 41);
}

TEST(Label, DrawsItsTextTransparentlyInItsAlignment) {
  ScopedTwipsPerPixel scale;
  struct Row {
    const char* name;
    Label::Alignment alignment;
    bool ink_left;
    bool ink_right;
  };
  // Ink in the first or last 20 of the 200 columns shows where the caption lies; centred text
  // touches neither end.
  const Row rows[] = {
      {"left", Label::Alignment::Left, true, false},
      {"centre", Label::Alignment::Center, false, false},
      {"right", Label::Alignment::Right, false, true},
  };
  for (const Row& r : rows) {
    platform::ControlSurface host(nullptr, platform::ControlSurface::Unit::Pixels);
    host.SetBackColor(0x646464);
    host.Move(0, 0, 200, 20);
    Label label(&host);
    label.SetFont(testing_support::Tahoma975());
    label.SetForeColor(0xFFFFFF);
    label.SetCaption(QStringLiteral("Resolution:"));
    label.SetAlignment(r.alignment);
    label.Move(0, 0, 200, 20);
    const QImage image = Grab(&host);
    const QRgb white = qRgb(255, 255, 255);
    EXPECT_EQ(CountPixels(image, QRect(0, 0, 20, 20), white) > 0, r.ink_left) << r.name;
    EXPECT_EQ(CountPixels(image, QRect(180, 0, 20, 20), white) > 0, r.ink_right) << r.name;
    EXPECT_GT(CountPixels(image, QRect(0, 0, 200, 20), white), 0) << r.name;
    // At least 3000 of the 4000 pixels must still show the host's grey, so the label paints only
    // its letters.
    EXPECT_GT(CountPixels(image, QRect(0, 0, 200, 20), qRgb(0x64, 0x64, 0x64)), 3000)
        << r.name << ": the container shows around the letters";
  }
}

TEST(Label, ReportsMouseEventsInItsOwnPixels) {
  Label label;
  label.Move(10, 10, 40, 16);
  std::vector<testing_support::MouseArgs> downs, moves, ups;
  int clicks = 0;
  QObject::connect(&label, &Label::MouseDown, [&](std::int16_t b, std::int16_t s, float x, float y) {
    downs.push_back({b, s, x, y});
  });
  QObject::connect(&label, &Label::MouseMove, [&](std::int16_t b, std::int16_t s, float x, float y) {
    moves.push_back({b, s, x, y});
  });
  QObject::connect(&label, &Label::MouseUp, [&](std::int16_t b, std::int16_t s, float x, float y) {
    ups.push_back({b, s, x, y});
  });
  QObject::connect(&label, &Label::Click, [&] { ++clicks; });

  testing_support::MoveTo(&label, QPointF(1, 2));
  // The press and release are given in label coordinates and come back unchanged in the events.
  testing_support::Press(&label, QPointF(3, 4), Qt::LeftButton, Qt::ShiftModifier);
  testing_support::Release(&label, QPointF(3, 4));
  EXPECT_EQ(moves, (std::vector<testing_support::MouseArgs>{{0, 0, 1, 2}}));
  // Shift is reported as 1 on the press. The release had no modifier, so MouseUp shows 0, and the
  // move shows no button.
  EXPECT_EQ(downs, (std::vector<testing_support::MouseArgs>{{1, 1, 3, 4}}));
  EXPECT_EQ(ups, (std::vector<testing_support::MouseArgs>{{1, 0, 3, 4}}));
  EXPECT_EQ(clicks, 1);
}

TEST(Label, ADisabledLabelPassesTheMouseToWhatLiesBeneath) {
  QWidget host;
  host.resize(100, 50);
  Label under(&host);
  under.Move(0, 0, 100, 50);
  Label over(&host);
  over.Move(10, 10, 30, 20);
  // over is the later sibling, so it lies above under at (15, 15).
  EXPECT_EQ(host.childAt(15, 15), &over);
  over.SetEnabled(false);
  // Once disabled, over is skipped by childAt, so the mouse reaches under.
  EXPECT_EQ(host.childAt(15, 15), &under);
  over.SetEnabled(true);
  over.SetVisible(false);
  EXPECT_FALSE(over.Visible());
  // Hiding over has the same effect.
  EXPECT_EQ(host.childAt(15, 15), &under);
}

}  // namespace
