/*
 * Checks controls::elboton, a button built on the control surface with a caption label, a shadow
 * label and four border lines, together with the free caption-placement helpers it uses. Tests
 * place it as a host does through Placed: settings are read first, then Move sets the position and
 * size, which applies the fixed height and the minimum width. They then read back the layout in
 * pixels, the colours in grabbed images, and the signals raised from both the surface and the
 * caption. They also check the property bag written back and the errors reported for bad stored
 * values.
 */
#include "controls/elboton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QWindow>

#include <functional>
#include <optional>
#include <vector>

#include "controls/caption_placement.h"
#include "platform/fonts.h"
#include "test_support.h"

namespace {

using controls::elboton;
using testing_support::Grab;
using testing_support::MouseArgs;
using testing_support::PixelAt;
using testing_support::Rgb;
using testing_support::ScopedTwipsPerPixel;

// These are the default border colours while raised: kLight on the top and left, kDark on the
// right and bottom.
constexpr platform::OleColor kLight = 0x95AAA0;
constexpr platform::OleColor kDark = platform::kSysWindowText;

// The caption's left edge is (outer pixels - label width) / 2, without rounding. For example, 1800
// / 15 = 120 gives (120 - 41) / 2 = 39.5, and 500 / 15 = 33.33 gives (33.33 - 20) / 2 = 6.67.
TEST(CaptionPlacement, CentresOnTheOuterWidthKeepingHalfPixels) {
  struct Row {
    const char* name;
    float outer_twips;
    float twips_per_pixel;
    float label_width;
    float left;
  };
  const Row rows[] = {
      {"1800 twips, 40 wide", 1800, 15, 40, 40.0f},
      {"odd width falls on a half pixel", 1800, 15, 41, 39.5f},
      {"500 twips", 500, 15, 20, 6.6666665f},
      {"12 twips per pixel", 1800, 12, 40, 55.0f},
  };
  for (const Row& r : rows) {
    EXPECT_FLOAT_EQ(controls::CenteredCaptionLeft(r.outer_twips, r.twips_per_pixel, r.label_width), r.left) << r.name;
  }
}

// The top is the floor of (scale height - text height) / 2. So (24 - 15) / 2 = 4.5 gives 4, (24 -
// 17) / 2 = 3.5 gives 3, and (30 - 16) / 2 = 7.
TEST(CaptionPlacement, CentresVerticallyRoundingDown) {
  struct Row {
    const char* name;
    float scale_height;
    int text_height;
    float top;
  };
  const Row rows[] = {{"16 high", 24, 16, 4}, {"15 high: floor of 4.5", 24, 15, 4}, {"17 high", 24, 17, 3},
                      {"30 pixels at 12 twips per pixel", 30, 16, 7}};
  for (const Row& r : rows) EXPECT_EQ(controls::CaptionTop(r.scale_height, r.text_height), r.top) << r.name;
}

// A button placed as a host places it: settings first, then size.
struct Placed {
  // window must be declared before button, because button's initializer passes it as the parent.
  // Members are destroyed in reverse order, so the button goes before its parent window.
  QWidget window;
  elboton button{&window};
  explicit Placed(float width_twips = 1200, const platform::PropertyBag* settings = nullptr) {
    window.resize(300, 60);
    if (settings != nullptr) {
      // A failed read is recorded as a test failure, but construction goes on, so the test
      // continues with whatever was loaded.
      EXPECT_TRUE(button.ReadProperties(*settings).ok());
    }
    // 360 twips is the button's fixed height. At 15 twips per pixel, 1200 x 360 gives an 80 x 24
    // image, the size the pixel probes below assume.
    button.Move(150, 150, width_twips, 360);
  }
};

TEST(Elboton, WithoutStoredSettingsShowsItsDesign) {
  ScopedTwipsPerPixel scale;
  Placed placed;
  elboton& button = placed.button;
  EXPECT_EQ(button.Caption(), QStringLiteral("Boton"));
  EXPECT_EQ(button.label().Font(), testing_support::Tahoma975());
  EXPECT_EQ(button.label().ForeColor(), 0xFFFFFFu);
  // Without CenterCaption, the caption sits 6 pixels from the left.
  EXPECT_EQ(button.label().Left(), 6.0f);
  EXPECT_EQ(button.label().Top(), 4.0f) << "16 pixels of text centred on 24";
  EXPECT_FALSE(button.DropShadow());
  EXPECT_FALSE(button.shadow1().Enabled());

  const QImage image = Grab(&button);
  EXPECT_EQ(PixelAt(image, 40, 0), Rgb(kLight)) << "top";
  EXPECT_EQ(PixelAt(image, 0, 10), Rgb(kLight)) << "left";
  EXPECT_EQ(PixelAt(image, 79, 10), Rgb(kDark)) << "right";
  EXPECT_EQ(PixelAt(image, 40, 23), Rgb(kDark)) << "bottom";
  // The left line stops short of row 23 because end points are not drawn, and the bottom line
  // starts at x = 1. That leaves this corner showing BackColor 0x44584C.
  EXPECT_EQ(PixelAt(image, 0, 23), Rgb(0x44584C)) << "the bottom-left corner belongs to no line";
  EXPECT_EQ(PixelAt(image, 79, 0), Rgb(kDark)) << "the right line lies over the top line";
}

TEST(Elboton, EmptyStoredSettingsGiveTheHostsFontToBothLabels) {
  ScopedTwipsPerPixel scale;
  platform::FontValue host;
  host.name = QStringLiteral("Marlett");
  host.size = 12.0f;
  host.italic = true;
  elboton button;
  button.SetAmbientFont(host);
  // An empty bag leaves every property at its default and takes the host's font from
  // SetAmbientFont for the caption and the shadow alike.
  ASSERT_TRUE(button.ReadProperties(platform::PropertyBag()).ok());
  EXPECT_EQ(button.label().Font(), host);
  EXPECT_EQ(button.shadow1().Font(), host);
  EXPECT_EQ(button.BackColor(), 0x44584Cu);
  EXPECT_EQ(button.Color3DDark(), kDark);
}

// Height is forced to 360 whatever is asked, and width is raised to at least 500 twips. Line ends
// use the fractional width: 500 / 15 = 33.33 for the top line's end and 32.33 for the right line.
// ScaleWidth, by contrast, rounds to 33.
TEST(Elboton, HeightIsFixedAndWidthHasAMinimum) {
  struct Row {
    const char* name;
    float twips_per_pixel;
    float width_in;
    float height_in;
    float width;
    float top_end;
    float right_at;
    float scale_height;
  };
  const Row rows[] = {
      {"too narrow", 15, 300, 900, 500, 33.333332f, 32.333332f, 24},
      {"wide", 15, 1755, 100, 1755, 117, 116, 24},
      {"12 twips per pixel", 12, 1200, 360, 1200, 100, 99, 30},
  };
  for (const Row& r : rows) {
    ScopedTwipsPerPixel scale(r.twips_per_pixel);
    elboton button;
    button.Move(0, 0, r.width_in, r.height_in);
    EXPECT_EQ(button.Height(), 360.0f) << r.name;
    EXPECT_EQ(button.Width(), r.width) << r.name;
    EXPECT_FLOAT_EQ(button.lineA(0).X2(), r.top_end) << r.name;
    EXPECT_FLOAT_EQ(button.lineB(1).X2(), r.top_end) << r.name;
    EXPECT_FLOAT_EQ(button.lineB(0).X1(), r.right_at) << r.name;
    EXPECT_FLOAT_EQ(button.lineB(0).X2(), r.right_at) << r.name;
    EXPECT_EQ(button.ScaleHeight(), r.scale_height) << r.name;
    // Whatever the fraction, the top line covers every column and the right
    // line stands on the last one.
    EXPECT_EQ(button.lineA(0).Pixels().size(), static_cast<std::size_t>(button.ScaleWidth())) << r.name;
    EXPECT_EQ(button.lineB(0).Pixels().front().x(), static_cast<int>(button.ScaleWidth()) - 1) << r.name;
    // Vertical ends never move.
    EXPECT_EQ(button.lineA(1).Y2(), 23.0f) << r.name;
    EXPECT_EQ(button.lineB(0).Y2(), 23.0f) << r.name;
    EXPECT_EQ(button.lineB(1).Y1(), 23.0f) << r.name;
    // The bottom line starts at x = 1, leaving column 0 of the last row uncovered.
    EXPECT_EQ(button.lineB(1).X1(), 1.0f) << r.name;
  }
}

TEST(Elboton, PlacesTheCaptionCentredOrAtSix) {
  ScopedTwipsPerPixel scale;
  Placed placed(1800);
  elboton& button = placed.button;
  // DropShadow is turned on so the shadow's placement can be checked against the caption's: one
  // pixel right of it and one pixel below.
  button.SetDropShadow(true);
  button.SetCenterCaption(true);
  // The expected value comes from the helper, fed the same inputs the control uses: 1800 twips, 15
  // twips per pixel and the label's own width.
  const float expected = controls::CenteredCaptionLeft(1800, 15, button.label().Width());
  EXPECT_EQ(button.label().Left(), expected);
  EXPECT_EQ(button.shadow1().Left(), expected + 1);
  EXPECT_EQ(button.shadow1().Top(), button.label().Top() + 1);

  // A longer caption changes the label's width, so it must be centred again.
  button.SetCaption(QStringLiteral("Make Background"));
  EXPECT_EQ(button.label().Left(), controls::CenteredCaptionLeft(1800, 15, button.label().Width()))
      << "a new caption is placed again";

  button.SetCenterCaption(false);
  EXPECT_EQ(button.label().Left(), 6.0f);
  EXPECT_EQ(button.shadow1().Left(), 7.0f);
  // Changing the width does not move a caption that is not centred.
  button.Move(0, 0, 3000, 360);
  EXPECT_EQ(button.label().Left(), 6.0f) << "whatever the width";
}

TEST(Elboton, ShowingRepaintingAndFocusingPlaceTheCaptionAgain) {
  QFocusEvent focus_in(QEvent::FocusIn);
  // The guard is held in an optional so that emplace can end one scale guard and start the next.
  // emplace destroys the old guard before building the new one.
  std::optional<ScopedTwipsPerPixel> scale(std::in_place, 15.0f);
  Placed placed(1800);
  elboton& button = placed.button;
  button.SetCenterCaption(true);
  const float width = button.label().Width();
  ASSERT_EQ(button.label().Left(), controls::CenteredCaptionLeft(1800, 15, width));

  scale.emplace(12.0f);  // the screen's scale changes under the button
  placed.window.show();
  EXPECT_EQ(button.label().Left(), controls::CenteredCaptionLeft(1800, 12, width)) << "placed when shown";
  QCoreApplication::processEvents();  // exposed and activated: nothing is left pending
  ASSERT_TRUE(placed.window.windowHandle()->isExposed());

  // Each step changes the scale again, then does the one thing that must
  // place the caption for the new scale.
  struct Step {
    const char* name;
    float twips_per_pixel;
    std::function<void()> act;
  };
  const Step steps[] = {
      {"repainted", 10.0f, [&] { button.repaint(); }},
      {"repainted by the event loop", 8.0f,
       [&] {
         button.update();
         QCoreApplication::processEvents();
       }},
      {"focused", 15.0f, [&] { QApplication::sendEvent(&button, &focus_in); }},
      {"shown again", 12.0f,
       [&] {
         button.hide();
         button.show();
       }},
  };
  for (const Step& step : steps) {
    scale.emplace(step.twips_per_pixel);
    step.act();
    EXPECT_EQ(button.label().Left(), controls::CenteredCaptionLeft(1800, step.twips_per_pixel, width))
        << "placed when " << step.name;
    // In every step shadow1 must follow the caption, one pixel to the right.
    EXPECT_EQ(button.shadow1().Left(), button.label().Left() + 1) << step.name;
  }
}

TEST(Elboton, ACaptionAsTallAsTheButtonKeepsItsTop) {
  ScopedTwipsPerPixel scale;
  Placed placed;
  elboton& button = placed.button;
  const float top = button.label().Top();
  // At size 20 the label is at least as tall as the 24-pixel button, so centring would give a top
  // of zero or less. The test expects the earlier top to stay.
  button.SetFontSize(20.0f);
  EXPECT_GE(button.label().Height(), 24.0f);
  EXPECT_EQ(button.label().Top(), top);
  // Font size changes reach the shadow label too.
  EXPECT_EQ(button.shadow1().Font().size, 20.0f);
}

TEST(Elboton, ShadowIsBlackAndFollowsDropShadow) {
  ScopedTwipsPerPixel scale;
  Placed placed;
  elboton& button = placed.button;
  // ForeColor goes to the caption only, and the shadow label stays black.
  button.SetForeColor(0x00FF00);
  EXPECT_EQ(button.label().ForeColor(), 0x00FF00u);
  EXPECT_EQ(button.shadow1().ForeColor(), 0x000000u) << "the shadow stays black";
  const float left = button.label().Left();
  button.SetDropShadow(true);
  EXPECT_TRUE(button.shadow1().Visible());
  EXPECT_TRUE(button.shadow1().Enabled());
  EXPECT_EQ(button.label().Left(), left) << "the shadow does not move the caption";
  // This is the area inside the one-pixel border of the 80 x 24 grab, so the border lines are not
  // counted.
  const QRect inside(1, 1, 78, 22);
  // More than ten near-black pixels, within a tolerance of 0x20, mean the shadow text is drawn.
  // After it is turned off, none may remain.
  EXPECT_GT(testing_support::CountPixelsNear(Grab(&button), inside, qRgb(0, 0, 0), 0x20), 10);
  button.SetDropShadow(false);
  EXPECT_FALSE(button.shadow1().Visible());
  EXPECT_FALSE(button.shadow1().Enabled());
  EXPECT_EQ(testing_support::CountPixelsNear(Grab(&button), inside, qRgb(0, 0, 0), 0x20), 0);
}

// Border colours (top, left, right, bottom) as drawn.
struct Border {
  // Each value is sampled at the middle of its edge, away from the corners where lines overlap.
  QRgb top, left, right, bottom;
  friend bool operator==(const Border&, const Border&) = default;
};
// Grabs the rendered button and reads one pixel from the middle of each edge: (40, 0), (0, 10),
// (79, 10) and (40, 23).
Border BorderOf(elboton& button) {
  const QImage image = Grab(&button);
  return {PixelAt(image, 40, 0), PixelAt(image, 0, 10), PixelAt(image, 79, 10), PixelAt(image, 40, 23)};
}

TEST(Elboton, LeftButtonPressSinksTheBorderUntilReleased) {
  ScopedTwipsPerPixel scale;
  Placed placed;
  elboton& button = placed.button;
  // These colours differ from the defaults, so a light/dark swap shows up as changed pixels.
  button.SetColor3DLight(0xB2B2B2);
  button.SetColor3DDark(0x222E28);
  const QRgb light = Rgb(0xB2B2B2);
  const QRgb dark = Rgb(0x222E28);
  const Border raised{light, light, dark, dark};
  const Border sunken{dark, dark, light, light};
  EXPECT_EQ(BorderOf(button), raised);

  struct Row {
    const char* name;
    QWidget* target;
    Qt::MouseButton mouse;
    Border while_pressed;
  };
  // label() is exposed as const; the cast lets mouse events be sent to it as a widget.
  QWidget* caption = const_cast<platform::Label*>(&button.label());
  const Row rows[] = {
      {"left on the surface", &button, Qt::LeftButton, sunken},
      {"left on the caption", caption, Qt::LeftButton, sunken},
      {"right on the surface", &button, Qt::RightButton, raised},
  };
  // Each row presses and then releases, so the next row starts from a raised border.
  for (const Row& r : rows) {
    testing_support::Press(r.target, QPointF(2, 2), r.mouse);
    EXPECT_EQ(BorderOf(button), r.while_pressed) << r.name;
    testing_support::Release(r.target, QPointF(2, 2), r.mouse);
    EXPECT_EQ(BorderOf(button), raised) << r.name;
  }
}

TEST(Elboton, WhilePressedTheGettersReadTheSwappedColoursAndSettersStillWin) {
  ScopedTwipsPerPixel scale;
  Placed placed;
  elboton& button = placed.button;
  testing_support::Press(&button, QPointF(2, 2));
  // While the button is pressed, the two colours are swapped, so the getters report the sunken
  // look.
  EXPECT_EQ(button.Color3DLight(), kDark);
  EXPECT_EQ(button.Color3DDark(), kLight);
  // Setting the light colour mid-press recolours lineA(1) straight away. After the release,
  // Color3DLight reads the new value and Color3DDark is back to kDark.
  button.SetColor3DLight(0x0000FF);
  EXPECT_EQ(button.lineA(1).BorderColor(), 0x0000FFu) << "recoloured at once";
  testing_support::Release(&button, QPointF(2, 2));
  EXPECT_EQ(button.Color3DLight(), 0x0000FFu) << "the release puts the new value back";
  EXPECT_EQ(button.Color3DDark(), kDark);
}

TEST(Elboton, RaisesItsEventsFromTheCaptionAndTheSurface) {
  ScopedTwipsPerPixel scale;
  Placed placed;
  elboton& button = placed.button;
  std::vector<QString> events;
  std::vector<MouseArgs> args;
  // record returns a slot that logs the event's name and four arguments. The name pointer is
  // copied into each slot, and the vectors are captured by reference.
  auto record = [&](const char* name) {
    return [&, name](std::int16_t b, std::int16_t s, float x, float y) {
      events.push_back(QString::fromLatin1(name));
      args.push_back({b, s, x, y});
    };
  };
  QObject::connect(&button, &elboton::MouseDown, record("MouseDown"));
  QObject::connect(&button, &elboton::MouseMove, record("MouseMove"));
  QObject::connect(&button, &elboton::MouseUp, record("MouseUp"));
  QObject::connect(&button, &elboton::Click, [&] { events.push_back(QStringLiteral("Click")); });
  QWidget* caption = const_cast<platform::Label*>(&button.label());

  // A move over the surface itself raises nothing; only the caption reports moves.
  testing_support::MoveTo(&button, QPointF(70, 12));
  EXPECT_TRUE(events.empty()) << "no MouseMove from the surface";
  // No button is held and Shift gives shift bit 1, which produces the first expected args entry.
  testing_support::MoveTo(caption, QPointF(3, 5), Qt::NoButton, Qt::ShiftModifier);
  testing_support::Press(caption, QPointF(3, 5));
  testing_support::Release(caption, QPointF(3, 5));
  // Ctrl gives shift bit 2. Here the coordinates are the surface's own pixels, unlike the earlier
  // press, which used the caption's pixels.
  testing_support::Press(&button, QPointF(70, 12), Qt::LeftButton, Qt::ControlModifier);
  testing_support::Release(&button, QPointF(70, 12));

  const std::vector<QString> expected = {QStringLiteral("MouseMove"), QStringLiteral("MouseDown"),
                                         QStringLiteral("MouseUp"),   QStringLiteral("Click"),
                                         QStringLiteral("MouseDown"), QStringLiteral("MouseUp"),
                                         QStringLiteral("Click")};
  EXPECT_EQ(events, expected);
  const std::vector<MouseArgs> expected_args = {
      {0, 1, 3, 5}, {1, 0, 3, 5}, {1, 0, 3, 5}, {1, 2, 70, 12}, {1, 0, 70, 12}};
  EXPECT_EQ(args, expected_args) << "the caption's own pixels over the caption";
}

TEST(Elboton, EverySetterReportsItsName) {
  elboton button;
  std::vector<QString> reports;
  QObject::connect(&button, &elboton::PropertyChanged, [&](const QString& name) { reports.push_back(name); });
  struct Row {
    const char* name;
    std::function<void()> set;
  };
  const Row rows[] = {
      {"Enabled", [&] { button.SetEnabled(false); }},
      {"DropShadow", [&] { button.SetDropShadow(true); }},
      {"Font", [&] { button.SetFont(testing_support::Tahoma975()); }},
      {"FontName", [&] { button.SetFontName(QStringLiteral("Tahoma")); }},
      {"FontSize", [&] { button.SetFontSize(8.25f); }},
      {"FontItalic", [&] { button.SetFontItalic(true); }},
      {"FontUnderline", [&] { button.SetFontUnderline(true); }},
      {"Color3DLight", [&] { button.SetColor3DLight(1); }},
      {"Color3DDark", [&] { button.SetColor3DDark(2); }},
      {"ForeColor", [&] { button.SetForeColor(3); }},
      {"BackColor", [&] { button.SetBackColor(4); }},
      {"Caption", [&] { button.SetCaption(QStringLiteral("Go")); }},
      {"CenterCaption", [&] { button.SetCenterCaption(true); }},
  };
  // Each setter must emit PropertyChanged exactly once, carrying its own name and no other.
  for (const Row& r : rows) {
    reports.clear();
    r.set();
    EXPECT_EQ(reports, std::vector<QString>{QString::fromLatin1(r.name)});
  }
  // The font setters also reach the shadow label, and the caption is copied to it.
  EXPECT_TRUE(button.FontItalic());
  EXPECT_TRUE(button.shadow1().Font().underline);
  EXPECT_EQ(button.shadow1().Caption(), QStringLiteral("Go"));
  EXPECT_TRUE(button.CenterCaption());
}

TEST(Elboton, StoredSettingsRoundTripAndConversionErrors) {
  ScopedTwipsPerPixel scale;
  // The stored bag holds CenterCaption, a grey BackColor, the caption Load Picture and Tahoma at
  // 9.75, as the checks below expect.
  const platform::PropertyBag stored = testing_support::Elboton1Settings();
  elboton button;
  ASSERT_TRUE(button.ReadProperties(stored).ok());
  EXPECT_TRUE(button.CenterCaption());
  EXPECT_EQ(button.BackColor(), 0x646464u);
  EXPECT_EQ(button.shadow1().Caption(), QStringLiteral("Load Picture"));
  EXPECT_EQ(button.FontSize(), 9.75f);
  EXPECT_EQ(button.FontName(), QStringLiteral("Tahoma"));

  platform::PropertyBag saved;
  button.WriteProperties(saved);
  // The saved bag must equal the one read, plus _extentx and _extenty written through
  // WriteProperty with 0 and 0.
  platform::PropertyBag expected = stored;
  expected.WriteProperty(QStringLiteral("_extentx"), 0, 0);
  expected.WriteProperty(QStringLiteral("_extenty"), 0, 0);
  EXPECT_TRUE(testing_support::SameSettings(saved, expected)) << saved.Names().join(QLatin1Char(',')).toStdString();
  const QStringList order = {QStringLiteral("BackColor"), QStringLiteral("Caption"),  QStringLiteral("Font"),
                             QStringLiteral("FontName"),  QStringLiteral("FontSize"), QStringLiteral("CenterCaption")};
  // Names() gives the order in which properties were written, and that order is fixed.
  EXPECT_EQ(saved.Names(), order);

  platform::PropertyBag bad;
  // The keys here are lowercase, yet Caption is still loaded, so reading does not depend on case.
  bad.Set(QStringLiteral("caption"), QStringLiteral("Ok"));
  bad.Set(QStringLiteral("font"), QStringLiteral("Tahoma"));
  elboton broken;
  // Font holds a plain string that cannot become a font, so reading stops with an error message
  // naming Font.
  const platform::Status s = broken.ReadProperties(bad);
  ASSERT_FALSE(s.ok());
  EXPECT_TRUE(s.message().contains(QStringLiteral("\"Font\""))) << s.message().toStdString();
  EXPECT_EQ(broken.Caption(), QStringLiteral("Ok")) << "settings before the bad one stay loaded";
}

}  // namespace
