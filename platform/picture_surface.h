#pragma once
// The picture surface: a window area that shows a picture and keeps what is
// drawn on it in a persistent image.
//
// Sizes: Width/Height are the outer size in the units of the surface's
// container (pixels, or twips converted with the screen's twips per pixel);
// ScaleWidth/ScaleHeight are the inner size, always in pixels. A border
// (BorderStyle 1) takes 1 pixel a side when flat, 2 pixels when 3D, so the
// outer size is then larger than the inner one. The persistent image is the
// inner size, in QImage::Format_RGB32 (per pixel the bytes blue, green, red
// and 255).
//
// Drawing: Cls fills the persistent image with BackColor and draws Picture
// (when one is set) at the top-left, since Picture is the surface's
// background. PaintPicture copies a picture into the persistent image, 1:1
// or stretched (with platform::ResampleLinearLight), clipped to the image;
// it copies the pixels, it does not blend them. Resizing keeps the old
// content at the top-left and fills new area with BackColor.
//
// ScaleMode, BorderStyle, Appearance and AutoSize are the usual picture-box
// settings (defaults: 3 pixels, 1 fixed single, 1 3D, off). ScaleMode is
// kept for those who check it; drawing coordinates and the inner size are
// always pixels. AutoSize on makes setting Picture resize the surface to
// the picture.

#include <QImage>
#include <QWidget>
#include <cstdint>

#include "platform/device_context.h"
#include "platform/ole_color.h"

class QPainter;

namespace platform {

class PictureSurface : public QWidget {
  Q_OBJECT

 public:
  enum class ContainerUnit { Pixels, Twips };

  static constexpr std::int16_t kScalePixels = 3;
  static constexpr std::int16_t kBorderNone = 0;
  static constexpr std::int16_t kBorderFixedSingle = 1;
  static constexpr std::int16_t kAppearanceFlat = 0;
  static constexpr std::int16_t kAppearance3D = 1;

  explicit PictureSurface(QWidget* parent = nullptr);

  // Outer size, in the container's units. Setting rounds to whole pixels;
  // a negative size counts as 0, a value that is not a number is ignored.
  float Width() const;
  float Height() const;
  void SetWidth(float value);
  void SetHeight(float value);

  // Inner size in pixels: the size of the persistent image.
  float ScaleWidth() const { return static_cast<float>(InnerSize().width()); }
  float ScaleHeight() const { return static_cast<float>(InnerSize().height()); }

  ContainerUnit Container() const { return unit_; }
  void SetContainerUnit(ContainerUnit unit) { unit_ = unit; }

  std::int16_t ScaleMode() const { return scaleMode_; }
  void SetScaleMode(std::int16_t mode) { scaleMode_ = mode; }

  // Changing the border keeps the outer size; the inner size follows.
  std::int16_t BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(std::int16_t style);
  std::int16_t Appearance() const { return appearance_; }
  void SetAppearance(std::int16_t appearance);

  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool on);

  OleColor BackColor() const { return backColor_; }
  void SetBackColor(OleColor color);
  OleColor ForeColor() const { return foreColor_; }
  void SetForeColor(OleColor color);

  void Cls();

  // Copies `picture` with its top-left corner at (x, y), at its own size or
  // stretched to width x height (pixels, rounded to whole pixels). Nothing is
  // drawn for a null picture or a width or height below 1.
  //
  // Returns false when memory runs out for the drawing (for the stretched
  // copy, a converted copy or the persistent image itself): the picture is
  // then not drawn, and the persistent image is as it was or, when memory
  // for it ran out, empty. Returns true otherwise, also when there was
  // nothing to draw.
  bool PaintPicture(const QImage& picture, float x, float y);
  bool PaintPicture(const QImage& picture, float x, float y, float width, float height);

  const QImage& Picture() const { return picture_; }
  void SetPicture(const QImage& picture);

  // The persistent image (a null image while the inner size is empty, or
  // when memory for it ran out).
  QImage Image() const;

  // The device context of the persistent image (see device_context.h):
  // reading through it reads Image(), drawing through it draws on Image()
  // and copies the result back as PaintPicture at (0, 0) does. Made on the
  // first call; the same handle for as long as the surface lives.
  Hdc hDC();

  // Draws the border and the persistent image into `rect` (the surface's
  // outer rectangle).
  void Draw(QPainter& painter, const QRect& rect) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int BorderPixels() const;
  QSize InnerSize() const;
  float UnitsPerPixelX() const;
  float UnitsPerPixelY() const;
  void ResizeOuter(int widthPx, int heightPx);
  // Resizing and clearing only note what is to be done to the persistent
  // image; it is brought up to date when next used. So a resize, a clear
  // and a paint that covers every pixel (each mip level is made so) cost one
  // image, not three: nothing is filled or copied that is painted over.
  enum class Pending { kNothing, kFit, kClear };
  void MarkResized();
  // Fit: the old content stays at the top-left, new area in BackColor.
  // Clear: BackColor, then the Picture at the top-left. False when memory
  // for a new image ran out (the persistent image is then empty).
  bool BringImageUpToDate() const;

  mutable QImage image_;
  mutable Pending pending_ = Pending::kNothing;
  QImage picture_;
  ContainerUnit unit_ = ContainerUnit::Pixels;
  std::int16_t scaleMode_ = kScalePixels;
  std::int16_t borderStyle_ = kBorderFixedSingle;
  std::int16_t appearance_ = kAppearance3D;
  bool autoSize_ = false;
  OleColor backColor_ = 0x8000000Fu;  // the system's button face colour
  OleColor foreColor_ = kSysWindowText;
};

}  // namespace platform
