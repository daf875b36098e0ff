#include "app/picture_file.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdint>
#include <gtest/gtest.h>
#include <system_error>

#include "tests/support/file_contents.h"
#include "tests/support/without_access_override.h"

namespace {

// A 32-bit uncompressed BMP file of `width` x `height` mid-grey pixels.
QByteArray GreyBmp(std::uint32_t width, std::uint32_t height) {
  const std::uint32_t pixelBytes = width * height * 4;
  QByteArray bytes(54, '\0');
  auto put32 = [&bytes](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, 54 + pixelBytes);
  put32(10, 54);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  bytes[26] = 1;   // planes
  bytes[28] = 32;  // bits per pixel
  put32(34, pixelBytes);
  return bytes + QByteArray(static_cast<qsizetype>(pixelBytes), '\x80');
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

TEST_F(PictureFileTest, BmpSidesAreLimited) {
  struct Row {
    const char* name;
    std::uint32_t width;
    std::uint32_t height;
    bool loads;
  };
  const Row rows[] = {
      {"the widest that loads", 16384, 1, true},
      {"the tallest that loads", 1, 16384, true},
      {"one pixel too wide", 16385, 1, false},
      {"one pixel too tall", 1, 16385, false},
      {"far too wide", 20000, 20, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString path = PathOf("wide.bmp");
    ASSERT_TRUE(WriteAll(path, GreyBmp(row.width, row.height)));
    QImage picture = current_;
    const platform::Status status = app::LoadPictureFile(path, picture);
    if (row.loads) {
      ASSERT_TRUE(status.ok()) << status.message().toStdString();
      EXPECT_EQ(picture.size(), QSize(static_cast<int>(row.width), static_cast<int>(row.height)));
      EXPECT_EQ(picture.pixel(0, 0), qRgb(0x80, 0x80, 0x80));
    } else {
      const QString cause = QStringLiteral("at %1 x %2 pixels it is too large (a BMP picture may be at most 16384 "
                                           "pixels a side)")
                                .arg(row.width)
                                .arg(row.height);
      EXPECT_EQ(status.message().toStdString(), (Prefix(path) + cause).toStdString());
      EXPECT_EQ(picture, current_);
    }
  }
}

}  // namespace
