#include "app/picture_file.h"

#include <QFile>
#include <QImageReader>
#include <QTransform>
#include <limits>
#include <utility>

#include "platform/file_read.h"
#include "platform/memory_requests.h"

namespace app {
namespace {

platform::Status Failure(const QString& path, const QString& cause) {
  return platform::Status::Error(QStringLiteral("Cannot load the picture %1: %2").arg(path, cause));
}

// A file that keeps the cause of its first failed read. The image reader
// takes a failed read for the end of the file, or for a format it does not
// know, and the file's own error string is gone once the read returns.
class ReadCauseFile final : public QFile {
 public:
  // Empty while every read has succeeded.
  const QString& readFailure() const { return readFailure_; }

 protected:
  qint64 readData(char* data, qint64 maxSize) override { return Kept(QFile::readData(data, maxSize)); }
  qint64 readLineData(char* data, qint64 maxSize) override { return Kept(QFile::readLineData(data, maxSize)); }

 private:
  qint64 Kept(qint64 result) {
    if (result < 0 && readFailure_.isEmpty() && error() != QFileDevice::NoError) readFailure_ = errorString();
    return result;
  }

  QString readFailure_;
};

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

// Whether there is memory now to decode a picture of `size`: room for its
// 32-bit pixels and as much again for the decoder's own work. A JPEG
// stored in several scans (progressive) keeps 2 bytes for every sample of
// the whole picture until its last scan: 3 bytes a pixel for a colour
// photograph with the usual half-resolution colour, 2 for a grey one.
// Asked after a read has failed, to tell a want of memory from a bad file;
// the memory is given back at once, its pages never touched.
bool RoomToDecode(const HeaderSize& size) {
  if (!size.known() || size.width > std::numeric_limits<int>::max() || size.height > std::numeric_limits<int>::max()) {
    return true;  // nothing to measure by
  }
  const auto width = static_cast<int>(size.width);
  const auto height = static_cast<int>(size.height);
  const QImage pixels(width, height, QImage::Format_RGB32);
  const QImage work(width, height, QImage::Format_RGB32);
  return !pixels.isNull() && !work.isNull();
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
  ReadCauseFile file;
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
  // A JPEG whose read fails half way decodes as far as it got.
  if (!file.readFailure().isEmpty()) return Failure(path, file.readFailure());
  if (decoded.isNull()) {
    if (!RoomToDecode(size)) {
      return Failure(path, QStringLiteral("there is not enough memory to decode it at %1").arg(SizeText(size)));
    }
    return Failure(path, reader.errorString());
  }
  if (!TurnUpright(decoded, turn)) {
    return Failure(path, QStringLiteral("there is not enough memory to turn it upright at %1")
                             .arg(SizeText({decoded.height(), decoded.width()})));
  }
  picture = std::move(decoded);
  return platform::Status::Ok();
}

}  // namespace app
