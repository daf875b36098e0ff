#pragma once
// Device-context handles: 32-bit numbers that name something drawn, so that
// code which passes handles around (the backdrop blend of the skinned
// controls) can read it, and draw into it where the drawing is kept.
//
// Every surface that shows a drawing has one:
//   - a control surface (control_surface.h): its persistent image, read and
//     drawn into;
//   - a picture surface (picture_surface.h, hDC()): its persistent image
//     (the inner size, without the border), read and drawn into;
//   - a window (WindowDeviceContext below): what the window draws itself,
//     read only.
// Coordinates through a handle are pixels of that image, from its top-left
// corner.
//
// A target registers itself for as long as it lives and unregisters before
// it dies; a handle is never 0 and is not reused while the program runs.
// Looking up a handle that was never given or is unregistered gives null.
// Single-threaded: only the window thread uses the registry.

#include <QImage>
#include <cstdint>
#include <functional>

class QObject;
class QWidget;

namespace platform {

using Hdc = std::int32_t;

class DrawingTarget {
 public:
  virtual ~DrawingTarget() = default;
  // What reading through the handle sees now; a null image when there is
  // nothing to read (an empty surface).
  virtual QImage ReadImage() = 0;
  // Drawing through the handle: `draw` either changes the image in place
  // and returns true, or returns false and leaves it untouched. The target
  // keeps (and shows) what was drawn. Returns what `draw` returned; false
  // without running `draw` when the target keeps no drawing (a window).
  virtual bool Draw(const std::function<bool(QImage&)>& draw) = 0;
};

Hdc RegisterDeviceContext(DrawingTarget* target);
void UnregisterDeviceContext(Hdc hdc);
DrawingTarget* DeviceContextTarget(Hdc hdc);

// A device context that `owner` lends for as long as it lives: reading
// through the handle gives what `read` returns; drawing through it draws on
// what `read` returns and hands the result to `write`, or is refused when
// `write` is empty. Made on the first call for `owner`; later calls give the
// same handle and leave the functions of the first.
Hdc LentDeviceContext(QObject& owner, std::function<QImage()> read, std::function<void(const QImage&)> write);

// The device context of a window: reading through it gives what the window
// draws itself at its inner size (its fill colour and its own painting, not
// the controls placed on it). A window keeps no drawing: drawing into it is
// refused. Made the first time it is asked for, for as long as the window
// lives.
Hdc WindowDeviceContext(QWidget& window);

}  // namespace platform
