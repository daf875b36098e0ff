#pragma once
// Device-context handles: 32-bit numbers that name a drawing target (the
// persistent image of a surface), so that code which passes handles around
// (the backdrop blend of the skinned controls) can reach the image.
//
// A target registers itself for as long as it lives and unregisters before
// it dies; a handle is never 0 and is not reused while the program runs.
// Looking up a handle that was never given or is unregistered gives null.
// Single-threaded: only the window thread uses the registry.

#include <QImage>
#include <cstdint>

namespace platform {

using Hdc = std::int32_t;

class DrawingTarget {
 public:
  virtual ~DrawingTarget() = default;
  // The image that drawing through the handle reads and changes.
  virtual QImage& TargetImage() = 0;
  // Called after the image was changed through the handle.
  virtual void TargetImageChanged() = 0;
};

Hdc RegisterDeviceContext(DrawingTarget* target);
void UnregisterDeviceContext(Hdc hdc);
DrawingTarget* DeviceContextTarget(Hdc hdc);

}  // namespace platform
