/*
 * Implements the shared control-test helpers. These are a twips-per-pixel override held by an RAII
 * object, synthetic mouse events sent synchronously to a widget, and pixel capture and counting
 * that read every pixel as opaque. They also include PropertyBags holding each layout's stored
 * control settings. A gtest global environment loads the bundled fonts before the first test, so
 * text drawn in the screenshot tests uses them. SameSettings compares two bags name by name,
 * comparing FontValue values as fonts and everything else through QVariant equality.
 */
#include "test_support.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/fonts.h"
#include "platform/screen.h"

namespace testing_support {
namespace {

// Loads the bundled fonts once, before any test runs.
class FontEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { platform::LoadBundledFonts(); }
};

// The variable exists so that the registration runs during static initialisation; gtest takes
// ownership of the object and calls its SetUp before the first test.
[[maybe_unused]] ::testing::Environment* const kFontEnvironment =
    ::testing::AddGlobalTestEnvironment(new FontEnvironment);

void Send(QWidget* widget, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers modifiers) {
  // The global position is derived from the local one, so handlers reading either see matching
  // coordinates. A stack event works because sendEvent delivers it before returning.
  QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, modifiers);
  QApplication::sendEvent(widget, &event);
}

bool SameValue(const QVariant& a, const QVariant& b) {
  if (a.metaType() == QMetaType::fromType<platform::FontValue>() ||
      b.metaType() == QMetaType::fromType<platform::FontValue>()) {
    // Both sides must hold FontValue. A FontValue against any other type is unequal even if the
    // other would convert.
    return a.metaType() == b.metaType() && a.value<platform::FontValue>() == b.value<platform::FontValue>();
  }
  return a == b;
}

}  // namespace

// The destructor passes zeros for both axes, which clears the override.
ScopedTwipsPerPixel::ScopedTwipsPerPixel(float twips) { platform::OverrideTwipsPerPixel(twips, twips); }
ScopedTwipsPerPixel::~ScopedTwipsPerPixel() { platform::OverrideTwipsPerPixel(0.0f, 0.0f); }

void Press(QWidget* widget, QPointF pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  // On press, the pressed button is also in the held set; on release, the held set is empty, since
  // only one button is tracked.
  Send(widget, QEvent::MouseButtonPress, pos, button, button, modifiers);
}

void Release(QWidget* widget, QPointF pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  Send(widget, QEvent::MouseButtonRelease, pos, button, Qt::NoButton, modifiers);
}

void MoveTo(QWidget* widget, QPointF pos, Qt::MouseButtons held, Qt::KeyboardModifiers modifiers) {
  Send(widget, QEvent::MouseMove, pos, Qt::NoButton, held, modifiers);
}

void DoubleClick(QWidget* widget, QPointF pos) {
  Press(widget, pos);
  Release(widget, pos);
  // Follows the order of a real double click: press, release, the double-click event with the
  // button held, then a second release, so release handlers run twice.
  Send(widget, QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  Release(widget, pos);
}

QImage Grab(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The top byte is forced to FF so the result matches opaque pixels as read by PixelAt.
QRgb Rgb(platform::OleColor color) { return platform::ToQColor(color).rgb() | 0xFF000000u; }

QRgb PixelAt(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000u; }

int CountPixels(const QImage& image, const QRect& rect, QRgb rgb) {
  int count = 0;
  // Clipping to the image stops a rectangle that overhangs the edge from reading out of range. The
  // compared colour is also forced opaque, so callers may pass either form.
  const QRect r = rect.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) {
      if (PixelAt(image, x, y) == (rgb | 0xFF000000u)) ++count;
    }
  }
  return count;
}

int CountPixelsNear(const QImage& image, const QRect& rect, QRgb rgb, int tolerance) {
  int count = 0;
  const QRect r = rect.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) {
      // Alpha is ignored. A pixel counts only when red, green and blue are each within tolerance:
      // 0xE8E8E8 is within 0x20 of white, but 0x9E9E9E is not within 0x60.
      const QRgb p = image.pixel(x, y);
      if (std::abs(qRed(p) - qRed(rgb)) <= tolerance && std::abs(qGreen(p) - qGreen(rgb)) <= tolerance &&
          std::abs(qBlue(p) - qBlue(rgb)) <= tolerance) {
        ++count;
      }
    }
  }
  return count;
}

platform::FontValue Tahoma975() {
  platform::FontValue font;
  font.name = QStringLiteral("Tahoma");
  // 9.75 matches the fontsize stored alongside this font in the settings bags below.
  font.size = 9.75f;
  font.weight = 400;
  return font;
}

platform::PropertyBag Elboton1Settings() {
  platform::PropertyBag bag;
  // The button and list bags carry the font twice, as a FontValue under font and as separate
  // fontname and fontsize entries.
  bag.Set(QStringLiteral("_extentx"), 3096);
  bag.Set(QStringLiteral("_extenty"), 635);
  bag.Set(QStringLiteral("centercaption"), true);
  bag.Set(QStringLiteral("backcolor"), 0x646464);
  bag.Set(QStringLiteral("caption"), QStringLiteral("Load Picture"));
  bag.Set(QStringLiteral("font"), QVariant::fromValue(Tahoma975()));
  bag.Set(QStringLiteral("fontname"), QStringLiteral("Tahoma"));
  bag.Set(QStringLiteral("fontsize"), 9.75);
  return bag;
}

platform::PropertyBag Elframe2Settings() {
  platform::PropertyBag bag;
  bag.Set(QStringLiteral("_extentx"), 21114);
  bag.Set(QStringLiteral("_extenty"), 16880);
  // Only extents and colours are set; other properties are absent from the bag.
  bag.Set(QStringLiteral("backcolor"), 0x646464);
  bag.Set(QStringLiteral("color3dlight"), 0x222E28);
  bag.Set(QStringLiteral("color3ddark"), 0xB2B2B2);
  return bag;
}

platform::PropertyBag Elframe1Settings() {
  platform::PropertyBag bag;
  bag.Set(QStringLiteral("_extentx"), 20638);
  bag.Set(QStringLiteral("_extenty"), 16431);
  bag.Set(QStringLiteral("backcolor"), 0x000000);
  bag.Set(QStringLiteral("color3dlight"), 0xB2B2B2);
  bag.Set(QStringLiteral("color3ddark"), 0x222E28);
  return bag;
}

platform::PropertyBag Elcombo1Settings() {
  platform::PropertyBag bag;
  bag.Set(QStringLiteral("_extentx"), 4895);
  bag.Set(QStringLiteral("_extenty"), 529);
  bag.Set(QStringLiteral("forecolor"), 0xFFFFFF);
  bag.Set(QStringLiteral("backcolor"), 0x000000);
  bag.Set(QStringLiteral("color3dlight"), 0x809188);
  bag.Set(QStringLiteral("color3ddark"), 0x222E28);
  bag.Set(QStringLiteral("font"), QVariant::fromValue(Tahoma975()));
  bag.Set(QStringLiteral("fontname"), QStringLiteral("Tahoma"));
  bag.Set(QStringLiteral("fontsize"), 9.75);
  return bag;
}

platform::PropertyBag Elprogress1Settings() {
  platform::PropertyBag bag;
  bag.Set(QStringLiteral("_extentx"), 7832);
  bag.Set(QStringLiteral("_extenty"), 635);
  bag.Set(QStringLiteral("color3ddark"), 0x222E28);
  return bag;
}

bool SameSettings(const platform::PropertyBag& a, const platform::PropertyBag& b) {
  // Equal counts, plus every name of a being found in b, mean the two name sets match.
  // ReadProperty's empty default is never used, since Contains is checked first.
  if (a.Names().size() != b.Names().size()) return false;
  for (const QString& name : a.Names()) {
    if (!b.Contains(name)) return false;
    if (!SameValue(a.ReadProperty(name, {}), b.ReadProperty(name, {}))) return false;
  }
  return true;
}

}  // namespace testing_support
