#include "app/picture_file.h"

#include <QFile>
#include <QImageReader>

#include "platform/file_read.h"

namespace app {
namespace {

platform::Status Failure(const QString& path, const QString& cause) {
  return platform::Status::Error(QStringLiteral("Cannot load the picture %1: %2").arg(path, cause));
}

// A picture's size as its file's header gives it.
struct HeaderSize {
  qint64 width = 0;
  qint64 height = 0;
  bool topDown = false;  // a BMP picture stored top row first

  bool known() const { return width > 0 && height > 0; }
};

HeaderSize ReadHeaderSize(QImageReader& reader) {
  const QSize size = reader.size();  // invalid where the format does not tell it
  HeaderSize header{size.width(), size.height()};
  // A BMP header gives a picture stored top row first a negative height.
  if (reader.format() == "bmp" && header.height < 0) {
    header.height = -header.height;
    header.topDown = true;
  }
  return header;
}

// "W x H pixels", as a message gives a picture's size.
QString SizeText(const HeaderSize& size) {
  return QStringLiteral("%1 x %2 pixels%3")
      .arg(size.width)
      .arg(size.height)
      .arg(size.topDown ? QStringLiteral(" (top-down)") : QString());
}

}  // namespace

platform::Status LoadPictureFile(const QString& path, QImage& picture) {
  QFile file;
  if (platform::Status opened = platform::OpenRegularFile(path, file); !opened) return Failure(path, opened.message());

  QImageReader reader(&file);
  reader.setDecideFormatFromContent(true);
  const HeaderSize size = ReadHeaderSize(reader);
  // The reader refuses such pictures too, but without saying why.
  const qint64 limitMb = QImageReader::allocationLimit();
  if (size.known() && limitMb > 0 && size.width * size.height > limitMb * 1024 * 1024 / 4) {
    return Failure(path, QStringLiteral("at %1 it is too large (more than %2 MB)").arg(SizeText(size)).arg(limitMb));
  }
  if (reader.format() == "bmp" && (size.width > kMaxBmpSide || size.height > kMaxBmpSide)) {
    return Failure(path, QStringLiteral("at %1 it is too large (a BMP picture may be at most %2 pixels a side)")
                             .arg(SizeText(size))
                             .arg(kMaxBmpSide));
  }
  QImage decoded = reader.read();
  if (decoded.isNull()) return Failure(path, reader.errorString());
  picture = std::move(decoded);
  return platform::Status::Ok();
}

}  // namespace app
