#include "bench/sample_picture.h"

#include <QColor>
#include <algorithm>
#include <cmath>

namespace orvanel {
namespace {

struct Rgb {
  double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// 0 below edge0, 1 above edge1, a smooth S-curve between.
double SmoothStep(double edge0, double edge1, double x) {
  const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

int ToByte(double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0))); }

Rgb Pixel(double u, double v) {
  constexpr double kPi = 3.14159265358979323846;
  // Sky: deep blue at the top to a warm haze at the horizon.
  Rgb c = Mix({40, 80, 170}, {235, 190, 150}, SmoothStep(0.0, 0.55, v));
  // The sun with a soft glow.
  const double sun = std::hypot(u - 0.7, v - 0.3);
  c = Mix(c, {255, 240, 200}, 0.85 * std::exp(-sun * sun * 60.0));
  // Two ranges of hills, each with a soft edge and shading along it.
  const double far = 0.55 + 0.06 * std::sin(u * 2.0 * kPi * 1.3 + 0.4) + 0.02 * std::sin(u * 2.0 * kPi * 4.1);
  c = Mix(c, {95, 110, 130}, SmoothStep(far - 0.004, far + 0.004, v));
  const double near = 0.72 + 0.05 * std::sin(u * 2.0 * kPi * 0.8 + 2.0) + 0.015 * std::cos(u * 2.0 * kPi * 6.3);
  const Rgb field = Mix({70, 120, 45}, {35, 70, 25}, SmoothStep(near, 1.0, v));
  c = Mix(c, field, SmoothStep(near - 0.003, near + 0.003, v));
  // Gentle light and shade over everything.
  const double shade = 1.0 + 0.08 * std::sin(u * 2.0 * kPi * 3.0 + v * 5.0) * std::cos(v * 2.0 * kPi * 2.0);
  return {c.r * shade, c.g * shade, c.b * shade};
}

}  // namespace

QImage MakeSamplePicture(int width, int height) {
  QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    const double v = (y + 0.5) / image.height();
    for (int x = 0; x < image.width(); ++x) {
      const Rgb c = Pixel((x + 0.5) / image.width(), v);
      row[x] = qRgb(ToByte(c.r), ToByte(c.g), ToByte(c.b));
    }
  }
  return image;
}

}  // namespace orvanel
