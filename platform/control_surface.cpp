/*
 * Turns the host's float place and size into widget pixels, keeps the persistent image the
 * widget's size, paints lines over it, and turns Qt mouse events into the control's handlers.
 * Setters store the float values first, then ApplyPlace or ApplySize convert them through
 * UnitsPerPixelX/Y. A size change then goes through RunResize, whose resized_once_ flag lets
 * showEvent and the four-argument Move run the handler once even when no size ever changed. Image
 * and lines are combined only in PaintSurface, which both paintEvent and ComposedImage use.
 */
#include "platform/control_surface.h"

#include <QMouseEvent>
#include <QPainter>
#include <cstdlib>

#include "platform/fonts.h"
#include "platform/mouse_args.h"
#include "platform/pixel_grid.h"
#include "platform/screen.h"

namespace platform {

std::vector<QPoint> LinePixels(float x1, float y1, float x2, float y2) {
  // A one-pixel pen from the first point towards the second, the second
  // point itself left out.
  int x = ToPixel(x1);
  int y = ToPixel(y1);
  const int xe = ToPixel(x2);
  const int ye = ToPixel(y2);
  const int dx = std::abs(xe - x);
  const int dy = -std::abs(ye - y);
  const int sx = x < xe ? 1 : -1;
  const int sy = y < ye ? 1 : -1;
  // Error term of the pen; dy is negative. It is long long so that 2 * err cannot overflow int.
  // From (0,0) to (3,1): dx=3, dy=-1, err=2, and the loop yields (0,0), (1,0), (2,1), then stops
  // at (3,1) without adding it.
  long long err = static_cast<long long>(dx) + dy;
  std::vector<QPoint> pixels;
  // Each pass moves one step along the longer axis, so this is the number of pixels pushed.
  pixels.reserve(static_cast<std::size_t>(std::max(dx, -dy)));
  // The end test comes before the push, so equal end points give an empty vector.
  while (x != xe || y != ye) {
    pixels.emplace_back(x, y);
    const long long e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  return pixels;
}

SurfaceLine::SurfaceLine(ControlSurface* owner, OleColor color, float x1, float y1, float x2, float y2)
    : owner_(owner), color_(color), x1_(x1), y1_(y1), x2_(x2), y2_(y2) {}

// Lines are drawn only in PaintSurface, so repainting the owner is all a change needs.
void SurfaceLine::Changed() { owner_->update(); }

void SurfaceLine::SetBorderColor(OleColor color) {
  color_ = color;
  Changed();
}

void SurfaceLine::SetX1(float v) {
  x1_ = v;
  Changed();
}

void SurfaceLine::SetY1(float v) {
  y1_ = v;
  Changed();
}

void SurfaceLine::SetX2(float v) {
  x2_ = v;
  Changed();
}

void SurfaceLine::SetY2(float v) {
  y2_ = v;
  Changed();
}

ControlSurface::ControlSurface(QWidget* parent, Unit unit) : QWidget(parent), unit_(unit) {
  // PaintSurface covers the widget with image_, which ApplySize keeps at the widget's size, so Qt
  // need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Needed for mouseMoveEvent to arrive with no button held.
  setMouseTracking(true);
  hdc_ = RegisterDeviceContext(this);
  ApplySize();
}

ControlSurface::~ControlSurface() { UnregisterDeviceContext(hdc_); }

// Read at each call, so a changed twips-per-pixel ratio takes effect at the next place or size
// change.
double ControlSurface::UnitsPerPixelX() const { return unit_ == Unit::Twips ? TwipsPerPixelX() : 1.0; }

double ControlSurface::UnitsPerPixelY() const { return unit_ == Unit::Twips ? TwipsPerPixelY() : 1.0; }

void ControlSurface::ApplyPlace() { QWidget::move(ToPixel(left_ / UnitsPerPixelX()), ToPixel(top_ / UnitsPerPixelY())); }

void ControlSurface::ApplySize() {
  const int w = ToPixelSize(width_ / UnitsPerPixelX());
  const int h = ToPixelSize(height_ / UnitsPerPixelY());
  QWidget::resize(w, h);
  // An unchanged size keeps the image and its drawing as they are.
  if (image_.width() == w && image_.height() == h && !image_.isNull()) return;
  QImage next(w, h, QImage::Format_RGB32);
  next.fill(ToQColor(back_color_));
  // Old content is copied onto the top-left of the new image. Growing from 100x50 to 120x50 keeps
  // columns 0 to 99, and columns 100 to 119 keep the BackColor fill.
  if (!image_.isNull() && !next.isNull()) {
    QPainter painter(&next);
    painter.drawImage(0, 0, image_);
  }
  image_ = next;
  update();
}

void ControlSurface::RunResize() {
  // Set before the handler runs, so a handler that changes the size nests here and showEvent later
  // does not run it again.
  resized_once_ = true;
  UserControl_Resize();
}

void ControlSurface::SetLeft(float left) {
  left_ = left;
  ApplyPlace();
}

void ControlSurface::SetTop(float top) {
  top_ = top;
  ApplyPlace();
}

void ControlSurface::SetWidth(float width) {
  // Exact float compare: an equal value skips both the image work and the handler.
  if (width == width_) return;
  width_ = width;
  ApplySize();
  RunResize();
}

void ControlSurface::SetHeight(float height) {
  if (height == height_) return;
  height_ = height;
  ApplySize();
  RunResize();
}

void ControlSurface::Move(float left, float top) {
  left_ = left;
  top_ = top;
  ApplyPlace();
}

void ControlSurface::Move(float left, float top, float width, float height) {
  Move(left, top);
  // Compared before width_ and height_ are overwritten below.
  const bool size_changed = width != width_ || height != height_;
  width_ = width;
  height_ = height;
  ApplySize();
  if (size_changed || !resized_once_) RunResize();
}

// Leaves resized_once_ false, so the first Move or show still runs the resize handler.
void ControlSurface::SetDesignSize(float width, float height) {
  width_ = width;
  height_ = height;
  ApplySize();
}

void ControlSurface::SetBackColor(OleColor color) {
  back_color_ = color;
  Cls();
}

void ControlSurface::SetForeColor(OleColor color) { fore_color_ = color; }

void ControlSurface::SetEnabled(bool enabled) {
  enabled_ = enabled;
  QWidget::setEnabled(enabled);
  setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

// The text is ignored: the height is the font's cell.
int ControlSurface::TextHeight(const QString&) const { return platform::TextHeight(font_); }

int ControlSurface::TextWidth(const QString& text) const { return platform::TextWidth(font_, text); }

void ControlSurface::Cls() {
  image_.fill(ToQColor(back_color_));
  update();
}

bool ControlSurface::Draw(const std::function<bool(QImage&)>& draw) {
  // Repaints only when the callback reports that it drew.
  if (!draw(image_)) return false;
  update();
  return true;
}

SurfaceLine* ControlSurface::AddLine(OleColor color, float x1, float y1, float x2, float y2) {
  // The constructor is private to ControlSurface, hence the plain new. lines_ owns the line, and
  // the returned pointer stays valid while the surface lives.
  lines_.push_back(std::unique_ptr<SurfaceLine>(new SurfaceLine(this, color, x1, y1, x2, y2)));
  update();
  return lines_.back().get();
}

void ControlSurface::PaintSurface(QPainter& painter) const {
  painter.drawImage(0, 0, image_);
  for (const auto& line : lines_) {
    const QColor color = ToQColor(line->BorderColor());
    // Lines are filled in the order they were added, so a later line overwrites an earlier one's
    // pixels.
    for (const QPoint& p : line->Pixels()) painter.fillRect(p.x(), p.y(), 1, 1, color);
  }
}

QImage ControlSurface::ComposedImage() const {
  // Painting goes onto a copy, leaving the persistent image without the lines.
  QImage composed = image_.copy();
  if (composed.isNull()) return composed;
  QPainter painter(&composed);
  PaintSurface(painter);
  return composed;
}

void ControlSurface::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintSurface(painter);
}

void ControlSurface::showEvent(QShowEvent* event) {
  // A control that its host never sized is laid out before it is first seen.
  if (!resized_once_) RunResize();
  QWidget::showEvent(event);
}

void ControlSurface::UserControl_MouseDown(std::int16_t, std::int16_t, float, float) {}
void ControlSurface::UserControl_MouseMove(std::int16_t, std::int16_t, float, float) {}
void ControlSurface::UserControl_MouseUp(std::int16_t, std::int16_t, float, float) {}

void ControlSurface::mousePressEvent(QMouseEvent* event) {
  click_armed_ = event->button() == Qt::LeftButton;
  const QPointF p = event->position();
  UserControl_MouseDown(MouseButtonCode(event->button()), ShiftCode(event->modifiers()), static_cast<float>(p.x()),
                        static_cast<float>(p.y()));
}

void ControlSurface::mouseMoveEvent(QMouseEvent* event) {
  const QPointF p = event->position();
  UserControl_MouseMove(MouseButtonCode(event->buttons()), ShiftCode(event->modifiers()), static_cast<float>(p.x()),
                        static_cast<float>(p.y()));
}

void ControlSurface::mouseReleaseEvent(QMouseEvent* event) {
  const QPointF p = event->position();
  // The flag is cleared before the handlers run, so a Click can fire only once per press.
  const bool click = click_armed_ && event->button() == Qt::LeftButton && rect().contains(p.toPoint());
  click_armed_ = false;
  UserControl_MouseUp(MouseButtonCode(event->button()), ShiftCode(event->modifiers()), static_cast<float>(p.x()),
                      static_cast<float>(p.y()));
  if (click) UserControl_Click();
}

void ControlSurface::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    // A non-left double click is reported as an ordinary press.
    mousePressEvent(event);
    return;
  }
  // Disarming here means the release after a double click gives no Click.
  click_armed_ = false;
  UserControl_DblClick();
}

}  // namespace platform
