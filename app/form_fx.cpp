/*
 * Applies window effects to QWidgets and keeps one program-wide drag. Sizes go from pixels to
 * twips and back through TwipsToPixels, so RoundForm hands RoundRectRegion the widget's own pixel
 * size. BeginDrag fills g_drag, DragForm reads it together with the cursor from the replaceable
 * source, and EndDrag clears it; FadeForm drives SetFormAlpha in a loop that runs pending events
 * between steps.
 */
#include "app/form_fx.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

#include "platform/events.h"

namespace form_fx {
namespace {

DragState g_drag;

CursorPositionSource& CursorSource() {
  static CursorPositionSource source;
  return source;
}

// An empty source falls back to QCursor::pos(); it is looked up on every call, so a replacement
// takes effect at the next DragForm.
QPoint CursorPosition() { return CursorSource() ? CursorSource()() : QCursor::pos(); }

// Twips to whole pixels, to the nearest, ties to even.
int TwipsToPixels(double twips) { return static_cast<int>(std::nearbyint(twips / kTwipsPerPixel)); }

}  // namespace

QRegion RoundRectRegion(int right, int bottom, int radius) {
  if (right < 1 || bottom < 1) return {};
  const int w = std::clamp(radius, 0, right);
  const int h = std::clamp(radius, 0, bottom);
  // Example: right 100, bottom 50, radius 20 gives bands (0, 10, 100, 30) and (10, 0, 80, 50) plus
  // four 20 x 20 ellipses; the bands leave only the 10 x 10 corner squares, where just the ellipse
  // parts remain.
  if (w < 2 || h < 2) return QRegion(0, 0, right, bottom);

  // Two bands through the middle and a quarter of an ellipse in each corner.
  QRegion region(0, h / 2, right, bottom - 2 * (h / 2));
  region += QRegion(w / 2, 0, right - 2 * (w / 2), bottom);
  region += QRegion(0, 0, w, h, QRegion::Ellipse);
  region += QRegion(right - w, 0, w, h, QRegion::Ellipse);
  region += QRegion(0, bottom - h, w, h, QRegion::Ellipse);
  region += QRegion(right - w, bottom - h, w, h, QRegion::Ellipse);
  return region;
}

QRegion RoundFormRegion(float widthTwips, float heightTwips, std::int16_t radius) {
  return RoundRectRegion(TwipsToPixels(widthTwips), TwipsToPixels(heightTwips), radius);
}

void RoundForm(QWidget& frm, std::int16_t radius) {
  const float widthTwips = static_cast<float>(frm.width()) * kTwipsPerPixel;
  const float heightTwips = static_cast<float>(frm.height()) * kTwipsPerPixel;
  frm.setMask(RoundFormRegion(widthTwips, heightTwips, radius));
}

platform::Status SetFormAlpha(QWidget& frm, std::int16_t alpha) {
  if (alpha < 0 || alpha > 255) {
    return platform::Status::Error(QStringLiteral("Window alpha %1 is outside 0 to 255").arg(alpha));
  }
  frm.setWindowOpacity(alpha / 255.0);
  // Sent now: letting events run does not send it, so a fade would
  // otherwise stay invisible until some input event arrived.
  platform::FlushWindowSystem();
  return platform::Status::Ok();
}

int FormAlpha(const QWidget& frm) { return static_cast<int>(std::lround(frm.windowOpacity() * 255.0)); }

platform::Status FadeForm(QWidget& frm, std::int16_t from, std::int16_t to, std::int32_t step) {
  std::int16_t a = from;
  // Tested before the step, so a `from` above `to` returns success even with a step below 1.
  if (a > to) return platform::Status::Ok();
  if (step < 1) {
    return platform::Status::Error(QStringLiteral("Fade step %1 is not positive").arg(step));
  }
  do {
    platform::DoEvents();
    if (platform::Status status = SetFormAlpha(frm, a); !status) return status;
    // Summed in 64 bits so the range test cannot overflow itself; with alpha at most 255 here,
    // only a very large step reaches this error, e.g. 200 + 32700.
    const std::int64_t sum = std::int64_t{a} + step;
    if (sum > std::numeric_limits<std::int16_t>::max()) {
      return platform::Status::Error(QStringLiteral("Fade alpha %1 + %2 is outside the 16-bit range").arg(a).arg(step));
    }
    a = static_cast<std::int16_t>(sum);
  } while (!(a > to));
  return platform::Status::Ok();
}

void BeginDrag(bool flag, float X, float Y) { g_drag = {flag, X, Y}; }

void DragForm(QWidget& frm) {
  if (!g_drag.dragging) return;
  const QPoint cursor = CursorPosition();
  // Cursor minus the press offset is the window corner; e.g. cursor (500, 300) with offset (10.5,
  // 20.5) gives 279.5 and 489.5, rounded to 280 and 490.
  const float topTwips = static_cast<float>((cursor.y() - g_drag.offsetY) * kTwipsPerPixel);
  const float leftTwips = static_cast<float>((cursor.x() - g_drag.offsetX) * kTwipsPerPixel);
  const int top = TwipsToPixels(topTwips);
  frm.move(frm.x(), top);
  frm.move(TwipsToPixels(leftTwips), top);
}

void EndDrag() { g_drag.dragging = false; }

DragState CurrentDrag() { return g_drag; }

CursorPositionSource SetCursorPositionSource(CursorPositionSource source) {
  return std::exchange(CursorSource(), std::move(source));
}

void EndProgram() {
  // Every C output stream is written out first, because _Exit ends the process without atexit
  // handlers or static destructors.
  std::fflush(nullptr);
  std::_Exit(0);
}

void MakeFrameless(QWidget& w) { w.setWindowFlags(w.windowFlags() | Qt::Window | Qt::FramelessWindowHint); }

void CenterOnScreen(QWidget& w) {
  QScreen* screen = w.screen() != nullptr ? w.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->geometry();
  // Uses the whole screen geometry, not the part left free by task bars; the integer halving drops
  // an odd pixel.
  w.move(area.x() + (area.width() - w.width()) / 2, area.y() + (area.height() - w.height()) / 2);
}

}  // namespace form_fx
