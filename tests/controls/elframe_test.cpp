/*
 * Exercises controls::elframe, a container whose four border lines follow its pixel size, with
 * Color3DDark on the top and left lines and Color3DLight on the right and bottom ones. It also
 * loads and saves its settings through a PropertyBag, relays mouse events, clips child controls
 * and blends a backdrop into its interior with obtener_imagen_fondo. Move takes twips, so most
 * tests hold a ScopedTwipsPerPixel to fix the pixel count; at the default scale 15 twips make one
 * pixel. Results are read back through line geometry, grabbed pixels, the kept Image() and the
 * names sent on PropertyChanged.
 */
#include "controls/elframe.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/fonts.h"
#include "test_support.h"

namespace {

using controls::elframe;
using testing_support::Grab;
using testing_support::PixelAt;
using testing_support::Rgb;
using testing_support::ScopedTwipsPerPixel;

TEST(Elframe, BorderFollowsTheSizeAtAnyScale) {
  struct Row {
    const char* name;
    float twips_per_pixel;
  };
  for (const Row& r : {Row{"15 twips per pixel", 15}, Row{"12 twips per pixel", 12}}) {
    ScopedTwipsPerPixel scale(r.twips_per_pixel);
    elframe frame;
    // Move takes twips, so multiplying by the row's scale gives a frame of 798 x 638 pixels at
    // either scale, and every expectation below is in pixels.
    frame.Move(0, 0, 798 * r.twips_per_pixel, 638 * r.twips_per_pixel);
    // Horizontal lines end at the full width, 798, since a line's last point is not drawn. The
    // right line stands on column width - 1 = 797 and the downward lines end at row height - 1 =
    // 637, so LineA(0) and LineA(1) are the top and left lines and LineB(0) and LineB(1) the right
    // and bottom ones.
    EXPECT_EQ(frame.LineA(0).X2(), 798.0f) << r.name;
    EXPECT_EQ(frame.LineB(1).X2(), 798.0f) << r.name;
    EXPECT_EQ(frame.LineB(0).X1(), 797.0f) << r.name;
    EXPECT_EQ(frame.LineB(0).X2(), 797.0f) << r.name;
    EXPECT_EQ(frame.LineA(1).Y2(), 637.0f) << r.name;
    EXPECT_EQ(frame.LineB(0).Y2(), 637.0f) << r.name;
    EXPECT_EQ(frame.LineB(1).Y1(), 637.0f) << r.name;
    EXPECT_EQ(frame.LineB(1).Y2(), 637.0f) << r.name;
    // ScaleWidth is in pixels, not in the twips given to Move.
    EXPECT_EQ(frame.ScaleWidth(), 798.0f) << r.name;
  }
}

TEST(Elframe, OnePixelFrameHasOnlyItsTopAndBottomLines) {
  ScopedTwipsPerPixel scale;
  elframe frame;
  // 15 twips is one pixel here, so width - 1 and height - 1 are both 0.
  frame.Move(0, 0, 15, 15);
  const std::vector<QPoint> corner = {QPoint(0, 0)};
  // The top and bottom lines run from column 0 to 1 and cover the single pixel. The left and right
  // lines end at row height - 1 = 0 and cover no pixels.
  EXPECT_EQ(frame.LineA(0).Pixels(), corner);
  EXPECT_EQ(frame.LineB(1).Pixels(), corner);
  EXPECT_TRUE(frame.LineA(1).Pixels().empty());
  EXPECT_TRUE(frame.LineB(0).Pixels().empty());
}

TEST(Elframe, ColoursDecideWhetherItLooksRaisedOrSunken) {
  ScopedTwipsPerPixel scale;
  struct Row {
    const char* name;
    platform::OleColor light;
    platform::OleColor dark;
  };
  // Swapping which colour goes to Color3DLight and which to Color3DDark is all that turns raised
  // into sunken; the checks below are the same for both rows.
  const Row rows[] = {{"raised (the main window's outer frame)", 0x222E28, 0xB2B2B2},
                      {"sunken (its inner frame)", 0xB2B2B2, 0x222E28}};
  for (const Row& r : rows) {
    elframe frame;
    frame.SetBackColor(0x646464);
    frame.SetColor3DLight(r.light);
    frame.SetColor3DDark(r.dark);
    // 40 x 30 pixels at the default scale, so column 39 and row 29 hold the right and bottom
    // lines.
    frame.Move(0, 0, 40 * 15, 30 * 15);
    const QImage image = Grab(&frame);
    EXPECT_EQ(PixelAt(image, 20, 0), Rgb(r.dark)) << r.name << ": top";
    EXPECT_EQ(PixelAt(image, 0, 15), Rgb(r.dark)) << r.name << ": left";
    EXPECT_EQ(PixelAt(image, 0, 0), Rgb(r.dark)) << r.name << ": top-left";
    EXPECT_EQ(PixelAt(image, 39, 15), Rgb(r.light)) << r.name << ": right";
    EXPECT_EQ(PixelAt(image, 20, 29), Rgb(r.light)) << r.name << ": bottom";
    // The left line stops before row height - 1, so only the bottom line covers (0, 29), and that
    // pixel shows the light colour.
    EXPECT_EQ(PixelAt(image, 0, 29), Rgb(r.light)) << r.name << ": bottom-left belongs to the bottom line";
    // Both the top and the right line cover (39, 0); the light colour wins, so the right line is
    // drawn over the top one.
    EXPECT_EQ(PixelAt(image, 39, 0), Rgb(r.light)) << r.name << ": top-right shows the right line";
    EXPECT_EQ(PixelAt(image, 20, 15), Rgb(0x646464)) << r.name << ": inside";
  }
}

TEST(Elframe, SettersReportTheirNamesAndRecolourOnlyTheirPair) {
  elframe frame;
  std::vector<QString> reports;
  // Each setter emits PropertyChanged with its property's name; the lambda records the names in
  // order for the check at the end.
  QObject::connect(&frame, &elframe::PropertyChanged, [&](const QString& name) { reports.push_back(name); });
  frame.SetColor3DDark(0x123456);
  EXPECT_EQ(frame.Color3DDark(), 0x123456u);
  // Color3DDark recolours only the LineA pair, checked here on the left line.
  EXPECT_EQ(frame.LineA(1).BorderColor(), 0x123456u);
  // 0x95AAA0 is the light pair's colour on a new frame, the same value ReadProperties gives
  // Color3DLight by default below.
  EXPECT_EQ(frame.LineB(0).BorderColor(), 0x95AAA0u) << "the other pair is unchanged";
  frame.SetColor3DLight(0x654321);
  EXPECT_EQ(frame.LineB(1).BorderColor(), 0x654321u);
  frame.SetBackColor(0x010203);
  EXPECT_EQ(frame.BackColor(), 0x010203u);
  frame.SetEnabled(false);
  EXPECT_FALSE(frame.Enabled());
  // One report per setter call, in call order.
  const std::vector<QString> expected = {QStringLiteral("Color3DDark"), QStringLiteral("Color3DLight"),
                                         QStringLiteral("BackColor"), QStringLiteral("Enabled")};
  EXPECT_EQ(reports, expected);
}

TEST(Elframe, StoredSettingsLoadWithDefaultsAndSaveBack) {
  elframe plain;
  ASSERT_TRUE(plain.ReadProperties(platform::PropertyBag()).ok());
  EXPECT_EQ(plain.BackColor(), 0x44584Cu) << "the stored default, not the design colour";
  EXPECT_TRUE(plain.Enabled());
  EXPECT_EQ(plain.Color3DLight(), 0x95AAA0u);
  // The stored default for Color3DDark is the system window-text colour, and loading it also
  // recolours the LineA pair.
  EXPECT_EQ(plain.Color3DDark(), platform::kSysWindowText);
  EXPECT_EQ(plain.LineA(1).BorderColor(), platform::kSysWindowText);

  platform::PropertyBag lower;
  // The key is written in lower case and is still found, so keys are matched without regard to
  // case. Loading Color3DLight recolours both LineB lines.
  lower.Set(QStringLiteral("color3dlight"), 0x222E28);
  elframe frame;
  ASSERT_TRUE(frame.ReadProperties(lower).ok());
  EXPECT_EQ(frame.LineB(0).BorderColor(), 0x222E28u);
  EXPECT_EQ(frame.LineB(1).BorderColor(), 0x222E28u);

  // Loading each stored set and writing it back must reproduce it, as judged by SameSettings
  // against the stored bag plus the two extent entries.
  for (const platform::PropertyBag& stored : {testing_support::Elframe2Settings(), testing_support::Elframe1Settings()}) {
    elframe loaded;
    ASSERT_TRUE(loaded.ReadProperties(stored).ok());
    platform::PropertyBag saved;
    loaded.WriteProperties(saved);
    platform::PropertyBag expected = stored;
    expected.WriteProperty(QStringLiteral("_extentx"), 0, 0);  // the host's own keys
    expected.WriteProperty(QStringLiteral("_extenty"), 0, 0);
    EXPECT_TRUE(testing_support::SameSettings(saved, expected)) << saved.Names().join(QLatin1Char(',')).toStdString();
  }
  // Names() lists the keys in write order, so this checks both which keys a frame loaded from
  // Elframe2Settings saves and their order.
  EXPECT_EQ(QStringList({QStringLiteral("BackColor"), QStringLiteral("Color3DLight"), QStringLiteral("Color3DDark")}),
            [] {
              elframe f;
              EXPECT_TRUE(f.ReadProperties(testing_support::Elframe2Settings()).ok());
              platform::PropertyBag saved;
              f.WriteProperties(saved);
              return saved.Names();
            }())
      << "written in order, defaults left out";
}

TEST(Elframe, ASettingThatDoesNotConvertStopsLoadingThere) {
  platform::PropertyBag bag;
  // BackColor comes first, so it is loaded before the unconvertible Color3DLight value stops the
  // load.
  bag.Set(QStringLiteral("BackColor"), 0x646464);
  bag.Set(QStringLiteral("Color3DLight"), QStringLiteral("pale"));
  bag.Set(QStringLiteral("Color3DDark"), 0x010101);
  elframe frame;
  const platform::Status s = frame.ReadProperties(bag);
  ASSERT_FALSE(s.ok());
  EXPECT_TRUE(s.message().contains(QStringLiteral("Color3DLight"))) << s.message().toStdString();
  EXPECT_EQ(frame.BackColor(), 0x646464u) << "what was loaded before stays";
  // 0x222E28 is the dark colour a new frame starts with, not the stored default kSysWindowText. So
  // after the failure, Color3DDark was neither loaded nor set to its default.
  EXPECT_EQ(frame.Color3DDark(), 0x222E28u) << "nothing after it is loaded";
}

TEST(Elframe, PassesItsMouseEventsOnUnchanged) {
  elframe frame;
  frame.Move(0, 0, 1500, 1500);
  std::vector<QString> events;
  std::vector<testing_support::MouseArgs> args;
  // record returns one handler per signal. name is copied into it because record's parameter is
  // gone by the time the signal fires, while events and args are shared by reference.
  auto record = [&](const char* name) {
    return [&, name](std::int16_t b, std::int16_t s, float x, float y) {
      events.push_back(QString::fromLatin1(name));
      args.push_back({b, s, x, y});
    };
  };
  QObject::connect(&frame, &elframe::MouseDown, record("MouseDown"));
  QObject::connect(&frame, &elframe::MouseMove, record("MouseMove"));
  QObject::connect(&frame, &elframe::MouseUp, record("MouseUp"));
  QObject::connect(&frame, &elframe::Click, [&] { events.push_back(QStringLiteral("Click")); });
  QObject::connect(&frame, &elframe::DblClick, [&] { events.push_back(QStringLiteral("DblClick")); });

  testing_support::MoveTo(&frame, QPointF(12.5, 3));
  testing_support::DoubleClick(&frame, QPointF(7, 9));
  // A move and then a double click. The second press arrives as DblClick, with no second
  // MouseDown, and each release still sends MouseUp.
  const std::vector<QString> expected = {QStringLiteral("MouseMove"), QStringLiteral("MouseDown"),
                                         QStringLiteral("MouseUp"),   QStringLiteral("Click"),
                                         QStringLiteral("DblClick"),  QStringLiteral("MouseUp")};
  EXPECT_EQ(events, expected);
  // The move reports no button and no shift, and the fractional 12.5 passes through as given.
  EXPECT_EQ(args.front(), (testing_support::MouseArgs{0, 0, 12.5f, 3.0f}));
  // The last MouseUp reports the left button as 1.
  EXPECT_EQ(args.back(), (testing_support::MouseArgs{1, 0, 7.0f, 9.0f}));

  events.clear();
  // Disabling drops every event, Click included, for the press and release below.
  frame.SetEnabled(false);
  testing_support::Press(&frame, QPointF(7, 9));
  testing_support::Release(&frame, QPointF(7, 9));
  EXPECT_TRUE(events.empty()) << "a disabled frame raises no events";
}

TEST(Elframe, HoldsControlsPlacedInTwipsAndClipsThem) {
  ScopedTwipsPerPixel scale(12);
  QWidget window;
  window.resize(200, 200);
  elframe frame(&window);
  frame.SetBackColor(0x000000);
  // At 12 twips per pixel the frame is 50 x 50 pixels, placed at (10, 10) in the window.
  frame.Move(10 * 12, 10 * 12, 50 * 12, 50 * 12);
  platform::ControlSurface child(frame.ContainerWidget());
  // OleColor keeps red in its low byte, so 0x0000FF grabs as qRgb(255, 0, 0).
  child.SetBackColor(0x0000FF);
  child.Move(40 * 12, 40 * 12, 30 * 12, 30 * 12);  // reaches 20 pixels past the frame

  const QImage image = Grab(&window);
  // Window (55, 55) is frame (45, 45), which is child (5, 5).
  EXPECT_EQ(PixelAt(image, 55, 55), qRgb(255, 0, 0)) << "inside the frame";
  // Window (65, 65) is frame (55, 55), past the frame's 50-pixel width.
  EXPECT_NE(PixelAt(image, 65, 65), qRgb(255, 0, 0)) << "clipped at the frame's edge";
  // Frame column 49 is width - 1, the right line's column, yet the child covers it.
  EXPECT_EQ(PixelAt(image, 59, 55), qRgb(255, 0, 0)) << "the child lies above the frame's right line";

  // The two-argument Move changes only the position, so the child's origin lands at 100 + 40 = 140
  // pixels in the window.
  frame.Move(100 * 12, 100 * 12);
  EXPECT_EQ(child.mapTo(&window, QPoint(0, 0)), QPoint(140, 140)) << "it moves with the frame";
}

TEST(Elframe, BackdropBlendFillsTheInteriorAndReportsBadAlpha) {
  ScopedTwipsPerPixel scale;
  platform::ControlSurface source(nullptr, platform::ControlSurface::Unit::Pixels);
  source.Move(0, 0, 40, 40);
  source.SetBackColor(0x0000FF);
  source.Image().setPixel(5, 6, qRgb(0, 255, 0));

  elframe frame;
  frame.SetBackColor(0x000000);
  frame.Move(0, 0, 20 * 15, 20 * 15);
  struct Row {
    const char* name;
    std::int16_t alpha;
    QRgb inside;
  };
  // Alpha 0 keeps the interior at BackColor, and 255 replaces it with the source.
  const Row rows[] = {{"0 leaves BackColor", 0, qRgb(0, 0, 0)}, {"255 copies the source", 255, qRgb(255, 0, 0)}};
  for (const Row& r : rows) {
    // The source offset (4, 5) is mapped onto the interior's first pixel, (1, 1), just inside the
    // border.
    ASSERT_TRUE(frame.obtener_imagen_fondo(source.hDC(), 4, 5, r.alpha).ok()) << r.name;
    EXPECT_EQ(PixelAt(frame.Image(), 10, 10), r.inside) << r.name;
    EXPECT_EQ(PixelAt(frame.Image(), 0, 0), qRgb(0, 0, 0)) << r.name << ": no blend on the border";
  }
  EXPECT_EQ(PixelAt(frame.Image(), 2, 2), qRgb(0, 255, 0)) << "source (4, 5) lands on (1, 1): (5, 6) on (2, 2)";
  // BlendFunc keeps the last accepted alpha. Packed, alpha 255 reads 0x00FF0000, so the alpha sits
  // in the third byte and the other fields are zero.
  EXPECT_EQ(frame.BlendFunc().SourceConstantAlpha, 255);
  EXPECT_EQ(frame.BlendPacked(), 0x00FF0000);

  for (std::int16_t bad : {std::int16_t{256}, std::int16_t{-1}}) {
    EXPECT_FALSE(frame.obtener_imagen_fondo(source.hDC(), 0, 0, bad).ok());
    // The failing call still leaves the interior at BackColor, not at the red of the last accepted
    // blend.
    EXPECT_EQ(PixelAt(frame.Image(), 10, 10), qRgb(0, 0, 0)) << "already cleared";
    EXPECT_EQ(frame.BlendPacked(), 0x00FF0000) << "the packed record keeps its value";
  }
  // A frame two pixels wide has no column between its left and right lines to blend into.
  frame.Move(0, 0, 2 * 15, 20 * 15);
  EXPECT_TRUE(frame.obtener_imagen_fondo(source.hDC(), 0, 0, 255).ok()) << "too narrow to blend: nothing reported";
  // Image() holds the surface beneath the border lines, so column 1 still shows BackColor.
  EXPECT_EQ(PixelAt(frame.Image(), 1, 5), qRgb(0, 0, 0));
}

}  // namespace
