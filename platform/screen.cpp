/*
 * Computes twips per pixel for each axis as 1440 divided by the primary screen's logical DPI. A
 * positive value set through OverrideTwipsPerPixel takes precedence, and 15 is used when there is
 * no application or screen.
 */
#include "platform/screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {
namespace {

// Zero or below means no override. Any positive value is returned as is.
float g_override_x = 0.0f;
float g_override_y = 0.0f;

// A DPI of 96 gives 1440 / 96 = 15. A zero or negative DPI also falls back to 15.
float FromDpi(qreal dpi) { return dpi > 0.0 ? static_cast<float>(1440.0 / dpi) : 15.0f; }

QScreen* PrimaryScreen() {
  // Without a QGuiApplication there is no screen to ask, so both axes fall back to 15.
  return QGuiApplication::instance() != nullptr ? QGuiApplication::primaryScreen() : nullptr;
}

}  // namespace

float TwipsPerPixelX() {
  if (g_override_x > 0.0f) return g_override_x;
  QScreen* screen = PrimaryScreen();
  return screen != nullptr ? FromDpi(screen->logicalDotsPerInchX()) : 15.0f;
}

float TwipsPerPixelY() {
  if (g_override_y > 0.0f) return g_override_y;
  QScreen* screen = PrimaryScreen();
  return screen != nullptr ? FromDpi(screen->logicalDotsPerInchY()) : 15.0f;
}

void OverrideTwipsPerPixel(float x, float y) {
  g_override_x = x;
  g_override_y = y;
}

}  // namespace platform
