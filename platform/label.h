#pragma once
// A text label with a transparent background: the container shows around
// the letters.
//
// Either it sizes itself to its text on one line (AutoSize: width = the text
// width, height = the font's text height; see fonts.h) or it keeps the size
// it is given and places its text left, centred or right, wrapped at word
// breaks when a line is too long. Text is drawn from the label's top, its
// first baseline at the font's ascent; in the label's font and ForeColor.
//
// Place and size are in pixels of the container, kept as 32-bit floats as
// given (a left of 39.5 reads back 39.5); the widget stands on the pixels
// that ToPixel names (pixel_grid.h).
//
// Mouse input: an enabled, visible label reports press, move (also without
// a button held), release, click and double click as the signals below, with
// X and Y in the label's own pixels; Click follows a left-button press and
// release on the label; a double click gives DblClick in place of the second
// press, and its release gives no Click. A disabled label takes no mouse
// input and passes it to what lies beneath. The enabled state changes
// nothing that is drawn.

#include <QString>
#include <QWidget>
#include <cstdint>

#include "platform/font_value.h"
#include "platform/ole_color.h"

namespace platform {

class Label : public QWidget {
  Q_OBJECT

 public:
  enum class Alignment { Left, Center, Right };

  explicit Label(QWidget* parent = nullptr);

  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  const FontValue& Font() const { return font_; }
  void SetFont(const FontValue& font);
  OleColor ForeColor() const { return fore_color_; }
  void SetForeColor(OleColor color);
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool auto_size);
  Alignment TextAlignment() const { return alignment_; }
  void SetAlignment(Alignment alignment);
  bool Visible() const { return !isHidden(); }
  void SetVisible(bool visible) { QWidget::setVisible(visible); }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  float Left() const { return left_; }
  float Top() const { return top_; }
  float Width() const { return width_; }
  float Height() const { return height_; }
  void SetLeft(float left);
  void SetTop(float top);
  // Place and size; the size is ignored while AutoSize is on.
  void Move(float left, float top, float width, float height);

 signals:
  void Click();
  void DblClick();
  void MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y);
  void MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y);
  void MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void FitToText();
  void ApplyGeometry();

  QString caption_;
  FontValue font_;
  OleColor fore_color_ = kSysWindowText;
  bool auto_size_ = false;
  Alignment alignment_ = Alignment::Left;
  bool enabled_ = true;
  float left_ = 0.0f;
  float top_ = 0.0f;
  float width_ = 0.0f;
  float height_ = 0.0f;
  bool click_armed_ = false;
};

}  // namespace platform
