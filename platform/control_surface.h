#pragma once
// The drawing surface of a skinned control: a child widget with a persistent
// 32-bit image and one-pixel lines over it.
//
// Outside, its host places and sizes it in the host's units: twips for a
// skinned control (whatever unit the host window uses itself), pixels for a
// part inside a control. Place and size are kept as 32-bit floats as given;
// the widget's pixel place and size follow from them through
// platform::TwipsPerPixelX/Y, asked at every change, and ToPixel (see
// pixel_grid.h). Inside, the surface measures in pixels: ScaleWidth x
// ScaleHeight, its whole widget.
//
// The persistent image (QImage::Format_RGB32) keeps what is drawn on the
// surface until it is cleared: Cls() and a change of BackColor fill it with
// BackColor; a change of size keeps the old content at the top-left and fills
// the new part with BackColor. Painting draws the persistent image, then the
// lines in the order they were added (a later line lies over an earlier one
// where they share a pixel), then the child widgets lie above. Clearing or
// drawing never erases the lines.
//
// A line covers the pixels from its first point up to, but not including,
// its second, stepping as a one-pixel pen does (Bresenham); a line whose two
// points name the same pixel covers nothing. Its end points are surface
// pixels as 32-bit floats, each landing on the pixel that ToPixel names.
//
// Mouse input: a disabled surface takes none and lets it through to what
// lies beneath. An enabled one reports press, move (also without a button
// held), release, click and double click to its handlers below, which a
// control built on the surface overrides. Click follows a left-button press
// and release on the surface; a double click reports DblClick in place of the
// second press, and its release gives no Click.
//
// Every surface names its image through a device-context handle (hDC, see
// device_context.h) for as long as it lives.

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/device_context.h"
#include "platform/font_value.h"
#include "platform/ole_color.h"

class QPainter;

namespace platform {

class ControlSurface;

// The pixels that a line from (x1, y1) to (x2, y2) covers, in drawing order.
std::vector<QPoint> LinePixels(float x1, float y1, float x2, float y2);

// A one-pixel line over a surface. Created by ControlSurface::AddLine, owned
// by the surface; every change repaints the surface.
class SurfaceLine {
 public:
  OleColor BorderColor() const { return color_; }
  void SetBorderColor(OleColor color);
  float X1() const { return x1_; }
  float Y1() const { return y1_; }
  float X2() const { return x2_; }
  float Y2() const { return y2_; }
  void SetX1(float v);
  void SetY1(float v);
  void SetX2(float v);
  void SetY2(float v);

  std::vector<QPoint> Pixels() const { return LinePixels(x1_, y1_, x2_, y2_); }

 private:
  friend class ControlSurface;
  SurfaceLine(ControlSurface* owner, OleColor color, float x1, float y1, float x2, float y2);
  void Changed();

  ControlSurface* owner_;
  OleColor color_;
  float x1_, y1_, x2_, y2_;
};

class ControlSurface : public QWidget, private DrawingTarget {
  Q_OBJECT

 public:
  enum class Unit { Twips, Pixels };

  // A new surface is 0 x 0, in the window colour, enabled, with no lines.
  explicit ControlSurface(QWidget* parent = nullptr, Unit unit = Unit::Twips);
  ~ControlSurface() override;

  Unit ContainerUnit() const { return unit_; }

  // Place and outer size, in the container's units.
  float Left() const { return left_; }
  float Top() const { return top_; }
  float Width() const { return width_; }
  float Height() const { return height_; }
  void SetLeft(float left);
  void SetTop(float top);
  // A change of size runs the resize handler at once (nested, when the
  // handler itself changes the size); setting the size it already has does
  // nothing.
  void SetWidth(float width);
  void SetHeight(float height);
  // The host's placement: sets place and size; the resize handler runs when
  // the size changed or has never run yet.
  void Move(float left, float top, float width, float height);
  void Move(float left, float top);

  // Inner size in pixels.
  float ScaleWidth() const { return static_cast<float>(image_.width()); }
  float ScaleHeight() const { return static_cast<float>(image_.height()); }

  OleColor BackColor() const { return back_color_; }
  void SetBackColor(OleColor color);  // also clears the surface to the new colour
  OleColor ForeColor() const { return fore_color_; }
  void SetForeColor(OleColor color);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  // The font in which the surface measures text (see fonts.h): the height
  // of one line of `text` (the font's cell, the same for every text) and its
  // width, in pixels.
  const FontValue& Font() const { return font_; }
  void SetFont(const FontValue& font) { font_ = font; }
  int TextHeight(const QString& text) const;
  int TextWidth(const QString& text) const;

  // Fills the persistent image with BackColor.
  void Cls();
  // The persistent image. After drawing into it call ImageChanged().
  QImage& Image() { return image_; }
  const QImage& Image() const { return image_; }
  void ImageChanged() { update(); }

  Hdc hDC() const { return hdc_; }

  // Adds a line over the surface, above the lines added before it.
  SurfaceLine* AddLine(OleColor color, float x1, float y1, float x2, float y2);

  // Draws the persistent image and the lines, at the painter's origin.
  void PaintSurface(QPainter& painter) const;
  // The persistent image with the lines over it (child widgets left out).
  QImage ComposedImage() const;

 protected:
  // Sets the outer size without running the resize handler (the design size
  // of a new control).
  void SetDesignSize(float width, float height);

  // Handlers of a control built on the surface.
  virtual void UserControl_Resize() {}
  virtual void UserControl_Click() {}
  virtual void UserControl_DblClick() {}
  virtual void UserControl_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y);
  virtual void UserControl_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y);
  virtual void UserControl_MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y);

  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QImage ReadImage() override { return image_; }
  bool Draw(const std::function<bool(QImage&)>& draw) override;

  double UnitsPerPixelX() const;
  double UnitsPerPixelY() const;
  void ApplyPlace();
  void ApplySize();  // widget and persistent image follow width_ and height_
  void RunResize();

  Unit unit_;
  float left_ = 0.0f;
  float top_ = 0.0f;
  float width_ = 0.0f;
  float height_ = 0.0f;
  bool resized_once_ = false;

  OleColor back_color_ = kSysWindow;
  OleColor fore_color_ = kSysWindowText;
  bool enabled_ = true;
  FontValue font_;
  QImage image_;
  std::vector<std::unique_ptr<SurfaceLine>> lines_;
  Hdc hdc_ = 0;
  bool click_armed_ = false;
};

}  // namespace platform
