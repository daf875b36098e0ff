/*
 * Stores each property, then turns the float place and size into the widget's pixel geometry.
 * FitToText and ApplyGeometry do the geometry step. paintEvent draws the caption in the stored
 * font, moved so its first baseline sits at the face's ascent. The mouse handlers turn Qt events
 * into the program's button and shift codes. click_armed_ pairs a left press with its release to
 * make Click.
 */
#include "platform/label.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "platform/fonts.h"
#include "platform/mouse_args.h"
#include "platform/pixel_grid.h"

namespace platform {

Label::Label(QWidget* parent) : QWidget(parent) {
  // Tracking makes Qt deliver moves with no button held, so MouseMove is sent then too.
  setMouseTracking(true);
  font_ = DefaultHostFont();
}

void Label::SetCaption(const QString& caption) {
  caption_ = caption;
  FitToText();
  update();
}

void Label::SetFont(const FontValue& font) {
  font_ = font;
  FitToText();
  update();
}

void Label::SetForeColor(OleColor color) {
  fore_color_ = color;
  update();
}

void Label::SetAutoSize(bool auto_size) {
  auto_size_ = auto_size;
  // Turning AutoSize off keeps the size it last fitted until Move gives a new one.
  FitToText();
}

void Label::SetAlignment(Alignment alignment) {
  alignment_ = alignment;
  update();
}

void Label::SetEnabled(bool enabled) {
  enabled_ = enabled;
  QWidget::setEnabled(enabled);
  // With the attribute set, Qt passes a disabled label's mouse input to the widget beneath instead
  // of stopping it here.
  setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

void Label::SetLeft(float left) {
  left_ = left;
  ApplyGeometry();
}

void Label::SetTop(float top) {
  top_ = top;
  ApplyGeometry();
}

void Label::Move(float left, float top, float width, float height) {
  left_ = left;
  top_ = top;
  // While AutoSize is on, the size stays the one FitToText derived from the caption and font.
  if (!auto_size_) {
    width_ = width;
    height_ = height;
  }
  ApplyGeometry();
}

void Label::FitToText() {
  // Without AutoSize the given size stands, so a caption or font change only repaints.
  if (!auto_size_) return;
  width_ = static_cast<float>(TextWidth(font_, caption_));
  height_ = static_cast<float>(TextHeight(font_));
  ApplyGeometry();
}

void Label::ApplyGeometry() {
  setGeometry(ToPixel(left_), ToPixel(top_), ToPixelSize(width_), ToPixelSize(height_));
}

void Label::paintEvent(QPaintEvent*) {
  if (caption_.isEmpty()) return;
  QPainter painter(this);
  const QFont font = ToQFont(font_);
  painter.setFont(font);
  painter.setPen(ToQColor(fore_color_));
  // Qt places the first baseline at its own ascent; move it to the font's.
  const int shift = MeasureFont(font_).ascent - QFontMetrics(font).ascent();
  int flags = Qt::AlignTop | Qt::TextWordWrap;
  switch (alignment_) {
    case Alignment::Left: flags |= Qt::AlignLeft; break;
    case Alignment::Center: flags |= Qt::AlignHCenter; break;
    case Alignment::Right: flags |= Qt::AlignRight; break;
  }
  // An auto-sized label is exactly one line of text wide, so wrapping is turned off.
  if (auto_size_) flags &= ~Qt::TextWordWrap;
  painter.drawText(rect().translated(0, shift), flags, caption_);
}

void Label::mousePressEvent(QMouseEvent* event) {
  // Only a left press arms Click; any other press disarms one armed earlier.
  click_armed_ = event->button() == Qt::LeftButton;
  const QPointF p = event->position();
  emit MouseDown(MouseButtonCode(event->button()), ShiftCode(event->modifiers()), static_cast<float>(p.x()),
                 static_cast<float>(p.y()));
}

void Label::mouseMoveEvent(QMouseEvent* event) {
  const QPointF p = event->position();
  emit MouseMove(MouseButtonCode(event->buttons()), ShiftCode(event->modifiers()), static_cast<float>(p.x()),
                 static_cast<float>(p.y()));
}

void Label::mouseReleaseEvent(QMouseEvent* event) {
  const QPointF p = event->position();
  // Click also needs the release inside the label, so a press dragged off before release gives
  // MouseUp alone.
  const bool click = click_armed_ && event->button() == Qt::LeftButton && rect().contains(p.toPoint());
  click_armed_ = false;
  emit MouseUp(MouseButtonCode(event->button()), ShiftCode(event->modifiers()), static_cast<float>(p.x()),
               static_cast<float>(p.y()));
  // Click is sent after MouseUp for the same release.
  if (click) emit Click();
}

void Label::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click of any other button is handled as an ordinary press.
  if (event->button() != Qt::LeftButton) {
    mousePressEvent(event);
    return;
  }
  // Disarming keeps the release after a double click from sending Click.
  click_armed_ = false;
  emit DblClick();
}

}  // namespace platform
