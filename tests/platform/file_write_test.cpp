#include "platform/file_write.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/support/file_size_limit.h"
#include "tests/support/file_contents.h"

namespace {

TEST(WriteFileAtomically, CreatesAndReplacesWholeFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("out.bin"));

  ASSERT_TRUE(platform::WriteFileAtomically(path, QByteArray(100, 'a')).ok());
  EXPECT_EQ(ReadAll(path), QByteArray(100, 'a'));

  // A shorter content replaces a longer one entirely.
  ASSERT_TRUE(platform::WriteFileAtomically(path, QByteArrayLiteral("xyz")).ok());
  EXPECT_EQ(ReadAll(path), QByteArrayLiteral("xyz"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.bin")});
}

TEST(WriteFileAtomically, MissingFolderIsAnErrorNamingThePath) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("gone/out.bin"));
  const platform::Status status = platform::WriteFileAtomically(path, QByteArrayLiteral("data"));
  EXPECT_FALSE(status.ok());
  EXPECT_TRUE(status.message().contains(path)) << status.message().toStdString();
  EXPECT_FALSE(QFile::exists(path));
}

TEST(WriteFileAtomically, AFailedWriteKeepsTheOldFileAndLeavesNothingBehind) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("keep.bin"));
  ASSERT_TRUE(platform::WriteFileAtomically(path, QByteArrayLiteral("old")).ok());

  platform::Status status = platform::Status::Ok();
  {
    FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.ok());
    status = platform::WriteFileAtomically(path, QByteArray(64 * 1024, 'n'));
  }
  EXPECT_FALSE(status.ok());
  EXPECT_TRUE(status.message().contains(path)) << status.message().toStdString();
  EXPECT_EQ(ReadAll(path), QByteArrayLiteral("old"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.bin")});
}

}  // namespace
