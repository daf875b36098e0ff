#pragma once
// Helpers shared by the texture writer's tests: plain picture surfaces, a
// progress bar that records what is done to it, and a log of the pending-
// message yields.

#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/picture_surface.h"
#include "texture/progress.h"

namespace texture_test {

// Sizes `s` in pixels with the settings a build requires: pixels, no
// border, flat, no AutoSize.
inline void MakePlain(platform::PictureSurface& s, int width, int height) {
  s.SetScaleMode(platform::PictureSurface::kScalePixels);
  s.SetBorderStyle(platform::PictureSurface::kBorderNone);
  s.SetAppearance(platform::PictureSurface::kAppearanceFlat);
  s.SetAutoSize(false);
  s.SetWidth(static_cast<float>(width));
  s.SetHeight(static_cast<float>(height));
  s.Cls();
}

// A plain surface showing `picture` stretched to width x height, as the
// application prepares its source.
inline void MakeSource(platform::PictureSurface& s, const QImage& picture, int width, int height) {
  MakePlain(s, width, height);
  s.PaintPicture(picture, 0, 0, static_cast<float>(width), static_cast<float>(height));
}

inline QImage Solid(int width, int height, QRgb colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// A picture of four quadrants in different colours.
inline QImage Quadrants(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool right = x >= width / 2;
      const bool bottom = y >= height / 2;
      image.setPixel(x, y, qRgb(right ? 230 : 20, bottom ? 200 : 40, right != bottom ? 180 : 60));
    }
  }
  return image;
}

using Log = std::vector<std::string>;

// A progress bar with the clamping of the program's bar: Min 0, Max 10 and
// Value 0 at first; Max is never below Min and pulls Value down to it;
// Value is kept within Min..Max. Logs "Max:=n", "Value?v" and "Value:=n".
class RecordingBar : public vtfmod::ProgressTarget {
 public:
  explicit RecordingBar(Log& log) : log_(log) {}
  RecordingBar(Log& log, std::int32_t max, std::int32_t value) : log_(log), max_(max), value_(value) {}

  std::int32_t Max() const override { return max_; }
  void SetMax(std::int32_t v) override {
    log_.push_back("Max:=" + std::to_string(v));
    max_ = std::max(v, min_);
    if (value_ > max_) value_ = max_;
  }
  std::int32_t Value() const override {
    log_.push_back("Value?" + std::to_string(value_));
    return value_;
  }
  void SetValue(std::int32_t v) override {
    log_.push_back("Value:=" + std::to_string(v));
    value_ = std::clamp(v, min_, max_);
  }

 private:
  Log& log_;
  std::int32_t min_ = 0;
  std::int32_t max_ = 10;
  std::int32_t value_ = 0;
};

// Binds `bar` as the build's progress and logs every yield as "events"
// into `log`, for the lifetime of the object.
class ProgressRecorder {
 public:
  ProgressRecorder(vtfmod::ProgressTarget* bar, Log& log) {
    vtfmod::BindProgress([bar] { return bar; });
    previous_ = platform::SetDoEventsObserver([&log] { log.push_back("events"); });
  }
  ~ProgressRecorder() {
    vtfmod::BindProgress({});
    platform::SetDoEventsObserver(previous_);
  }
  ProgressRecorder(const ProgressRecorder&) = delete;
  ProgressRecorder& operator=(const ProgressRecorder&) = delete;

 private:
  std::function<void()> previous_;
};

}  // namespace texture_test
