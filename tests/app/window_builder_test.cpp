/*
 * Tests app::BuildWindow, which turns a loaded WindowLayout into widgets on a QWidget window and
 * records them in a BuiltWindow that tests query by name through Widget, Dialog, Controls and the
 * typed Find. Each test first fixes the screen ratio with ScopedTwipsPerPixel and then loads the
 * main or process layout, sometimes editing it before the build. Every build gets a fresh window
 * and BuiltWindow. CaptureLayout takes the same layout, window and BuiltWindow after the build and
 * reads the controls' state back into a layout. WriteLayout and ParseLayout then carry that layout
 * through JSON, so a whole round trip can be compared with the design.
 */
#include "app/window_builder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>

#include "app/builtin_data.h"
#include "app/layout.h"
#include "controls/elboton.h"
#include "controls/elcombo.h"
#include "controls/elframe.h"
#include "controls/elprogress.h"
#include "platform/device_context.h"
#include "platform/fonts.h"
#include "platform/label.h"
#include "platform/picture_surface.h"
#include "platform/property_convert.h"
#include "test_support.h"

namespace {

using app::BuiltWindow;
using app::ControlKind;
using app::ControlLayout;
using app::WindowLayout;
using testing_support::ScopedTwipsPerPixel;

// A failed load records a non-fatal failure with the status text but still returns the layout, so
// the test goes on and fails later at its own checks.
WindowLayout Load(const QString& path) {
  WindowLayout layout;
  const platform::Status status = app::LoadLayout(path, layout);
  EXPECT_TRUE(status.ok()) << status.message().toStdString();
  return layout;
}

// Linear search on the exact name, where the first match wins. When nothing matches it records a
// failure and returns nullptr.
ControlLayout* Find(WindowLayout& layout, const char* name) {
  for (ControlLayout& c : layout.controls) {
    if (c.name == QLatin1StringView(name)) return &c;
  }
  ADD_FAILURE() << "no control " << name;
  return nullptr;
}

// The control's rectangle in its window's pixels.
QRect WindowRect(const QWidget* widget, const QWidget& window) {
  // mapTo adds the offsets of every parent between the widget and the window, so a control nested
  // in two frames gets its position in the window's pixels.
  return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
}

TEST(WindowBuilder, MainWindowControlsStandWhereTheLayoutPutsThem) {
  // 15 twips per pixel is the 96 dpi ratio; every expected pixel value in this test assumes it.
  ScopedTwipsPerPixel scale(15);
  QWidget window;
  BuiltWindow built;
  const platform::Status status = app::BuildWindow(Load(app::kMainLayoutPath), window, built);
  ASSERT_TRUE(status.ok()) << status.message().toStdString();

  // The main window measures in pixels, so its size comes straight from the layout whatever the
  // ratio.
  EXPECT_EQ(window.size(), QSize(820, 711));
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(window.palette().color(QPalette::Window), QColor(0x64, 0x64, 0x64));
  EXPECT_TRUE(window.windowTitle().isEmpty());
  EXPECT_FALSE(window.windowIcon().isNull());

  struct Row {
    const char* name;
    const char* parent;  // the container's widget
    QRect inWindow;      // pixels
  };
  // elframe1 sits 9 by 8 pixels inside elframe2, which is 135 by 120 twips at 15 twips per pixel.
  // Picture1 shares elframe1's top-left, and Picture2 is one pixel further in. The two buffer rows
  // are expected where the layout puts them, even past the window's bottom edge.
  const Row rows[] = {
      {"Label1", "main", {13, 8, 775, 19}},
      {"Label2", "main", {796, 8, 11, 14}},
      {"elboton1", "main", {692, 675, 117, 24}},
      {"elframe2", "main", {11, 29, 798, 638}},
      {"elframe1", "elframe2", {11 + 9, 29 + 8, 780, 621}},
      {"Picture1", "elframe1", {20, 37, 1024, 1024}},  // sized to the default picture
      {"elboton2", "main", {569, 675, 117, 24}},
      {"elcombo1", "main", {80, 677, 185, 20}},
      {"Label3", "main", {13, 678, 67, 19}},
      {"Picture2", "elframe1", {21, 38, 526, 389}},
      {"Source_Buffer", "main", {12, 697, 526, 389}},
      {"Temp_Buffer", "main", {300, 699, 526, 389}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QWidget* w = built.Widget(QLatin1StringView(row.name));
    ASSERT_NE(w, nullptr);
    // The parent's object name is compared, so a frame-held control must report the name its
    // frame's holder widget carries.
    EXPECT_EQ(w->parentWidget()->objectName(), QLatin1StringView(row.parent));
    EXPECT_EQ(WindowRect(w, window), row.inWindow);
  }
  // CM has a dialog entry but no widget. The table lists twelve widgets, so Controls holds one
  // entry beyond them.
  ASSERT_NE(built.Dialog(QStringLiteral("CM")), nullptr);
  EXPECT_EQ(built.Widget(QStringLiteral("CM")), nullptr);
  EXPECT_EQ(built.Controls().size(), 13u);

  // Find succeeds only when both the name and the requested type match; the same name asked as
  // another type gives nullptr.
  EXPECT_NE(built.Find<controls::elboton>(QStringLiteral("elboton1")), nullptr);
  EXPECT_EQ(built.Find<controls::elframe>(QStringLiteral("elboton1")), nullptr) << "of another kind";
}

TEST(WindowBuilder, LabelsTakeTextsFontsAndColours) {
  ScopedTwipsPerPixel scale(15);
  QWidget window;
  BuiltWindow built;
  ASSERT_TRUE(app::BuildWindow(Load(app::kMainLayoutPath), window, built).ok());

  struct Row {
    const char* name;
    QString caption;
    platform::FontValue font;
    platform::OleColor color;
    platform::Label::Alignment alignment;
  };
  // Label2's font size differs from Label1's, and its alignment too, so each field is checked
  // against a control whose value differs from the others.
  const Row rows[] = {
      {"Label1",
       QStringLiteral("ORVANEL v1.0"),
       {QStringLiteral("Tahoma"), 8.25f, 700, false, false, false, 0},
       0xFFFFFF,
       platform::Label::Alignment::Left},
      {"Label2",
       QStringLiteral("r"),
       {QStringLiteral("Marlett"), 9.75f, 500, false, false, false, 2},
       0xE0E0E0,
       platform::Label::Alignment::Center},
      {"Label3",
       QStringLiteral("Resolution:"),
       {QStringLiteral("Tahoma"), 9.0f, 400, false, false, false, 0},
       0xFFFFFF,
       platform::Label::Alignment::Left},
  };
  // Each label must also come out visible and enabled, whatever its other properties.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto* label = built.Find<platform::Label>(QLatin1StringView(row.name));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Caption(), row.caption);
    EXPECT_EQ(label->Font(), row.font);
    EXPECT_EQ(label->ForeColor(), row.color);
    EXPECT_EQ(label->TextAlignment(), row.alignment);
    EXPECT_TRUE(label->Visible());
    EXPECT_TRUE(label->Enabled());
  }
}

TEST(WindowBuilder, PictureSurfacesMeasureInPlainPixels) {
  ScopedTwipsPerPixel scale(15);
  QWidget window;
  BuiltWindow built;
  ASSERT_TRUE(app::BuildWindow(Load(app::kMainLayoutPath), window, built).ok());
  using S = platform::PictureSurface;

  struct Row {
    const char* name;
    bool visible;
    bool enabled;
    bool autoSize;
    platform::OleColor back;
    S::ContainerUnit unit;
  };
  // Only Picture2 is shown and enabled. Picture1 is the only one that sizes itself to its picture.
  // The two buffers are main's own, so they measure their container in pixels, while the
  // frame-held pictures measure in twips.
  const Row rows[] = {
      {"Picture1", false, false, true, 0x000000, S::ContainerUnit::Twips},
      {"Picture2", true, true, false, platform::kSysWindow, S::ContainerUnit::Twips},
      {"Source_Buffer", false, false, false, platform::kSysWindow, S::ContainerUnit::Pixels},
      {"Temp_Buffer", false, false, false, platform::kSysWindow, S::ContainerUnit::Pixels},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto* s = built.Find<S>(QLatin1StringView(row.name));
    ASSERT_NE(s, nullptr);
    // Every surface draws in pixels, whatever its container unit.
    EXPECT_EQ(s->ScaleMode(), S::kScalePixels);
    EXPECT_EQ(s->BorderStyle(), S::kBorderNone) << "a surface's own default is a border";
    EXPECT_EQ(s->Appearance(), S::kAppearanceFlat) << "a surface's own default is 3D";
    EXPECT_EQ(s->AutoSize(), row.autoSize);
    EXPECT_EQ(!s->isHidden(), row.visible);
    EXPECT_EQ(s->isEnabled(), row.enabled);
    EXPECT_EQ(s->BackColor(), row.back);
    EXPECT_EQ(s->ForeColor(), platform::kSysWindowText);
    EXPECT_EQ(s->Container(), row.unit);
    // Width is in the container's unit. For example, Picture2 is 526 pixels wide inside, so in its
    // twips container Width is 526 × 15 = 7890.
    EXPECT_EQ(s->Width(), s->ScaleWidth() * (row.unit == S::ContainerUnit::Twips ? 15.0f : 1.0f))
        << "no border: the outer size is the inner size";
  }
  const QImage picture = built.Find<S>(QStringLiteral("Picture1"))->Picture();
  // Both images go to RGB32 first, so a difference in stored format alone does not fail the
  // comparison.
  EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32), app::DefaultPicture().convertToFormat(QImage::Format_RGB32));
}

TEST(WindowBuilder, SkinnedControlsReadTheirStoredSettingsWithTheWindowFont) {
  ScopedTwipsPerPixel scale(15);
  QWidget window;
  BuiltWindow built;
  ASSERT_TRUE(app::BuildWindow(Load(app::kMainLayoutPath), window, built).ok());

  EXPECT_EQ(built.HostFont(), platform::DefaultHostFont()) << "the layout leaves the window's font";
  // elboton2 keeps its own stored Tahoma font and its caption settings. Its ambient font is still
  // the window's default.
  auto* button = built.Find<controls::elboton>(QStringLiteral("elboton2"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->AmbientFont(), platform::DefaultHostFont());
  EXPECT_EQ(button->Caption(), QStringLiteral("Make Background"));
  EXPECT_TRUE(button->CenterCaption());
  EXPECT_EQ(button->BackColor(), 0x646464u);
  EXPECT_EQ(button->Font().name, QStringLiteral("Tahoma"));

  auto* outer = built.Find<controls::elframe>(QStringLiteral("elframe2"));
  auto* inner = built.Find<controls::elframe>(QStringLiteral("elframe1"));
  ASSERT_TRUE(outer != nullptr && inner != nullptr);
  // Only one stored colour per frame is sampled: the outer frame's dark edge and the inner frame's
  // background.
  EXPECT_EQ(outer->Color3DDark(), 0xB2B2B2u);
  EXPECT_EQ(inner->BackColor(), 0x000000u);
  // A frame-held frame is parented to the outer frame's ContainerWidget, not to the outer frame
  // itself.
  EXPECT_EQ(inner->parentWidget(), outer->ContainerWidget());

  auto* list = built.Find<controls::elcombo>(QStringLiteral("elcombo1"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->ForeColor(), 0xFFFFFFu);
  EXPECT_EQ(list->Color3DLight(), 0x809188u);
}

TEST(WindowBuilder, WindowFontReachesLabelsWithoutFontAndSkinnedControls) {
  ScopedTwipsPerPixel scale(15);
  WindowLayout layout = Load(app::kMainLayoutPath);
  // A 12-point font, unlike every font in the layout, so where the window font lands is easy to
  // tell.
  const platform::FontValue windowFont{QStringLiteral("Tahoma"), 12.0f, 400, true, false, false, 0};
  layout.font = windowFont;
  // With its font removed, Label3 must fall back to the window font, while Label1 keeps its stored
  // 8.25-point font.
  Find(layout, "Label3")->font.reset();
  // elboton1 keeps its own stored font; elframe2 stores none.
  QWidget window;
  BuiltWindow built;
  ASSERT_TRUE(app::BuildWindow(layout, window, built).ok());

  EXPECT_EQ(built.HostFont(), windowFont);
  EXPECT_EQ(built.Find<platform::Label>(QStringLiteral("Label3"))->Font(), windowFont);
  EXPECT_EQ(built.Find<platform::Label>(QStringLiteral("Label1"))->Font().size, 8.25f);
  // elframe2 stores no font, so only its ambient font is checked.
  EXPECT_EQ(built.Find<controls::elframe>(QStringLiteral("elframe2"))->AmbientFont(), windowFont);
  auto* button = built.Find<controls::elboton>(QStringLiteral("elboton1"));
  EXPECT_EQ(button->AmbientFont(), windowFont);
  EXPECT_EQ(button->Font().size, 9.75f) << "its stored font wins over the ambient one";
}

TEST(WindowBuilder, TabOrderFollowsTheTabIndexes) {
  ScopedTwipsPerPixel scale(15);
  WindowLayout layout = Load(app::kMainLayoutPath);
  // Reverse the two buttons' places in the tab order.
  std::swap(Find(layout, "elboton1")->tabIndex, Find(layout, "elboton2")->tabIndex);
  QWidget window;
  BuiltWindow built;
  ASSERT_TRUE(app::BuildWindow(layout, window, built).ok());

  // The controls in the order Tab reaches them (a part that takes the focus
  // stands for the control that holds it).
  QStringList order;
  // Starts at the window and follows nextInFocusChain until the chain wraps back to the window,
  // visiting each focusable widget once.
  QWidget* w = &window;
  do {
    w = w->nextInFocusChain();
    // Widgets that cannot take focus by Tab are skipped.
    if ((w->focusPolicy() & Qt::TabFocus) == 0) continue;
    QWidget* control = w;
    while (control != nullptr && built.Widget(control->objectName()) != control) control = control->parentWidget();
    // A control with several focusable parts is listed once, because repeats in a row are dropped.
    if (control != nullptr && (order.isEmpty() || order.last() != control->objectName()))
      order << control->objectName();
  } while (w != &window);
  // Only the two buttons and the combo take Tab focus; labels, frames and pictures never appear in
  // the list.
  EXPECT_EQ(order, (QStringList{QStringLiteral("elboton2"), QStringLiteral("elboton1"), QStringLiteral("elcombo1")}));
}

// The layout's enabled value and the stored "Enabled" both reach the control
// through its own Enabled: what it reports is what it does.
TEST(WindowBuilder, ADisabledSkinnedControlTakesNoInputAndSaysSo) {
  ScopedTwipsPerPixel scale(15);
  struct Row {
    const char* name;
    bool layoutEnabled;
    std::optional<bool> storedEnabled;  // absent: not stored
    bool enabled;
  };
  // A control ends up enabled only when the layout and the stored setting both allow it; a missing
  // stored value counts as allowing it.
  const Row rows[] = {
      {"enabled by both", true, std::nullopt, true},
      {"stored Enabled false", true, false, false},
      {"layout enabled false", false, std::nullopt, false},
      {"both false", false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WindowLayout layout = Load(app::kMainLayoutPath);
    // The same two values are applied to the combo, a button and a frame, so all three skinned
    // kinds are checked.
    for (const char* name : {"elcombo1", "elboton1", "elframe2"}) {
      ControlLayout* c = Find(layout, name);
      c->enabled = row.layoutEnabled;
      // Stored settings use lower-case keys.
      if (row.storedEnabled) c->settings.Set(QStringLiteral("enabled"), *row.storedEnabled);
    }
    QWidget window;
    BuiltWindow built;
    ASSERT_TRUE(app::BuildWindow(layout, window, built).ok());

    auto* list = built.Find<controls::elcombo>(QStringLiteral("elcombo1"));
    auto* button = built.Find<controls::elboton>(QStringLiteral("elboton1"));
    auto* frame = built.Find<controls::elframe>(QStringLiteral("elframe2"));
    ASSERT_TRUE(list != nullptr && button != nullptr && frame != nullptr);
    EXPECT_EQ(list->Enabled(), row.enabled);
    EXPECT_EQ(button->Enabled(), row.enabled);
    EXPECT_EQ(frame->Enabled(), row.enabled);

    // Two items with the first selected, so a Down key has somewhere to move: index 0 to 1, with
    // one Click.
    list->AddItem(QStringLiteral("1024 x 1024"));
    list->AddItem(QStringLiteral("2048 x 2048"));
    list->SetListIndex(0);
    int clicks = 0;
    QObject::connect(list, &controls::elcombo::Click, [&] { ++clicks; });
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // The key goes to the inner list, which is the widget that takes keyboard input, not to the
    // elcombo wrapper.
    QApplication::sendEvent(&list->Combo1(), &down);
    EXPECT_EQ(clicks, row.enabled ? 1 : 0) << "the inner list takes the keyboard only while enabled";
    EXPECT_EQ(list->GetListIndex(), row.enabled ? 1 : 0);

    int buttonClicks = 0;
    QObject::connect(button, &controls::elboton::Click, [&] { ++buttonClicks; });
    QWidget* caption = nullptr;
    // The caption is found among the button's child labels by identity with button->label().
    for (platform::Label* label : button->findChildren<platform::Label*>()) {
      if (label == &button->label()) caption = label;
    }
    ASSERT_NE(caption, nullptr);
    // A press and release inside the caption stand for a click on the button.
    testing_support::Press(caption, QPointF(2, 2));
    testing_support::Release(caption, QPointF(2, 2));
    EXPECT_EQ(buttonClicks, row.enabled ? 1 : 0) << "the caption takes the mouse only while enabled";

    WindowLayout captured;
    // After capture, the stored "enabled" matches the control's own state; when the key is absent
    // the read defaults to true.
    ASSERT_TRUE(app::CaptureLayout(layout, window, built, captured).ok());
    const ControlLayout& saved = *captured.Find(QStringLiteral("elcombo1"));
    EXPECT_EQ(saved.settings.ReadProperty(QStringLiteral("enabled"), true).toBool(), row.enabled);
  }
}

// The backdrop blend of a skinned control can take its source from the
// window it stands on, at its own place there, or from a picture surface.
TEST(WindowBuilder, TheWindowAndItsPictureSurfacesCanBeABackdropSource) {
  ScopedTwipsPerPixel scale(15);
  QWidget window;
  BuiltWindow built;
  ASSERT_TRUE(app::BuildWindow(Load(app::kMainLayoutPath), window, built).ok());
  auto* inner = built.Find<controls::elframe>(QStringLiteral("elframe1"));
  auto* list = built.Find<controls::elcombo>(QStringLiteral("elcombo1"));
  auto* preview = built.Find<platform::PictureSurface>(QStringLiteral("Picture2"));
  ASSERT_TRUE(inner != nullptr && list != nullptr && preview != nullptr);

  // elframe1 (black) stands at (20, 37) of main (grey 0x646464, drawn
  // under the frames that cover it).
  const QPoint place = WindowRect(inner, window).topLeft();
  const platform::Hdc form = platform::WindowDeviceContext(window);
  struct Row {
    const char* name;
    std::int16_t alpha;
    QRgb inside;
  };
  // At alpha 128 the grey is blended over the frame's black: 100 × 128 / 255 ≈ 50, which is 0x32.
  const Row rows[] = {{"opaque", 255, qRgb(0x64, 0x64, 0x64)}, {"half", 128, qRgb(0x32, 0x32, 0x32)}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The same frame is blended twice; the second row must show the half blend, not a blend over
    // the first result.
    ASSERT_TRUE(inner->obtener_imagen_fondo(form, place.x(), place.y(), row.alpha).ok());
    EXPECT_EQ(testing_support::PixelAt(inner->Image(), 1, 1), row.inside);
    EXPECT_EQ(testing_support::PixelAt(inner->Image(), 700, 600), row.inside);
    EXPECT_EQ(testing_support::PixelAt(inner->Image(), 0, 0), qRgb(0, 0, 0)) << "the border row is not blended";
  }

  // The drawing is sized to the preview's image and is all one colour except one marked pixel, so
  // an offset error would show.
  QImage drawing(preview->Image().size(), QImage::Format_RGB32);
  drawing.fill(qRgb(10, 20, 30));
  drawing.setPixel(10, 20, qRgb(200, 100, 50));
  preview->PaintPicture(drawing, 0, 0);
  // A source offset of (10, 20) puts the marked pixel at the list's (0, 0), and the plain fill at
  // (1, 1).
  ASSERT_TRUE(list->obtener_imagen_fondo(preview->hDC(), 10, 20, 255).ok());
  EXPECT_EQ(testing_support::PixelAt(list->Image(), 0, 0), qRgb(200, 100, 50)) << "source (10, 20) on (0, 0)";
  EXPECT_EQ(testing_support::PixelAt(list->Image(), 1, 1), qRgb(10, 20, 30));
}

// The progress window measures in twips: its controls are placed with the
// screen's ratio, the frame-held ones in main likewise; main's own in pixels.
TEST(WindowBuilder, TwipsWindowPlacesItsControlsWithTheScreenRatio) {
  struct Row {
    const char* name;
    float twipsPerPixel;
    QRect bar;
    QRect label;
  };
  // The bar's left is 120 twips, which is 8 pixels at 15 and 10 at 12. The label's left is 450
  // twips, which is 30 pixels at 15 and 37.5, rounded to 38, at 12.
  const Row rows[] = {
      {"96 dpi", 15.0f, {8, 26, 296, 24}, {30, 7, 253, 19}},
      {"120 dpi", 12.0f, {10, 33, 370, 30}, {38, 9, 316, 24}},  // 390 / 12 = 32.5 rounds up
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScopedTwipsPerPixel scale(row.twipsPerPixel);
    QWidget window;
    BuiltWindow built;
    ASSERT_TRUE(app::BuildWindow(Load(app::kProcessLayoutPath), window, built).ok());
    // The window's size does not change with the ratio; only the places and widths of its controls
    // do.
    EXPECT_EQ(window.size(), QSize(312, 71));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Form1"));
    auto* bar = built.Find<controls::elprogress>(QStringLiteral("elprogress1"));
    ASSERT_NE(bar, nullptr);
    // The bar keeps its layout value in twips; only its widget's pixels depend on the ratio.
    EXPECT_EQ(bar->Left(), 120.0f) << "handed its layout twips";
    EXPECT_EQ(bar->Color3DDark(), 0x222E28u);
    EXPECT_EQ(WindowRect(bar, window).topLeft(), row.bar.topLeft());
    // Only the bar's top-left and width are compared, not its height.
    EXPECT_EQ(WindowRect(bar, window).width(), row.bar.width());
    auto* label = built.Find<platform::Label>(QStringLiteral("Label1"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Caption(), QStringLiteral("BUILDING BACKGROUND..."));
    EXPECT_EQ(WindowRect(label, window), row.label);
  }
}

TEST(WindowBuilder, ControlsOnAPixelWindowKeepTheirPixelsAtAnyScreenRatio) {
  // 12 twips per pixel is the 120 dpi ratio; the checks show which places change with it.
  ScopedTwipsPerPixel scale(12.0f);
  QWidget window;
  BuiltWindow built;
  ASSERT_TRUE(app::BuildWindow(Load(app::kMainLayoutPath), window, built).ok());
  // The button keeps its place and width; its height is always 360 twips.
  const QRect button = WindowRect(built.Widget(QStringLiteral("elboton2")), window);
  // elboton2 stands on main, which measures in pixels, so it keeps the same position and width as
  // at 15 twips per pixel.
  EXPECT_EQ(button.topLeft(), QPoint(569, 675));
  EXPECT_EQ(button.width(), 117);
  EXPECT_EQ(WindowRect(built.Widget(QStringLiteral("Label2")), window), QRect(796, 8, 11, 14));
  // Inside a frame, places are twips at the screen's ratio: 135 / 12 = 11.25.
  EXPECT_EQ(built.Widget(QStringLiteral("elframe1"))->pos(), QPoint(11, 10));
}

TEST(WindowBuilder, FailuresNameTheWindowTheControlAndTheCause) {
  ScopedTwipsPerPixel scale(15);
  struct Row {
    const char* name;
    QString path;
    // Each row's edit is a lambda without captures, so it converts to a plain function pointer.
    void (*spoil)(WindowLayout&);
    QStringList mentions;
  };
  // Messages name properties as BackColor and Max, although the keys are stored in lower case.
  // Window names are "main" and "process".
  const Row rows[] = {
      {"a colour that is a word",
       app::kMainLayoutPath,
       [](WindowLayout& l) { Find(l, "elframe1")->settings.Set(QStringLiteral("backcolor"), QStringLiteral("dark")); },
       {QStringLiteral("main"), QStringLiteral("elframe1"), QStringLiteral("BackColor")}},
      {"a font where a number is wanted",
       app::kProcessLayoutPath,
       [](WindowLayout& l) {
         Find(l, "elprogress1")->settings.Set(QStringLiteral("max"), QVariant::fromValue(platform::FontValue{}));
       },
       {QStringLiteral("process"), QStringLiteral("elprogress1"), QStringLiteral("Max")}},
      {"a container that is not a frame",
       app::kMainLayoutPath,
       [](WindowLayout& l) { Find(l, "Picture2")->container = QStringLiteral("elboton1"); },
       {QStringLiteral("Picture2"), QStringLiteral("elboton1")}},
      {"a picture resource that is missing",
       app::kMainLayoutPath,
       [](WindowLayout& l) { Find(l, "Picture1")->picture = QStringLiteral(":/orvanel/none.bmp"); },
       {QStringLiteral("Picture1"), QStringLiteral(":/orvanel/none.bmp")}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WindowLayout layout = Load(row.path);
    // The edit is made after loading, so the file itself is valid and only the build fails.
    row.spoil(layout);
    QWidget window;
    BuiltWindow built;
    const platform::Status status = app::BuildWindow(layout, window, built);
    ASSERT_FALSE(status.ok());
    for (const QString& word : row.mentions) {
      // Every listed word must appear in the message; each missing one is reported on its own.
      EXPECT_TRUE(status.message().contains(word)) << status.message().toStdString() << " lacks " << word.toStdString();
    }
  }
}

// Equal when both convert to the same value of the type the layout stored.
::testing::AssertionResult SameStoredValue(const QString& name, const QVariant& stored, const QVariant& written) {
  // The stored value's type picks the comparison. Numeric, colour and boolean values are compared
  // after conversion, so a written value may come back with another type. Strings and fonts must
  // keep their exact type. Any other stored type counts as different.
  const QMetaType type = stored.metaType();
  bool same = false;
  if (type == QMetaType::fromType<uint>()) {
    platform::OleColor a = 0, b = 0;
    same = platform::ToColor(stored, &a).ok() && platform::ToColor(written, &b).ok() && a == b;
  } else if (type == QMetaType::fromType<bool>()) {
    bool a = false, b = true;
    same = platform::ToBool(stored, &a).ok() && platform::ToBool(written, &b).ok() && a == b;
  } else if (type == QMetaType::fromType<double>()) {
    float a = 0, b = 1;
    same = platform::ToFloat(stored, &a).ok() && platform::ToFloat(written, &b).ok() && a == b;
  } else if (type == QMetaType::fromType<int>()) {
    std::int32_t a = 0, b = 1;
    same = platform::ToInt32(stored, &a).ok() && platform::ToInt32(written, &b).ok() && a == b;
  } else if (type == QMetaType::fromType<QString>()) {
    same = written.metaType() == type && stored.toString() == written.toString();
  } else if (type == QMetaType::fromType<platform::FontValue>()) {
    same = written.metaType() == type && stored.value<platform::FontValue>() == written.value<platform::FontValue>();
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << name.toStdString() << ": stored " << stored.toString().toStdString()
                                       << ", written back " << written.toString().toStdString();
}

// Both layouts go through build, capture, write to JSON and parse. Anything lost or added on the
// way fails.
TEST(WindowBuilder, LayoutToControlsToLayoutKeepsEveryStoredValue) {
  ScopedTwipsPerPixel scale(15);
  for (const QString& path : {app::kMainLayoutPath, app::kProcessLayoutPath}) {
    SCOPED_TRACE(path.toStdString());
    const WindowLayout design = Load(path);
    QWidget window;
    BuiltWindow built;
    ASSERT_TRUE(app::BuildWindow(design, window, built).ok());

    WindowLayout captured;
    const platform::Status status = app::CaptureLayout(design, window, built, captured);
    ASSERT_TRUE(status.ok()) << status.message().toStdString();
    QByteArray json;
    ASSERT_TRUE(app::WriteLayout(captured, json).ok());
    WindowLayout again;
    ASSERT_TRUE(app::ParseLayout(json, again).ok());

    // Controls are compared by index, so the round trip must keep their order.
    ASSERT_EQ(again.controls.size(), design.controls.size());
    for (std::size_t i = 0; i < design.controls.size(); ++i) {
      const ControlLayout& before = design.controls[i];
      const ControlLayout& after = again.controls[i];
      SCOPED_TRACE(before.name.toStdString());
      // Settings are cleared on copies so that == compares every other field. The settings are
      // then compared one by one, allowing for changed value types.
      ControlLayout plainBefore = before;
      ControlLayout plainAfter = after;
      plainBefore.settings = {};
      plainAfter.settings = {};
      EXPECT_TRUE(plainAfter == plainBefore) << "place, size, texts, fonts, colours and settings of the kind";

      QStringList afterNames = after.settings.Names();
      for (const QString& name : before.settings.Names()) {
        EXPECT_TRUE(after.settings.Contains(name)) << name.toStdString() << " was lost";
        if (!after.settings.Contains(name)) continue;
        EXPECT_TRUE(
            SameStoredValue(name, before.settings.ReadProperty(name, {}), after.settings.ReadProperty(name, {})));
        // Matched names are removed, so whatever is left was added by the capture.
        afterNames.removeAll(name);
      }
      EXPECT_TRUE(afterNames.isEmpty()) << "stored beyond the layout: "
                                        << afterNames.join(QLatin1Char(',')).toStdString();
    }
    // With the controls cleared, == compares only the window's own fields.
    WindowLayout windowBefore = design;
    WindowLayout windowAfter = again;
    windowBefore.controls.clear();
    windowAfter.controls.clear();
    EXPECT_TRUE(windowAfter == windowBefore);
  }
}

TEST(WindowBuilder, WrittenBackSettingsFollowTheControls) {
  ScopedTwipsPerPixel scale(15);
  const WindowLayout design = Load(app::kMainLayoutPath);
  QWidget window;
  BuiltWindow built;
  ASSERT_TRUE(app::BuildWindow(design, window, built).ok());
  auto* button = built.Find<controls::elboton>(QStringLiteral("elboton1"));
  // Three changes are made through the control's own setters, and the capture must follow each
  // one.
  button->SetCaption(QStringLiteral("Open"));
  button->SetCenterCaption(false);
  // 1500 twips is 100 pixels at 15 twips per pixel; the height is kept at 360 twips.
  button->Move(button->Left(), button->Top(), 1500.0f, 360.0f);  // 100 pixels

  WindowLayout captured;
  ASSERT_TRUE(app::CaptureLayout(design, window, built, captured).ok());
  const ControlLayout& c = *captured.Find(QStringLiteral("elboton1"));
  EXPECT_EQ(c.settings.ReadProperty(QStringLiteral("caption"), {}).toString(), QStringLiteral("Open"));
  EXPECT_FALSE(c.settings.Contains(QStringLiteral("centercaption"))) << "back at its default: not stored";
  EXPECT_EQ(c.width, 1500);
  // 1500 twips is 1500 / 1440 inch, which is × 2540 ≈ 2645.8, rounded to 2646 HIMETRIC. The
  // unchanged 360 twips give 635.
  EXPECT_EQ(c.settings.ReadProperty(QStringLiteral("_extentx"), {}).toInt(), 2646) << "1500 twips in HIMETRIC";
  EXPECT_EQ(c.settings.ReadProperty(QStringLiteral("_extenty"), {}).toInt(), 635) << "the height is unchanged";
  // Every key written back is lower case, like those in the stored layout.
  for (const QString& name : c.settings.Names()) EXPECT_EQ(name, name.toLower());
}

}  // namespace
