/*
 * Tests the config and material helpers of orvanelmod against real files in a temporary program
 * folder. The fixture points the program folder at a fresh temporary directory and seeds the
 * global ConsolePath, so LoadConfig, SaveConfig and WriteVmt all act on shared global state that
 * TearDown then clears. LoadConfig fills ConsolePath from the first CR-ended line of config.dat,
 * SaveConfig writes it back as one CR LF line, and WriteVmt writes a fixed material file into the
 * ConsolePath folder. Each failure tested comes back as a platform::Status whose message names the
 * file.
 */
#include "app/orvanelmod.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <system_error>

#include "tests/support/file_contents.h"
#include "tests/support/file_size_limit.h"

namespace {

class OrvanelModTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program_.isValid());
    orvanelmod::SetProgramFolder(program_.path());
    // A non-empty value here lets the tests that expect an empty ConsolePath show that LoadConfig
    // clears it rather than leaving it untouched.
    orvanelmod::ConsolePath = QStringLiteral("left over");
  }
  void TearDown() override {
    // Both are globals shared by every test; resetting them keeps one test's folder or path from
    // reaching the next.
    orvanelmod::SetProgramFolder({});
    orvanelmod::ConsolePath.clear();
  }
  QString ConfigPath() const { return program_.filePath(QStringLiteral("config.dat")); }

  QTemporaryDir program_;
};

TEST_F(OrvanelModTest, ConfigFileLiesInTheProgramFolder) {
  EXPECT_EQ(orvanelmod::ConfigFilePath(), program_.path() + QDir::separator() + QStringLiteral("config.dat"));
}

TEST_F(OrvanelModTest, LoadConfigTakesTheFirstLine) {
  struct Row {
    const char* name;
    QByteArray content;
    QString expected;
  };
  // Only CR ends a line: "/a\n/b\r\n" yields "/a\n/b", and trailing spaces and separators stay, so
  // the path is taken byte for byte up to the first CR.
  const Row rows[] = {
      {"one line with CR LF", "/games/hl2/cstrike/materials/console\r\n",
       QStringLiteral("/games/hl2/cstrike/materials/console")},
      {"no line end", "/games/x", QStringLiteral("/games/x")},
      {"only the first of two lines", "/first\r\n/second\r\n", QStringLiteral("/first")},
      {"CR alone ends the line", "/first\r/second", QStringLiteral("/first")},
      {"LF alone belongs to the line", "/a\n/b\r\n", QStringLiteral("/a\n/b")},
      {"trailing separator and spaces kept", "/games/x/  \r\n", QStringLiteral("/games/x/  ")},
      {"empty file", "", QString()},
      {"empty first line", "\r\n/ignored\r\n", QString()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(WriteAll(ConfigPath(), row.content));
    // Reset before each row so that an empty expected value shows the previous row's result was
    // overwritten, not carried over.
    orvanelmod::ConsolePath = QStringLiteral("stale");
    EXPECT_TRUE(orvanelmod::LoadConfig().ok());
    EXPECT_EQ(orvanelmod::ConsolePath, row.expected);
  }
}

TEST_F(OrvanelModTest, LoadConfigWithoutFileGivesEmptyPath) {
  EXPECT_TRUE(orvanelmod::LoadConfig().ok());
  EXPECT_TRUE(orvanelmod::ConsolePath.isEmpty());
}

TEST_F(OrvanelModTest, UnreadableConfigIsReportedWithItsPath) {
  // A folder named config.dat exists but cannot be read as a file.
  ASSERT_TRUE(QDir(program_.path()).mkdir(QStringLiteral("config.dat")));
  const platform::Status status = orvanelmod::LoadConfig();
  EXPECT_FALSE(status.ok());
  EXPECT_TRUE(status.message().contains(ConfigPath())) << status.message().toStdString();
  EXPECT_TRUE(orvanelmod::ConsolePath.isEmpty());
}

// A config.dat that is no regular file, or far larger than one line, is
// refused with a message at once: a pipe would wait for a writer and a
// device would be read without end.
TEST_F(OrvanelModTest, LoadConfigReadsOnlyARegularFileOfBoundedSize) {
  struct Row {
    const char* name;
    bool (*make)(const QString& path);
    QString cause;
  };
  const Row rows[] = {
      {"a pipe", [](const QString& path) { return mkfifo(QFile::encodeName(path).constData(), 0644) == 0; },
       QStringLiteral("it is not a regular file")},
      {"a link to an endless device",
       [](const QString& path) { return QFile::link(QStringLiteral("/dev/zero"), path); },
       QStringLiteral("it is not a regular file")},
      {"one byte more than a config.dat may hold",
       [](const QString& path) {
         // The 10-byte first line plus kConfigMaxBytes - 9 filler bytes makes kConfigMaxBytes + 1
         // in all, one byte over the limit.
         return WriteAll(path, "/games/x\r\n" + QByteArray(orvanelmod::kConfigMaxBytes - 9, 'x'));
       },
       QStringLiteral("it is larger than %1 bytes").arg(orvanelmod::kConfigMaxBytes)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(row.make(ConfigPath()));
    orvanelmod::ConsolePath = QStringLiteral("stale");
    const platform::Status status = orvanelmod::LoadConfig();
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.message().toStdString(),
              QStringLiteral("Cannot read %1: %2").arg(ConfigPath(), row.cause).toStdString());
    EXPECT_TRUE(orvanelmod::ConsolePath.isEmpty());
    // Each row makes a different kind of entry at the same path, so the previous one must be gone
    // first.
    ASSERT_TRUE(QFile::remove(ConfigPath()));
  }
}

TEST_F(OrvanelModTest, LoadConfigTakesAFileOfTheLargestSize) {
  // 10 bytes of first line plus kConfigMaxBytes - 10 filler is exactly the limit, which must still
  // load.
  ASSERT_TRUE(WriteAll(ConfigPath(), "/games/x\r\n" + QByteArray(orvanelmod::kConfigMaxBytes - 10, 'x')));
  EXPECT_TRUE(orvanelmod::LoadConfig().ok());
  EXPECT_EQ(orvanelmod::ConsolePath, QStringLiteral("/games/x"));
}

TEST_F(OrvanelModTest, SaveConfigOnAFullDiskKeepsTheOldFileAndSaysSo) {
  const QByteArray old = "D:\\Games\\HL2\\cstrike\\materials\\console\r\n";
  // The literal is 38 bytes of path plus CR LF; the assert makes sure the bytes compared after the
  // failed save are the ones meant.
  ASSERT_EQ(old.size(), 40);
  ASSERT_TRUE(WriteAll(ConfigPath(), old));
  orvanelmod::ConsolePath = QStringLiteral("/games/hl2/cstrike/materials/console");
  platform::Status status = platform::Status::Ok();
  {
    // The limit holds only inside this block, so the checks below read and list the folder without
    // it; the expected message carries the EFBIG text.
    FileSizeLimit noRoom(0);
    ASSERT_TRUE(noRoom.ok());
    status = orvanelmod::SaveConfig();
  }
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message().toStdString(),
            QStringLiteral("Cannot write %1: %2")
                .arg(ConfigPath(), QString::fromLocal8Bit(std::generic_category().message(EFBIG)))
                .toStdString());
  EXPECT_EQ(ReadAll(ConfigPath()), old);
  // Only config.dat may remain: no partly written or extra file is left beside it.
  EXPECT_EQ(QDir(program_.path()).entryList(QDir::Files), QStringList{QStringLiteral("config.dat")});
}

TEST_F(OrvanelModTest, SaveConfigWritesOneLineEndingCrLf) {
  orvanelmod::ConsolePath = QStringLiteral("/srv/Spiele/Jörg/cstrike/materials/console");
  ASSERT_TRUE(orvanelmod::SaveConfig().ok());
  const QByteArray bytes = ReadAll(ConfigPath());
  // The path is written in the local 8-bit encoding, so the non-ASCII letter must survive both the
  // save and the reload below.
  EXPECT_EQ(bytes, orvanelmod::ConsolePath.toLocal8Bit() + "\r\n");
  EXPECT_EQ(bytes.right(2), QByteArrayLiteral("\x0D\x0A"));

  orvanelmod::ConsolePath.clear();
  ASSERT_TRUE(orvanelmod::LoadConfig().ok());
  EXPECT_EQ(orvanelmod::ConsolePath, QStringLiteral("/srv/Spiele/Jörg/cstrike/materials/console"));
}

TEST_F(OrvanelModTest, SaveConfigReplacesALongerFileWhole) {
  // A 300-byte first line and a second line make the old file longer than the new content, so any
  // old byte left past the new text would show in the comparison.
  ASSERT_TRUE(WriteAll(ConfigPath(), QByteArray(300, 'x') + "\r\nmore\r\n"));
  orvanelmod::ConsolePath = QStringLiteral("/g/cstrike/materials/console");
  ASSERT_TRUE(orvanelmod::SaveConfig().ok());
  EXPECT_EQ(ReadAll(ConfigPath()), QByteArrayLiteral("/g/cstrike/materials/console\r\n"));
  EXPECT_EQ(QDir(program_.path()).entryList(QDir::Files), QStringList{QStringLiteral("config.dat")});
}

TEST_F(OrvanelModTest, SaveConfigFailureNamesTheFileAndKeepsTheOldOne) {
  // The program folder is a plain file: nothing can be created inside it.
  const QString notAFolder = program_.filePath(QStringLiteral("plain"));
  ASSERT_TRUE(WriteAll(notAFolder, "x"));
  // With the program folder pointing at a plain file, config.dat cannot be created; the message
  // must name ConfigFilePath, which now lies under that file.
  orvanelmod::SetProgramFolder(notAFolder);
  orvanelmod::ConsolePath = QStringLiteral("/g/cstrike/materials/console");
  const platform::Status status = orvanelmod::SaveConfig();
  EXPECT_FALSE(status.ok());
  EXPECT_TRUE(status.message().contains(orvanelmod::ConfigFilePath())) << status.message().toStdString();
  EXPECT_EQ(ReadAll(notAFolder), QByteArrayLiteral("x"));
}

TEST_F(OrvanelModTest, WriteVmtWritesTheMaterialTextByteForByte) {
  QTemporaryDir console;
  ASSERT_TRUE(console.isValid());
  // WriteVmt puts background01.vmt inside the folder named by ConsolePath.
  orvanelmod::ConsolePath = console.path();
  ASSERT_TRUE(orvanelmod::WriteVmt().ok());

  const QByteArray bytes = ReadAll(console.filePath(QStringLiteral("background01.vmt")));
  // TAB is 0x09, the quote 0x22, every line ends with CR LF (0x0D 0x0A).
  const QByteArray expected =
      "\"UnlitGeneric\"\r\n"
      "{\r\n"
      "\t\"$basetexture\" \"console/background01\"\r\n"
      "\t\"$vertexcolor\" 1\r\n"
      "\t\"$no_fullbright\" 1\r\n"
      "\t\"$ignorez\" 1\r\n"
      "}\r\n";
  // Line lengths 16, 3, 40, 19, 21, 15 and 3 sum to 117; byte 19 is the tab opening the third
  // line, and bytes 113 onward are the sixth line's LF followed by the closing brace line.
  EXPECT_EQ(bytes.size(), 117);
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(bytes.count("\r\n"), 7);
  EXPECT_EQ(bytes.at(0), '\x22');
  EXPECT_EQ(bytes.at(19), '\x09');
  EXPECT_EQ(bytes.mid(113), QByteArrayLiteral("\n}\r\n"));
}

TEST_F(OrvanelModTest, WriteVmtNeverChangesAnExistingFile) {
  QTemporaryDir console;
  ASSERT_TRUE(console.isValid());
  const QString vmt = console.filePath(QStringLiteral("background01.vmt"));
  ASSERT_TRUE(WriteAll(vmt, "mine"));
  orvanelmod::ConsolePath = console.path();
  // An existing file still counts as success and is left exactly as it was.
  ASSERT_TRUE(orvanelmod::WriteVmt().ok());
  EXPECT_EQ(ReadAll(vmt), QByteArrayLiteral("mine"));
}

TEST_F(OrvanelModTest, WriteVmtIntoAMissingFolderIsReported) {
  orvanelmod::ConsolePath = program_.filePath(QStringLiteral("gone"));
  const platform::Status status = orvanelmod::WriteVmt();
  EXPECT_FALSE(status.ok());
  EXPECT_TRUE(status.message().contains(QStringLiteral("background01.vmt"))) << status.message().toStdString();
  // The failed write must not create the missing folder.
  EXPECT_FALSE(QFileInfo::exists(orvanelmod::ConsolePath));
}

}  // namespace
