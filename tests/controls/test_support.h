#pragma once
// Helpers shared by the control tests: a fixed screen scale, mouse input
// sent straight to a widget, pixel reading, and the stored settings of the
// application's window layouts.

#include <QImage>
#include <QString>
#include <QStringList>
#include <QPoint>
#include <QRgb>
#include <QWidget>
#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/font_value.h"
#include "platform/ole_color.h"
#include "platform/property_bag.h"

// Readable test failures for Qt strings.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os) {
  *os << '{' << list.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace testing_support {

// Fixes the screen's twips per pixel for the life of the object (15 by
// default), then returns to asking the screen.
class ScopedTwipsPerPixel {
 public:
  explicit ScopedTwipsPerPixel(float twips = 15.0f);
  ~ScopedTwipsPerPixel();
  ScopedTwipsPerPixel(const ScopedTwipsPerPixel&) = delete;
  ScopedTwipsPerPixel& operator=(const ScopedTwipsPerPixel&) = delete;
};

// Mouse input delivered to `widget` at `pos` (its own pixels).
void Press(QWidget* widget, QPointF pos, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void Release(QWidget* widget, QPointF pos, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void MoveTo(QWidget* widget, QPointF pos, Qt::MouseButtons held = Qt::NoButton,
            Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void DoubleClick(QWidget* widget, QPointF pos);

// The widget as drawn on screen, its children included, in 32-bit RGB.
QImage Grab(QWidget* widget);

// The RGB value shown for a colour value (opaque, as qRgb gives it).
QRgb Rgb(platform::OleColor color);
// The RGB value of one pixel, read as opaque.
QRgb PixelAt(const QImage& image, int x, int y);

// Counts the pixels of `rect` in `image` that show `rgb` exactly.
int CountPixels(const QImage& image, const QRect& rect, QRgb rgb);
// Counts the pixels of `rect` whose every channel lies within `tolerance` of
// `rgb`'s (for anti-aliased text).
int CountPixelsNear(const QImage& image, const QRect& rect, QRgb rgb, int tolerance);

// A recorded mouse event.
struct MouseArgs {
  std::int16_t button;
  std::int16_t shift;
  float x;
  float y;
  friend bool operator==(const MouseArgs&, const MouseArgs&) = default;
};

platform::FontValue Tahoma975();

// Stored settings of the main window's and the progress window's skinned
// instances, names in lower case as the layouts hold them.
platform::PropertyBag Elboton1Settings();
platform::PropertyBag Elframe2Settings();
platform::PropertyBag Elframe1Settings();
platform::PropertyBag Elcombo1Settings();
platform::PropertyBag Elprogress1Settings();

// True when `a` and `b` hold the same names (without regard to case) with
// equal values (numbers compared by value).
bool SameSettings(const platform::PropertyBag& a, const platform::PropertyBag& b);

}  // namespace testing_support
