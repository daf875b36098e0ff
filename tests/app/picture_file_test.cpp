#include "app/picture_file.h"

#include <sys/stat.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <system_error>
#include <utility>

#include "platform/memory_requests.h"
#include "tests/support/file_contents.h"
#include "tests/support/memory_limit.h"
#include "tests/support/without_access_override.h"

namespace {

// The header of a 32-bit uncompressed BMP file of `width` x `height`
// pixels; a negative height says that the rows are stored top row first.
QByteArray BmpHeader(std::int32_t width, std::int32_t height) {
  const auto pixelBytes = static_cast<std::uint32_t>(std::int64_t{width} * std::abs(std::int64_t{height}) * 4);
  QByteArray bytes(54, '\0');
  auto put32 = [&bytes](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, 54 + pixelBytes);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  bytes[26] = 1;   // planes
  bytes[28] = 32;  // bits per pixel
  put32(34, pixelBytes);
  return bytes;
}

// A whole BMP file of `width` x `height` mid-grey pixels.
QByteArray GreyBmp(std::int32_t width, std::int32_t height) {
  return BmpHeader(width, height) + QByteArray(width * std::abs(height) * 4, '\x80');
}

// The colours of a picture's four quarters: top left, top right, bottom
// left, bottom right.
struct Quarters {
  std::string topLeft, topRight, bottomLeft, bottomRight;
  bool operator==(const Quarters&) const = default;
};

void PrintTo(const Quarters& q, std::ostream* out) {
  *out << "{" << q.topLeft << ", " << q.topRight << ", " << q.bottomLeft << ", " << q.bottomRight << "}";
}

struct NamedColour {
  const char* name;
  QRgb rgb;
};
constexpr NamedColour kQuarterColours[] = {
    {"red", 0xFFFF0000}, {"green", 0xFF00FF00}, {"blue", 0xFF0000FF}, {"yellow", 0xFFFFFF00}};

// The name of the quarter colour that `rgb` is (a JPEG gives it back only
// nearly), or "unclear".
std::string ColourName(QRgb rgb) {
  for (const NamedColour& colour : kQuarterColours) {
    if (std::abs(qRed(rgb) - qRed(colour.rgb)) < 64 && std::abs(qGreen(rgb) - qGreen(colour.rgb)) < 64 &&
        std::abs(qBlue(rgb) - qBlue(colour.rgb)) < 64) {
      return colour.name;
    }
  }
  return "unclear";
}

// The colours at the middle of each quarter of `picture`.
Quarters QuartersOf(const QImage& picture) {
  const int left = picture.width() / 4;
  const int right = picture.width() * 3 / 4;
  const int top = picture.height() / 4;
  const int bottom = picture.height() * 3 / 4;
  return {ColourName(picture.pixel(left, top)), ColourName(picture.pixel(right, top)),
          ColourName(picture.pixel(left, bottom)), ColourName(picture.pixel(right, bottom))};
}

// A JPEG file of `width` x `height` pixels whose quarters are red, green,
// blue and yellow as stored. Both sides should be multiples of 32, so that
// every 16 x 16 block of the file lies in one quarter.
QByteArray QuartersJpeg(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  const int halfWidth = width / 2;
  const int halfHeight = height / 2;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.setPixel(x, y, kQuarterColours[(y < halfHeight ? 0 : 2) + (x < halfWidth ? 0 : 1)].rgb);
    }
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "JPG", 95);
  return bytes;
}

// `jpeg` with an APP1 segment of EXIF data right after its start marker,
// holding the Orientation tag alone (TIFF layout, big-endian).
QByteArray WithExifOrientation(const QByteArray& jpeg, std::uint16_t orientation) {
  QByteArray tiff = QByteArrayLiteral("MM\x00\x2A");  // byte order, TIFF mark
  tiff += QByteArray::fromHex("00000008");            // the first IFD follows
  tiff += QByteArray::fromHex("0001");                // one entry:
  tiff += QByteArray::fromHex("0112000300000001");    // Orientation, SHORT, one value
  tiff += static_cast<char>(orientation >> 8);
  tiff += static_cast<char>(orientation & 0xFF);
  tiff += QByteArray(2, '\0');  // the value's unused half
  tiff += QByteArray(4, '\0');  // no next IFD
  const QByteArray payload = QByteArrayLiteral("Exif\x00\x00") + tiff;
  const auto length = static_cast<std::uint16_t>(payload.size() + 2);
  QByteArray segment = QByteArray::fromHex("FFE1");
  segment += static_cast<char>(length >> 8);
  segment += static_cast<char>(length & 0xFF);
  return jpeg.left(2) + segment + payload + jpeg.mid(2);
}

// `jpeg` with the picture size in its frame header changed (nothing else:
// enough for the header to be read).
QByteArray WithFrameSize(QByteArray jpeg, std::uint16_t width, std::uint16_t height) {
  qsizetype at = 2;
  while (at + 9 <= jpeg.size() && static_cast<std::uint8_t>(jpeg[at + 1]) != 0xC0) {
    at += 2 + (static_cast<std::uint8_t>(jpeg[at + 2]) << 8 | static_cast<std::uint8_t>(jpeg[at + 3]));
  }
  if (at + 9 > jpeg.size()) return {};
  jpeg[at + 5] = static_cast<char>(height >> 8);
  jpeg[at + 6] = static_cast<char>(height & 0xFF);
  jpeg[at + 7] = static_cast<char>(width >> 8);
  jpeg[at + 8] = static_cast<char>(width & 0xFF);
  return jpeg;
}

// A JPEG file of `width` x `height` pixels of one colour, written in one
// scan or, `progressive`, in several (whose decoder keeps the coefficients
// of the whole picture until the last one).
QByteArray PlainJpeg(int width, int height, bool progressive) {
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(qRgb(200, 120, 40));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpg");
  writer.setProgressiveScanWrite(progressive);
  return writer.write(picture) ? bytes : QByteArray();
}

class PictureFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    current_ = QImage(4, 4, QImage::Format_RGB32);
    current_.fill(Qt::red);
  }
  QString PathOf(const char* name) const { return dir_.filePath(QLatin1StringView(name)); }
  QString Prefix(const QString& path) const { return QStringLiteral("Cannot load the picture %1: ").arg(path); }

  QTemporaryDir dir_;
  QImage current_;  // the picture before a load
};

// A pipe chosen in the dialog would stall the program until something wrote
// to it; a device would be read without end. Neither is opened.
TEST_F(PictureFileTest, OnlyARegularFileIsRead) {
  struct Row {
    const char* name;
    const char* file;
    bool (*make)(const QString& path);
    QString cause;
  };
  const Row rows[] = {
      {"a pipe", "pipe.bmp", [](const QString& path) { return mkfifo(QFile::encodeName(path).constData(), 0644) == 0; },
       QStringLiteral("it is not a regular file")},
      {"a link to an endless device", "zero.jpg",
       [](const QString& path) { return QFile::link(QStringLiteral("/dev/zero"), path); },
       QStringLiteral("it is not a regular file")},
      {"a folder", "folder.jpg", [](const QString& path) { return QDir().mkpath(path); },
       QStringLiteral("it is a folder, not a file")},
      {"no such file", "gone.jpg", [](const QString&) { return true; },
       QString::fromLocal8Bit(std::generic_category().message(ENOENT))},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString path = PathOf(row.file);
    ASSERT_TRUE(row.make(path));
    QImage picture = current_;
    const platform::Status status = app::LoadPictureFile(path, picture);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.message().toStdString(), (Prefix(path) + row.cause).toStdString());
    EXPECT_EQ(picture, current_);
  }
}

TEST_F(PictureFileTest, AnUnreadablePictureNamesTheRealCause) {
  const QString locked = PathOf("locked.bmp");
  ASSERT_TRUE(WriteAll(locked, GreyBmp(2, 2)));
  ASSERT_EQ(chmod(QFile::encodeName(locked).constData(), 0), 0);
  struct Row {
    const char* name;
    QString path;
    int error;
  };
  const Row rows[] = {
      {"no permission to read it", locked, EACCES},
      // A regular file whose reads fail as on a failing disk: this process's
      // memory, read from address 0, which is never mapped.
      {"its reads fail", QStringLiteral("/proc/self/mem"), EIO},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QImage picture = current_;
    platform::Status status = platform::Status::Ok();
    ASSERT_TRUE(RunWithoutAccessOverride([&] { status = app::LoadPictureFile(row.path, picture); }));
    EXPECT_EQ(status.message().toStdString(),
              (Prefix(row.path) + QString::fromLocal8Bit(std::generic_category().message(row.error))).toStdString());
    EXPECT_EQ(picture, current_);
  }
}

// A file that is not a picture, or not a whole one, gets the reader's own
// cause, also where its header gives a size (and the want of memory is
// looked into).
TEST_F(PictureFileTest, ABadFileGetsTheReadersCause) {
  struct Row {
    const char* name;
    QByteArray bytes;
  };
  const Row rows[] = {
      {"text", QByteArrayLiteral("these are not the pixels you are looking for")},
      {"a BMP header without its pixels", BmpHeader(640, 480)},
      {"a BMP header without its pixels, top-down", BmpHeader(640, -480)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString path = PathOf("bad.bmp");
    ASSERT_TRUE(WriteAll(path, row.bytes));
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    ASSERT_TRUE(reader.read().isNull());
    const QString cause = reader.errorString();
    QImage picture = current_;
    const platform::Status status = app::LoadPictureFile(path, picture);
    EXPECT_EQ(status.message().toStdString(), (Prefix(path) + cause).toStdString());
    EXPECT_EQ(picture, current_);
  }
}

// A BMP header gives a picture stored top row first a negative height; its
// size is checked, and given in a message, as the picture has it.
TEST_F(PictureFileTest, BmpSizesAreLimitedWhicheverWayTheRowsAreStored) {
  const QString sides = QStringLiteral(" it is too large (a BMP picture may be at most 16384 pixels a side)");
  const QString memory = QStringLiteral(" it is too large (more than %1 MB)").arg(QImageReader::allocationLimit());
  struct Row {
    const char* name;
    std::int32_t width;
    std::int32_t height;  // as the header gives it
    QString cause;        // empty: the picture loads
  };
  const Row rows[] = {
      {"the widest that loads", 16384, 1, {}},
      {"the tallest that loads", 1, 16384, {}},
      {"the tallest that loads, top-down", 1, -16384, {}},
      {"one pixel too wide", 16385, 1, QStringLiteral("at 16385 x 1 pixels") + sides},
      {"one pixel too tall", 1, 16385, QStringLiteral("at 1 x 16385 pixels") + sides},
      {"one pixel too tall, top-down", 1, -16385, QStringLiteral("at 1 x 16385 pixels (top-down)") + sides},
      {"far too wide", 20000, 20, QStringLiteral("at 20000 x 20 pixels") + sides},
      {"far too wide, top-down", 65597, -37, QStringLiteral("at 65597 x 37 pixels (top-down)") + sides},
      {"too many pixels", 12000, 12000, QStringLiteral("at 12000 x 12000 pixels") + memory},
      {"too many pixels, top-down", 12000, -12000, QStringLiteral("at 12000 x 12000 pixels (top-down)") + memory},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString path = PathOf("sized.bmp");
    // A refused picture is refused from its header alone.
    ASSERT_TRUE(
        WriteAll(path, row.cause.isEmpty() ? GreyBmp(row.width, row.height) : BmpHeader(row.width, row.height)));
    QImage picture = current_;
    const platform::Status status = app::LoadPictureFile(path, picture);
    if (row.cause.isEmpty()) {
      ASSERT_TRUE(status.ok()) << status.message().toStdString();
      EXPECT_EQ(picture.size(), QSize(row.width, std::abs(row.height)));
      EXPECT_EQ(picture.pixel(0, 0), qRgb(0x80, 0x80, 0x80));
    } else {
      EXPECT_EQ(status.message().toStdString(), (Prefix(path) + row.cause).toStdString());
      EXPECT_EQ(picture, current_);
    }
  }
}

// A phone stores a photograph as its sensor saw it and says in the EXIF
// Orientation tag how it was held; the picture loads the way every viewer
// shows it. The stored picture is 64 x 32 pixels.
TEST_F(PictureFileTest, PhotographsLoadUpright) {
  struct Row {
    std::uint16_t orientation;
    const char* meaning;
    Quarters upright;
  };
  const Row rows[] = {
      {1, "as stored", {"red", "green", "blue", "yellow"}},
      {2, "mirrored left to right", {"green", "red", "yellow", "blue"}},
      {3, "turned half round", {"yellow", "blue", "green", "red"}},
      {4, "mirrored top to bottom", {"blue", "yellow", "red", "green"}},
      {5, "mirrored about the top-left diagonal", {"red", "blue", "green", "yellow"}},
      {6, "to be turned clockwise", {"blue", "red", "yellow", "green"}},
      {7, "mirrored about the top-right diagonal", {"yellow", "green", "blue", "red"}},
      {8, "to be turned anticlockwise", {"green", "yellow", "red", "blue"}},
  };
  const QByteArray stored = QuartersJpeg(64, 32);
  ASSERT_FALSE(stored.isEmpty());
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "orientation " << row.orientation << ", " << row.meaning);
    const QString path = PathOf("photo.jpg");
    ASSERT_TRUE(WriteAll(path, WithExifOrientation(stored, row.orientation)));
    QImage picture = current_;
    const platform::Status status = app::LoadPictureFile(path, picture);
    ASSERT_TRUE(status.ok()) << status.message().toStdString();
    EXPECT_EQ(std::make_pair(picture.width(), picture.height()),
              row.orientation >= 5 ? std::make_pair(32, 64) : std::make_pair(64, 32));
    EXPECT_EQ(QuartersOf(picture), row.upright);
  }
}

// The size limit holds for a photograph to be turned, and the message gives
// the size that the picture would have upright.
TEST_F(PictureFileTest, TheSizeLimitHoldsForAPhotographToBeTurned) {
  const QByteArray huge = WithFrameSize(QuartersJpeg(64, 32), 16000, 12000);  // 768 MB decoded
  ASSERT_FALSE(huge.isEmpty());
  struct Row {
    std::uint16_t orientation;
    const char* size;
  };
  const Row rows[] = {{1, "16000 x 12000"}, {3, "16000 x 12000"}, {6, "12000 x 16000"}, {8, "12000 x 16000"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.orientation);
    const QString path = PathOf("huge.jpg");
    ASSERT_TRUE(WriteAll(path, WithExifOrientation(huge, row.orientation)));
    QImage picture = current_;
    const platform::Status status = app::LoadPictureFile(path, picture);
    EXPECT_EQ(status.message().toStdString(),
              (Prefix(path) + QStringLiteral("at %1 pixels it is too large (more than %2 MB)")
                                  .arg(QLatin1StringView(row.size))
                                  .arg(QImageReader::allocationLimit()))
                  .toStdString());
    EXPECT_EQ(picture, current_);
  }
}

// A quarter turn needs a second copy of the pixels; without memory for it
// the load fails with a message and the current picture stays. Mirroring
// and a half turn need none.
TEST_F(PictureFileTest, APhotographThatCannotBeTurnedForWantOfMemoryIsReported) {
  struct Row {
    std::uint16_t orientation;
    bool loads;
  };
  const Row rows[] = {{1, true}, {2, true}, {3, true}, {4, true}, {5, false}, {6, false}, {7, false}, {8, false}};
  const QByteArray stored = QuartersJpeg(64, 32);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.orientation);
    const QString path = PathOf("photo.jpg");
    ASSERT_TRUE(WriteAll(path, WithExifOrientation(stored, row.orientation)));
    QImage picture = current_;
    platform::RefuseMemoryRequestsAfter(0);
    const platform::Status status = app::LoadPictureFile(path, picture);
    platform::GrantAllMemoryRequests();
    if (row.loads) {
      EXPECT_TRUE(status.ok()) << status.message().toStdString();
      EXPECT_EQ(picture.size(), QSize(64, 32));
    } else {
      EXPECT_EQ(status.message().toStdString(),
                (Prefix(path) + QStringLiteral("there is not enough memory to turn it upright at 32 x 64 pixels"))
                    .toStdString());
      EXPECT_EQ(picture, current_);
    }
  }
}

// A picture for which memory runs out, while it is decoded or turned, is
// reported as such rather than as a bad file, and the current picture
// stays. Each row loads in a child process that may take only so much more
// memory.
TEST_F(PictureFileTest, APictureThatFindsNoMemoryIsReportedAsSuch) {
  if (!kMemoryLimitWorks) {
    GTEST_SKIP() << "the address sanitizer maps terabytes of shadow memory, so no memory limit can be set";
  }
  constexpr std::size_t kPictureBytes = std::size_t{4000} * 3000 * 4;  // 46 MB of 32-bit pixels
  constexpr std::size_t kSpare = std::size_t{16} << 20;                // for all else that a load takes
  const QByteArray plain = PlainJpeg(4000, 3000, false);
  const QByteArray progressive = PlainJpeg(4000, 3000, true);
  ASSERT_FALSE(plain.isEmpty());
  ASSERT_FALSE(progressive.isEmpty());
  const QString path = PathOf("large.jpg");
  const QString stays = QStringLiteral("; the current picture stays");
  struct Row {
    const char* name;
    QByteArray file;
    std::size_t headroom;
    QString outcome;
  };
  const Row rows[] = {
      {"no room for the pixels", plain, kSpare,
       Prefix(path) + QStringLiteral("there is not enough memory to decode it at 4000 x 3000 pixels") + stays},
      {"room for the pixels, not for the decoder's work", progressive, kPictureBytes + kSpare,
       Prefix(path) + QStringLiteral("there is not enough memory to decode it at 4000 x 3000 pixels") + stays},
      {"room for the pixels, not for turning them", WithExifOrientation(plain, 6), kPictureBytes + kSpare,
       Prefix(path) + QStringLiteral("there is not enough memory to turn it upright at 3000 x 4000 pixels") + stays},
      {"room for the decoder's work", progressive, 2 * kPictureBytes + kSpare, QStringLiteral("loaded 4000 x 3000")},
      {"room for turning", WithExifOrientation(plain, 6), 2 * kPictureBytes + kSpare,
       QStringLiteral("loaded 3000 x 4000")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(WriteAll(path, row.file));
    const LimitedChildOutcome outcome = RunWithMemoryLimit(row.headroom, [&] {
      QImage picture = current_;
      const platform::Status status = app::LoadPictureFile(path, picture);
      if (status.ok()) return QStringLiteral("loaded %1 x %2").arg(picture.width()).arg(picture.height()).toUtf8();
      return (status.message() + (picture == current_ ? stays : QStringLiteral("; the current picture is replaced")))
          .toUtf8();
    });
    ASSERT_TRUE(outcome.limited);
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(QString::fromUtf8(outcome.report).toStdString(), row.outcome.toStdString());
  }
}

}  // namespace
