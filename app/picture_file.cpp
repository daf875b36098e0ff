#include "app/picture_file.h"

#include <QFile>
#include <QImageReader>
#include <QTransform>
#include <utility>

#include "platform/file_read.h"
#include "platform/memory_requests.h"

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

// The size of the picture as it is to be seen, from the file's header.
HeaderSize ReadHeaderSize(QImageReader& reader, QImageIOHandler::Transformations turn) {
  const QSize size = reader.size();  // invalid where the format does not tell it
  HeaderSize header{size.width(), size.height()};
  // A BMP header gives a picture stored top row first a negative height.
  if (reader.format() == "bmp" && header.height < 0) {
    header.height = -header.height;
    header.topDown = true;
  }
  if (turn.testFlag(QImageIOHandler::TransformationRotate90)) std::swap(header.width, header.height);
  return header;
}

// Turns a decoded picture the way up its file gives (a phone stores a
// photograph as the sensor saw it and says in its EXIF data how it was
// held). Mirroring works in place; a quarter turn needs a second copy of
// the pixels: false when memory for it runs out.
bool TurnUpright(QImage& picture, QImageIOHandler::Transformations turn) {
  picture.mirror(turn.testFlag(QImageIOHandler::TransformationMirror),
                 turn.testFlag(QImageIOHandler::TransformationFlip));
  if (!turn.testFlag(QImageIOHandler::TransformationRotate90)) return true;
  if (!platform::GrantMemoryRequest()) return false;
  QImage turned = picture.transformed(QTransform().rotate(90));  // clockwise, without resampling
  if (turned.isNull()) return false;
  picture = std::move(turned);
  return true;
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
  // Turned below rather than by the reader, so that running out of memory
  // for the turn is told apart from a bad file.
  reader.setAutoTransform(false);
  const QImageIOHandler::Transformations turn = reader.transformation();
  const HeaderSize size = ReadHeaderSize(reader, turn);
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
  if (!TurnUpright(decoded, turn)) {
    return Failure(path, QStringLiteral("there is not enough memory to turn it upright at %1")
                             .arg(SizeText({decoded.height(), decoded.width()})));
  }
  picture = std::move(decoded);
  return platform::Status::Ok();
}

}  // namespace app
