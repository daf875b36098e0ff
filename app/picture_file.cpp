#include "app/picture_file.h"

#include <QImageReader>

namespace app {

platform::Status LoadPictureFile(const QString& path, QImage& picture) {
  QImageReader reader(path);
  reader.setDecideFormatFromContent(true);
  // The reader refuses such pictures too, but without saying why.
  const QSize size = reader.size();  // from the header, where the format tells it
  const qint64 limit = qint64{QImageReader::allocationLimit()} * 1024 * 1024;
  if (size.isValid() && limit > 0 && qint64{size.width()} * size.height() * 4 > limit) {
    return platform::Status::Error(
        QStringLiteral("Cannot load the picture %1: at %2 x %3 pixels it is too large (more than %4 MB)")
            .arg(path)
            .arg(size.width())
            .arg(size.height())
            .arg(QImageReader::allocationLimit()));
  }
  QImage decoded = reader.read();
  if (decoded.isNull()) {
    return platform::Status::Error(QStringLiteral("Cannot load the picture %1: %2").arg(path, reader.errorString()));
  }
  picture = std::move(decoded);
  return platform::Status::Ok();
}

}  // namespace app
