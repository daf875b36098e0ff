#include "app/picture_file.h"

#include <QFile>
#include <QImageReader>

#include "platform/file_read.h"

namespace app {
namespace {

platform::Status Failure(const QString& path, const QString& cause) {
  return platform::Status::Error(QStringLiteral("Cannot load the picture %1: %2").arg(path, cause));
}

}  // namespace

platform::Status LoadPictureFile(const QString& path, QImage& picture) {
  QFile file;
  if (platform::Status opened = platform::OpenRegularFile(path, file); !opened) return Failure(path, opened.message());

  QImageReader reader(&file);
  reader.setDecideFormatFromContent(true);
  const QSize size = reader.size();  // from the header, where the format tells it
  // The reader refuses such pictures too, but without saying why.
  const qint64 limit = qint64{QImageReader::allocationLimit()} * 1024 * 1024;
  if (size.isValid() && limit > 0 && qint64{size.width()} * size.height() * 4 > limit) {
    return Failure(path, QStringLiteral("at %1 x %2 pixels it is too large (more than %3 MB)")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(QImageReader::allocationLimit()));
  }
  if (reader.format() == "bmp" && (size.width() > kMaxBmpSide || size.height() > kMaxBmpSide)) {
    return Failure(path,
                   QStringLiteral("at %1 x %2 pixels it is too large (a BMP picture may be at most %3 pixels a side)")
                       .arg(size.width())
                       .arg(size.height())
                       .arg(kMaxBmpSide));
  }
  QImage decoded = reader.read();
  if (decoded.isNull()) return Failure(path, reader.errorString());
  picture = std::move(decoded);
  return platform::Status::Ok();
}

}  // namespace app
