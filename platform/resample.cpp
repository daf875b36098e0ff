#include "platform/resample.h"

namespace platform {

QImage ResampleLinearLight(const QImage& src, int width, int height) {
  if (src.isNull() || width < 1 || height < 1) return {};
  return src.convertToFormat(QImage::Format_RGB32)
      .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_RGB32);
}

}  // namespace platform
