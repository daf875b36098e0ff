#include "app/picture_file.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <gtest/gtest.h>
#include <system_error>

#include "tests/support/file_contents.h"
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
  const QString path = PathOf("locked.bmp");
  ASSERT_TRUE(WriteAll(path, GreyBmp(2, 2)));
  ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0), 0);
  QImage picture = current_;
  platform::Status status = platform::Status::Ok();
  ASSERT_TRUE(RunWithoutAccessOverride([&] { status = app::LoadPictureFile(path, picture); }));
  EXPECT_EQ(status.message().toStdString(),
            (Prefix(path) + QString::fromLocal8Bit(std::generic_category().message(EACCES))).toStdString());
  EXPECT_EQ(picture, current_);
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
    ASSERT_TRUE(WriteAll(path, row.cause.isEmpty() ? GreyBmp(row.width, row.height) : BmpHeader(row.width, row.height)));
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

}  // namespace
