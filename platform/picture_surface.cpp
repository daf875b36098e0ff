#include "platform/picture_surface.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/buffer_memory.h"
#include "platform/memory_requests.h"
#include "platform/resample.h"
#include "platform/screen.h"

namespace platform {
namespace {

constexpr OleColor kSysButtonShadow = 0x80000010u;
constexpr OleColor kSysButtonHighlight = 0x80000014u;
constexpr OleColor kSys3DDarkShadow = 0x80000015u;
constexpr OleColor kSys3DLight = 0x80000016u;
constexpr OleColor kSysWindowFrame = 0x80000006u;

// Whole pixels from a coordinate or size, rounded to the nearest (ties to
// even). False for values that are not numbers or lie far outside any
// picture, so that no conversion can overflow.
bool ToPixels(float value, int& pixels) {
  constexpr float kLimit = 1.0e9f;
  if (!std::isfinite(value) || value < -kLimit || value > kLimit) return false;
  pixels = static_cast<int>(std::nearbyint(value));
  return true;
}

// A size in pixels from a size in container units: non-numbers are
// refused, negatives count as 0, huge values stop at the widget limit.
bool ToSizePixels(float units, float unitsPerPixel, int& pixels) {
  if (!std::isfinite(units) || !(unitsPerPixel > 0.0f)) return false;
  const double px = std::nearbyint(static_cast<double>(units) / unitsPerPixel);
  pixels = static_cast<int>(std::clamp(px, 0.0, static_cast<double>(QWIDGETSIZE_MAX)));
  return true;
}

// `picture` as Format_RGB32; null when memory for a converted copy runs out.
QImage Opaque32(const QImage& picture) {
  if (picture.format() == QImage::Format_RGB32) return picture;
  if (!GrantMemoryRequest()) return {};
  return picture.convertToFormat(QImage::Format_RGB32);
}

// A new image of `size`; null when memory for it runs out.
QImage NewImage(QSize size) {
  if (!GrantMemoryRequest()) return {};
  return NewBufferImage(size.width(), size.height(), QImage::Format_RGB32);
}

// Copies `picture` into `target` at `at`, clipped, replacing the pixels.
// False when memory for a converted copy of `picture` runs out.
bool CopyInto(QImage& target, const QImage& picture, QPoint at) {
  if (target.isNull() || picture.isNull()) return true;
  const QImage opaque = Opaque32(picture);
  if (opaque.isNull()) return false;
  QPainter painter(&target);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(at, opaque);
  return true;
}

}  // namespace

PictureSurface::PictureSurface(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  ResizeOuter(width(), height());
}

int PictureSurface::BorderPixels() const {
  if (borderStyle_ == kBorderNone) return 0;
  return appearance_ == kAppearanceFlat ? 1 : 2;
}

QSize PictureSurface::InnerSize() const {
  const int border = BorderPixels();
  return {std::max(0, width() - 2 * border), std::max(0, height() - 2 * border)};
}

float PictureSurface::UnitsPerPixelX() const {
  return unit_ == ContainerUnit::Twips ? TwipsPerPixelX() : 1.0f;
}

float PictureSurface::UnitsPerPixelY() const {
  return unit_ == ContainerUnit::Twips ? TwipsPerPixelY() : 1.0f;
}

float PictureSurface::Width() const { return static_cast<float>(width()) * UnitsPerPixelX(); }

float PictureSurface::Height() const { return static_cast<float>(height()) * UnitsPerPixelY(); }

void PictureSurface::SetWidth(float value) {
  int px = 0;
  if (ToSizePixels(value, UnitsPerPixelX(), px)) ResizeOuter(px, height());
}

void PictureSurface::SetHeight(float value) {
  int px = 0;
  if (ToSizePixels(value, UnitsPerPixelY(), px)) ResizeOuter(width(), px);
}

void PictureSurface::SetBorderStyle(std::int16_t style) {
  borderStyle_ = style;
  MarkResized();
}

void PictureSurface::SetAppearance(std::int16_t appearance) {
  appearance_ = appearance;
  MarkResized();
}

void PictureSurface::SetAutoSize(bool on) {
  autoSize_ = on;
  if (autoSize_ && !picture_.isNull()) {
    ResizeOuter(picture_.width() + 2 * BorderPixels(), picture_.height() + 2 * BorderPixels());
  }
}

void PictureSurface::SetBackColor(OleColor color) {
  (void)BringImageUpToDate();  // what is pending was asked for in the old colour
  backColor_ = color;
  update();
}

void PictureSurface::SetForeColor(OleColor color) {
  foreColor_ = color;
  update();
}

void PictureSurface::Cls() {
  pending_ = Pending::kClear;
  update();
}

bool PictureSurface::PaintPicture(const QImage& picture, float x, float y) {
  int left = 0;
  int top = 0;
  if (picture.isNull() || !ToPixels(x, left) || !ToPixels(y, top)) return true;
  bool drawn = true;
  if (left == 0 && top == 0 && picture.size() == InnerSize() &&
      picture.format() == QImage::Format_RGB32) {
    image_ = picture;  // covers every pixel: share it (copied on the next change)
    pending_ = Pending::kNothing;
  } else {
    drawn = BringImageUpToDate() && CopyInto(image_, picture, QPoint(left, top));
  }
  update();
  return drawn;
}

bool PictureSurface::PaintPicture(const QImage& picture, float x, float y, float width,
                                  float height) {
  int left = 0;
  int top = 0;
  int w = 0;
  int h = 0;
  if (picture.isNull() || !ToPixels(x, left) || !ToPixels(y, top) || !ToPixels(width, w) ||
      !ToPixels(height, h) || w < 1 || h < 1) {
    return true;
  }
  const QRect target(left, top, w, h);
  const QRect inner(QPoint(0, 0), InnerSize());
  if (!target.intersects(inner)) return true;
  QImage stretched = ResampleLinearLight(picture, w, h);
  if (stretched.isNull()) return false;  // memory for it ran out
  bool drawn = true;
  if (target == inner && stretched.format() == QImage::Format_RGB32) {
    image_ = std::move(stretched);  // covers every pixel: nothing to copy
    pending_ = Pending::kNothing;
  } else {
    drawn = BringImageUpToDate() && CopyInto(image_, stretched, QPoint(left, top));
  }
  update();
  return drawn;
}

void PictureSurface::SetPicture(const QImage& picture) {
  picture_ = picture;
  if (autoSize_ && !picture_.isNull()) {
    ResizeOuter(picture_.width() + 2 * BorderPixels(), picture_.height() + 2 * BorderPixels());
  }
  Cls();
}

void PictureSurface::ResizeOuter(int widthPx, int heightPx) {
  if (widthPx != width() || heightPx != height()) resize(widthPx, heightPx);
  MarkResized();
}

QImage PictureSurface::Image() const {
  (void)BringImageUpToDate();
  return image_;
}

void PictureSurface::MarkResized() {
  if (pending_ == Pending::kNothing) pending_ = Pending::kFit;  // a pending clear takes the new size
  update();
}

bool PictureSurface::BringImageUpToDate() const {
  const Pending pending = std::exchange(pending_, Pending::kNothing);
  if (pending == Pending::kNothing) return true;
  const QSize inner = InnerSize();
  if (pending == Pending::kClear) {
    if (image_.size() != inner || !image_.isDetached()) {
      image_ = inner.isEmpty() ? QImage() : NewImage(inner);
      if (image_.isNull()) return inner.isEmpty();  // else out of memory: the surface shows nothing
    }
    image_.fill(ToQColor(backColor_));
    return CopyInto(image_, picture_, QPoint(0, 0));
  }
  if (image_.size() == inner) return true;
  if (inner.isEmpty()) {
    image_ = QImage();
    return true;
  }
  QImage resized = NewImage(inner);
  if (resized.isNull()) {  // out of memory: the surface shows nothing
    image_ = QImage();
    return false;
  }
  resized.fill(ToQColor(backColor_));
  const bool copied = CopyInto(resized, image_, QPoint(0, 0));
  image_ = std::move(resized);
  return copied;
}

Hdc PictureSurface::hDC() {
  return LentDeviceContext(
      *this, [this] { return Image(); }, [this](const QImage& drawn) { PaintPicture(drawn, 0, 0); });
}

void PictureSurface::Draw(QPainter& painter, const QRect& rect) const {
  const int border = BorderPixels();
  if (border == 1) {
    painter.fillRect(rect, ToQColor(kSysWindowFrame));
  } else if (border == 2) {
    // A sunken edge: shadow over highlight outside, dark shadow over light inside.
    painter.fillRect(rect, ToQColor(kSysButtonHighlight));
    painter.fillRect(rect.adjusted(0, 0, -1, -1), ToQColor(kSysButtonShadow));
    painter.fillRect(rect.adjusted(1, 1, -1, -1), ToQColor(kSys3DLight));
    painter.fillRect(rect.adjusted(1, 1, -2, -2), ToQColor(kSys3DDarkShadow));
  }
  const QRect inner = rect.adjusted(border, border, -border, -border);
  (void)BringImageUpToDate();
  painter.fillRect(inner, ToQColor(backColor_));
  if (!image_.isNull()) painter.drawImage(inner.topLeft(), image_);
}

void PictureSurface::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Draw(painter, rect());
}

void PictureSurface::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  MarkResized();  // also follows a resize made from outside (a layout)
}

}  // namespace platform
