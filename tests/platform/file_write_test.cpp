#include "platform/file_write.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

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

TEST(WriteFileAtomically, ReadOnlyFolderKeepsTheOldFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("keep.bin"));
  ASSERT_TRUE(platform::WriteFileAtomically(path, QByteArrayLiteral("old")).ok());
  QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  if (QFileInfo(dir.path()).isWritable()) GTEST_SKIP() << "running with rights that ignore permissions";

  EXPECT_FALSE(platform::WriteFileAtomically(path, QByteArrayLiteral("new")).ok());
  QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(ReadAll(path), QByteArrayLiteral("old"));
}

}  // namespace
