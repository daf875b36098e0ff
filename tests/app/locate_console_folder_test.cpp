/*
 * Tests LocateConsoleFolder, which finds or creates the game's console materials folder at startup
 * and records it. The function first tries the path remembered in config.dat in the program
 * folder. If that fails, it asks through the open-file dialog for hl2.exe and looks for
 * cstrike/materials beside the chosen file. It then creates console there, writes a 117-byte
 * background01.vmt when the folder is new, and saves the path with CR LF. The StartupTest fixture
 * points the program folder and the global ConsolePath at temporary folders and swaps the dialog
 * and message box for recorders. The Flows table and the single tests then cover successes, quits
 * and failures that are reported while startup goes on.
 */
#include "app/locate_console_folder.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

#include "app/orvanelmod.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "tests/support/file_contents.h"
#include "tests/support/file_size_limit.h"

namespace {

using app::StartupResult;

// A program folder and a game folder in temporary folders; the dialog and
// the message box are replaced by recorders.
class StartupTest : public ::testing::Test {
 protected:
  // Both temporary folders must exist before anything is pointed at them; the global path is
  // cleared so an earlier test's result cannot leak in.
  void SetUp() override {
    ASSERT_TRUE(program_.isValid());
    ASSERT_TRUE(game_.isValid());
    orvanelmod::SetProgramFolder(program_.path());
    orvanelmod::ConsolePath.clear();
    // The previous handlers are kept so TearDown can put them back; the dialog recorder saves each
    // request and answers with answer_.
    previousDialog_ = platform::SetOpenFileHandler([this](const platform::OpenFileRequest& request) {
      requests_.push_back(request);
      // An empty answer_ stands for a cancelled dialog, as in the "dialog cancelled" row.
      return answer_;
    });
    previousBox_ = platform::SetMessageBoxHandler([this](const QString& text) { messages_ << text; });
  }
  void TearDown() override {
    platform::SetOpenFileHandler(previousDialog_);
    platform::SetMessageBoxHandler(previousBox_);
    // Restores the program folder and clears the global path so later tests start from nothing.
    orvanelmod::SetProgramFolder({});
    orvanelmod::ConsolePath.clear();
  }

  QString GamePath() const { return game_.path(); }
  QString Materials() const { return GamePath() + QStringLiteral("/cstrike/materials"); }
  QString Console() const { return Materials() + QStringLiteral("/console"); }
  QString Vmt() const { return Console() + QStringLiteral("/background01.vmt"); }
  QString ConfigPath() const { return program_.filePath(QStringLiteral("config.dat")); }

  // The dialog object starts with a stale file name; the Flows checks expect the request to arrive
  // with an empty name, so the function must clear it before asking.
  StartupResult Run() {
    platform::OpenFileDialog cm;
    cm.fileName = QStringLiteral("left from before");
    return app::LocateConsoleFolder(cm);
  }

  QTemporaryDir program_;
  QTemporaryDir game_;
  QString answer_;  // what the dialog hands back
  std::vector<platform::OpenFileRequest> requests_;
  QStringList messages_;

 private:
  platform::OpenFileHandler previousDialog_;
  platform::MessageBoxHandler previousBox_;
};

// Stale names a missing folder under the game folder; NamesAFile names an existing file rather
// than a folder.
enum class ConfigBefore { None, Empty, Remembered, Stale, NamesAFile };
enum class Tree { CstrikeOnly, Materials, Console };
enum class ConfigAfter { Unchanged, Absent, NewPath };

struct FlowRow {
  const char* name;
  ConfigBefore config;
  Tree tree;
  QString answer;  // %1 is the game folder
  bool dialog;
  QStringList messages;
  StartupResult result;
  bool vmtWritten;
  ConfigAfter configAfter;
};

TEST_F(StartupTest, Flows) {
  const QString noHl2 = QStringLiteral("Cant locate hl2.exe file. Quitting...");
  const QString noMaterials = QStringLiteral("Cant locate cstrike\\materials\\ folder. Quitting...");
  // Rows whose chosen file lies in the game folder succeed whatever the length or extension of its
  // name. Rows fail when cstrike/materials is missing beside the chosen file, including a file
  // inside cstrike itself, a file in the root folder and a bare name. A failed row with a Stale
  // config leaves config.dat untouched.
  const FlowRow rows[] = {
      {"remembered folder present", ConfigBefore::Remembered, Tree::Console, {}, false, {}, StartupResult::Ready, false,
       ConfigAfter::Unchanged},
      {"first run", ConfigBefore::None, Tree::Materials, QStringLiteral("%1/hl2.exe"), true, {}, StartupResult::Ready, true,
       ConfigAfter::NewPath},
      {"console folder present without material file", ConfigBefore::None, Tree::Console, QStringLiteral("%1/hl2.exe"),
       true, {}, StartupResult::Ready, false, ConfigAfter::NewPath},
      {"remembered folder deleted", ConfigBefore::Stale, Tree::Materials, QStringLiteral("%1/hl2.exe"), true, {},
       StartupResult::Ready, true, ConfigAfter::NewPath},
      {"remembered path names a file, not a folder", ConfigBefore::NamesAFile, Tree::Materials,
       QStringLiteral("%1/hl2.exe"), true, {}, StartupResult::Ready, true, ConfigAfter::NewPath},
      {"empty config.dat asks again", ConfigBefore::Empty, Tree::Materials, QStringLiteral("%1/hl2.exe"), true, {},
       StartupResult::Ready, true, ConfigAfter::NewPath},
      {"another seven-character name in the game folder", ConfigBefore::None, Tree::Materials,
       QStringLiteral("%1/abc.exe"), true, {}, StartupResult::Ready, true, ConfigAfter::NewPath},
      {"shorter name in the game folder", ConfigBefore::None, Tree::Materials, QStringLiteral("%1/hl2.sh"), true, {},
       StartupResult::Ready, true, ConfigAfter::NewPath},
      {"longer name in the game folder", ConfigBefore::None, Tree::Materials, QStringLiteral("%1/hl2_linux"), true, {},
       StartupResult::Ready, true, ConfigAfter::NewPath},
      {"longer name with an extension in the game folder", ConfigBefore::None, Tree::Materials,
       QStringLiteral("%1/launcher.exe"), true, {}, StartupResult::Ready, true, ConfigAfter::NewPath},
      {"one-character name in the game folder", ConfigBefore::None, Tree::Console, QStringLiteral("%1/h"), true, {},
       StartupResult::Ready, false, ConfigAfter::NewPath},
      {"dialog cancelled", ConfigBefore::None, Tree::Materials, QString(), true, {noHl2}, StartupResult::Quit, false,
       ConfigAfter::Absent},
      {"no cstrike/materials", ConfigBefore::Stale, Tree::CstrikeOnly, QStringLiteral("%1/hl2.exe"), true, {noMaterials},
       StartupResult::Quit, false, ConfigAfter::Unchanged},
      {"seven-character name, no cstrike/materials", ConfigBefore::None, Tree::CstrikeOnly,
       QStringLiteral("%1/abc.exe"), true, {noMaterials}, StartupResult::Quit, false, ConfigAfter::Absent},
      {"shorter name, no cstrike/materials", ConfigBefore::None, Tree::CstrikeOnly, QStringLiteral("%1/hl2.sh"), true,
       {noMaterials}, StartupResult::Quit, false, ConfigAfter::Absent},
      {"longer name, no cstrike/materials", ConfigBefore::Stale, Tree::CstrikeOnly, QStringLiteral("%1/hl2_linux"), true,
       {noMaterials}, StartupResult::Quit, false, ConfigAfter::Unchanged},
      {"a file in the game's cstrike folder is not in the game folder", ConfigBefore::None, Tree::Materials,
       QStringLiteral("%1/cstrike/hl2.exe"), true, {noMaterials}, StartupResult::Quit, false, ConfigAfter::Absent},
      {"file in the root folder, which holds no cstrike/materials", ConfigBefore::None, Tree::Materials,
       QStringLiteral("/h.exe"), true, {noMaterials}, StartupResult::Quit, false, ConfigAfter::Absent},
      {"bare name without a folder", ConfigBefore::None, Tree::Materials, QStringLiteral("hl2.exe"), true,
       {noMaterials}, StartupResult::Quit, false, ConfigAfter::Absent},
  };
  for (const FlowRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Fresh folders for every row.
    QDir(GamePath()).removeRecursively();
    QDir().mkpath(GamePath() + QStringLiteral("/cstrike"));
    if (row.tree != Tree::CstrikeOnly) QDir().mkpath(Materials());
    if (row.tree == Tree::Console) QDir().mkpath(Console());
    QFile::remove(ConfigPath());
    QByteArray configBefore;
    switch (row.config) {
      case ConfigBefore::None: break;
      case ConfigBefore::Empty: configBefore = ""; break;
      case ConfigBefore::Remembered: configBefore = Console().toLocal8Bit() + "\r\n"; break;
      case ConfigBefore::Stale: configBefore = (GamePath() + QStringLiteral("/gone/console")).toLocal8Bit() + "\r\n"; break;
      case ConfigBefore::NamesAFile:
        ASSERT_TRUE(WriteAll(GamePath() + QStringLiteral("/hl2.exe"), "MZ"));
        configBefore = (GamePath() + QStringLiteral("/hl2.exe")).toLocal8Bit() + "\r\n";
        break;
    }
    if (row.config != ConfigBefore::None) {
      ASSERT_TRUE(WriteAll(ConfigPath(), configBefore));
    }
    requests_.clear();
    messages_.clear();
    // Only answers with %1 get the game folder; /h.exe, the bare name and the empty answer are
    // used as written.
    answer_ = row.answer.contains(QStringLiteral("%1")) ? row.answer.arg(GamePath()) : row.answer;
    // Cleared again because a previous Ready row set it.
    orvanelmod::ConsolePath.clear();

    EXPECT_EQ(Run(), row.result);

    // ASSERT stops the row before requests_[0] is read when no dialog was recorded.
    ASSERT_EQ(requests_.size(), row.dialog ? 1u : 0u);
    if (row.dialog) {
      EXPECT_EQ(requests_[0].title, QStringLiteral("Locate Your hl2.exe file."));
      EXPECT_EQ(requests_[0].filter, QStringLiteral("hl2.exe (hl2.exe)|hl2.exe"));
      EXPECT_TRUE(requests_[0].fileName.isEmpty());
    }
    EXPECT_EQ(messages_, row.messages);
    if (row.result == StartupResult::Ready) {
      EXPECT_EQ(orvanelmod::ConsolePath, Console());
      EXPECT_TRUE(QFileInfo(Console()).isDir());
    } else if (row.tree == Tree::Materials) {
      EXPECT_FALSE(QFileInfo::exists(Console()));
    }
    // The material file is written only when the console folder had to be created; rows whose tree
    // already held console expect no file.
    if (row.vmtWritten) {
      EXPECT_EQ(ReadAll(Vmt()).size(), 117);
    } else {
      EXPECT_FALSE(QFileInfo::exists(Vmt()));
    }
    switch (row.configAfter) {
      case ConfigAfter::Unchanged: EXPECT_EQ(ReadAll(ConfigPath()), configBefore); break;
      case ConfigAfter::Absent: EXPECT_FALSE(QFileInfo::exists(ConfigPath())); break;
      // The saved config is exactly the console path in local 8-bit encoding followed by CR LF.
      case ConfigAfter::NewPath: EXPECT_EQ(ReadAll(ConfigPath()), Console().toLocal8Bit() + "\r\n"); break;
    }
  }
}

// The cstrike/materials folder beside a chosen file, by the shape of its name.
TEST(MaterialsFolderBeside, IsInTheChosenFilesFolder) {
  struct Row {
    const char* name;
    QString chosen;
    QString materials;
  };
  // The folder is taken from the chosen path up to its last separator, so the file name's length
  // plays no part. A trailing separator keeps the whole path as the folder, a relative folder
  // stays relative, and a name with no folder, or no name, gives an empty result.
  const Row rows[] = {
      {"hl2.exe", QStringLiteral("/games/hl2/hl2.exe"), QStringLiteral("/games/hl2/cstrike/materials")},
      {"shorter name", QStringLiteral("/games/hl2/hl2.sh"), QStringLiteral("/games/hl2/cstrike/materials")},
      {"longer name", QStringLiteral("/games/hl2/hl2_linux"), QStringLiteral("/games/hl2/cstrike/materials")},
      {"one character", QStringLiteral("/games/hl2/h"), QStringLiteral("/games/hl2/cstrike/materials")},
      {"a file in the root folder", QStringLiteral("/hl2.exe"), QStringLiteral("/cstrike/materials")},
      {"a short file in the root folder", QStringLiteral("/h"), QStringLiteral("/cstrike/materials")},
      {"a name that ends in a separator", QStringLiteral("/games/hl2/"), QStringLiteral("/games/hl2/cstrike/materials")},
      {"a relative name keeps its folder", QStringLiteral("hl2/hl2.exe"), QStringLiteral("hl2/cstrike/materials")},
      {"a bare name has no folder", QStringLiteral("hl2.exe"), QString()},
      {"empty", QString(), QString()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Compared as std::string so a failure prints both paths as text.
    EXPECT_EQ(app::MaterialsFolderBeside(row.chosen).toStdString(), row.materials.toStdString());
  }
}

TEST_F(StartupTest, RememberedFolderIsUsedExactlyAsStored) {
  // A line that ends in a separator and spaces names an existing folder too.
  QDir().mkpath(Console());
  // The trailing separator and space are kept, and the folder with that name is created, so the
  // stored line names a real folder.
  const QString remembered = Console() + QStringLiteral("/ ");
  QDir().mkpath(remembered);
  ASSERT_TRUE(WriteAll(ConfigPath(), remembered.toLocal8Bit() + "\r\n"));
  EXPECT_EQ(Run(), StartupResult::Ready);
  // The path is used without trimming, spaces and separator included, and no dialog is shown.
  EXPECT_EQ(orvanelmod::ConsolePath, remembered);
  EXPECT_TRUE(requests_.empty());
}

TEST_F(StartupTest, ConfigIsThePathAndCrLf) {
  // The same path length as the example D:\Games\HL2\cstrike\materials\console:
  // a 12-character game folder gives a 38-character path and 40 bytes.
  QTemporaryDir shortGame(QStringLiteral("/tmp/gXXXXXX"));
  // /tmp/g plus six random characters is 12 characters; adding /cstrike/materials/console (26)
  // gives 38, and CR LF makes 40 bytes. The test is skipped when the temporary folder cannot have
  // that length.
  if (!shortGame.isValid() || shortGame.path().size() != 12) GTEST_SKIP() << "no short temporary folder";
  QDir().mkpath(shortGame.path() + QStringLiteral("/cstrike/materials"));
  answer_ = shortGame.path() + QStringLiteral("/hl2.exe");

  EXPECT_EQ(Run(), StartupResult::Ready);
  const QByteArray config = ReadAll(ConfigPath());
  EXPECT_EQ(orvanelmod::ConsolePath.size(), 38);
  EXPECT_EQ(config.size(), 40);
  EXPECT_EQ(config, (shortGame.path() + QStringLiteral("/cstrike/materials/console")).toLocal8Bit() + "\r\n");
  EXPECT_EQ(ReadAll(shortGame.path() + QStringLiteral("/cstrike/materials/console/background01.vmt")).size(), 117);
}

TEST_F(StartupTest, ConsoleFolderThatCannotBeCreatedIsReportedAndEndsStartup) {
  // "materials" is a file: it passes the existence test, but nothing can be
  // created inside it.
  QDir().mkpath(GamePath() + QStringLiteral("/cstrike"));
  // A file named materials sits where the folder should be.
  ASSERT_TRUE(WriteAll(Materials(), "not a folder"));
  answer_ = GamePath() + QStringLiteral("/hl2.exe");

  EXPECT_EQ(Run(), StartupResult::Quit);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].startsWith(QStringLiteral("Cannot create folder ") + Console())) << messages_[0].toStdString();
  // Nothing is saved when the console folder cannot be made.
  EXPECT_FALSE(QFileInfo::exists(ConfigPath()));
}

// A symbolic link named console whose target is gone: the message says so
// and names where the link points; the link stays as it was and nothing is
// written.
TEST_F(StartupTest, BrokenLinkInPlaceOfTheConsoleFolderIsNamedAsSuch) {
  struct Row {
    const char* name;
    QString target;  // %1 is the game folder
  };
  // The relative target is resolved from the materials folder, three levels up, which lands
  // outside the game folder. The last row is a link that points at itself.
  const Row rows[] = {
      {"absolute target", QStringLiteral("%1/old-install/console")},
      {"relative target", QStringLiteral("../../../old-install/console")},
      {"target inside a file", QStringLiteral("%1/hl2.exe/console")},
      {"link to itself", QStringLiteral("console")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QDir(GamePath()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(Materials()));
    ASSERT_TRUE(WriteAll(GamePath() + QStringLiteral("/hl2.exe"), "MZ"));
    QFile::remove(ConfigPath());
    // The message must quote the target exactly as stored, so the relative form is kept rather
    // than resolved.
    const QString target = row.target.contains(QStringLiteral("%1")) ? row.target.arg(GamePath()) : row.target;
    std::error_code linked;
    std::filesystem::create_symlink(QFile::encodeName(target).toStdString(), QFile::encodeName(Console()).toStdString(),
                                    linked);
    ASSERT_FALSE(linked) << linked.message();
    answer_ = GamePath() + QStringLiteral("/hl2.exe");
    messages_.clear();

    EXPECT_EQ(Run(), StartupResult::Quit);

    EXPECT_EQ(messages_.join(QLatin1Char('\n')).toStdString(),
              QStringLiteral("Cannot create folder %1: it is a broken symbolic link to %2")
                  .arg(Console(), target)
                  .toStdString());
    // read_symlink shows the link still exists with its original target, so the function neither
    // removed nor replaced it.
    std::error_code unread;
    EXPECT_EQ(std::filesystem::read_symlink(QFile::encodeName(Console()).toStdString(), unread).string(),
              QFile::encodeName(target).toStdString())
        << "the link is left as it was";
    EXPECT_FALSE(QFileInfo::exists(Vmt()));
    EXPECT_FALSE(QFileInfo::exists(ConfigPath()));
  }
}

TEST_F(StartupTest, MaterialFileThatCannotBeWrittenIsReportedAndStartupGoesOn) {
  // Room for config.dat (the console path and CR LF) but not for the
  // 117-byte material file: the console folder is made, the material file's
  // write fails.
  QDir().mkpath(Materials());
  answer_ = GamePath() + QStringLiteral("/hl2.exe");
  // 116 bytes leave room for config.dat, which is the path plus two bytes, but not for the
  // 117-byte material file; the ASSERT_LE below skips nothing and fails if the path is too long.
  constexpr rlim_t kRoom = 116;
  ASSERT_LE(static_cast<rlim_t>(Console().toLocal8Bit().size() + 2), kRoom)
      << "the temporary folder's path is too long for this test";
  // Starts at Quit so the later check fails unless Run set Ready.
  StartupResult result = StartupResult::Quit;
  {
    // The limit lasts only for this block, so the file reads that follow are not limited.
    FileSizeLimit room(kRoom);
    ASSERT_TRUE(room.ok());
    result = Run();
  }

  EXPECT_EQ(result, StartupResult::Ready);
  EXPECT_EQ(orvanelmod::ConsolePath, Console());
  EXPECT_TRUE(QFileInfo(Console()).isDir());
  EXPECT_FALSE(QFileInfo::exists(Vmt()));
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].startsWith(QStringLiteral("Cannot write ") + Vmt() + QStringLiteral(": ")))
      << messages_[0].toStdString();
  // config.dat is still written after the material file fails.
  EXPECT_EQ(ReadAll(ConfigPath()), Console().toLocal8Bit() + "\r\n");
}

TEST_F(StartupTest, ConfigThatCannotBeWrittenIsReportedAndStartupGoesOn) {
  const QString notAFolder = program_.filePath(QStringLiteral("plain"));
  ASSERT_TRUE(WriteAll(notAFolder, "x"));
  // Program folder set to a plain file, so config.dat cannot be created under it.
  orvanelmod::SetProgramFolder(notAFolder);
  QDir().mkpath(Materials());
  answer_ = GamePath() + QStringLiteral("/hl2.exe");

  EXPECT_EQ(Run(), StartupResult::Ready);
  EXPECT_EQ(orvanelmod::ConsolePath, Console());
  // The material file is written even though saving the path fails.
  EXPECT_EQ(ReadAll(Vmt()).size(), 117);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].contains(notAFolder + QStringLiteral("/config.dat"))) << messages_[0].toStdString();
}

TEST_F(StartupTest, UnreadableConfigIsReportedThenTheGameIsAskedFor) {
  // A folder named config.dat exists where the file should be, so reading and later replacing it
  // both fail.
  ASSERT_TRUE(QDir(program_.path()).mkdir(QStringLiteral("config.dat")));
  QDir().mkpath(Materials());
  answer_ = GamePath() + QStringLiteral("/hl2.exe");

  EXPECT_EQ(Run(), StartupResult::Ready);
  EXPECT_EQ(requests_.size(), 1u);
  EXPECT_EQ(orvanelmod::ConsolePath, Console());
  // One message for reading it, one for failing to replace it.
  ASSERT_EQ(messages_.size(), 2);
  EXPECT_TRUE(messages_[0].contains(ConfigPath())) << messages_[0].toStdString();
  EXPECT_TRUE(messages_[1].contains(ConfigPath())) << messages_[1].toStdString();
  // The folder is left in place; only messages record the failures.
  EXPECT_TRUE(QFileInfo(ConfigPath()).isDir());
}

// A disk that takes no more bytes when the console folder is made: neither
// the material file nor config.dat is left empty, and both are reported.
TEST_F(StartupTest, FullDiskWhenTheConsoleFolderIsMadeLeavesNoEmptyFile) {
  QDir().mkpath(Materials());
  answer_ = GamePath() + QStringLiteral("/hl2.exe");
  StartupResult result = StartupResult::Quit;
  {
    // With a limit of 0 no file can take a byte, but folders can still be made.
    FileSizeLimit noRoom(0);
    ASSERT_TRUE(noRoom.ok());
    result = Run();
  }
  EXPECT_EQ(result, StartupResult::Ready);
  EXPECT_TRUE(QFileInfo(Console()).isDir());
  // An empty listing, hidden entries included, shows that a failed write leaves no empty or
  // partial file behind.
  EXPECT_EQ(QDir(Console())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .join(QStringLiteral(", "))
                .toStdString(),
            "");
  EXPECT_FALSE(QFileInfo::exists(ConfigPath()));
  // The material file is reported first, then config.dat, matching the order in which they are
  // written.
  ASSERT_EQ(messages_.size(), 2);
  EXPECT_TRUE(messages_[0].startsWith(QStringLiteral("Cannot write ") + Vmt() + QStringLiteral(": ")))
      << messages_[0].toStdString();
  EXPECT_TRUE(messages_[1].startsWith(QStringLiteral("Cannot write ") + ConfigPath() + QStringLiteral(": ")))
      << messages_[1].toStdString();
}

// A pipe named config.dat neither stalls start-up nor locks the user out:
// it is reported, the game is asked for, and a real config.dat replaces it.
TEST_F(StartupTest, PipeAsConfigIsReportedThenReplaced) {
  // A named pipe with no writer would block a plain read open, so the function must check the file
  // type before opening it.
  ASSERT_EQ(mkfifo(QFile::encodeName(ConfigPath()).constData(), 0644), 0);
  QDir().mkpath(Materials());
  answer_ = GamePath() + QStringLiteral("/hl2.exe");

  EXPECT_EQ(Run(), StartupResult::Ready);
  EXPECT_EQ(requests_.size(), 1u);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_EQ(messages_[0].toStdString(),
            QStringLiteral("Cannot read %1: it is not a regular file").arg(ConfigPath()).toStdString());
  // The pipe is replaced by a regular file holding the new path and CR LF.
  EXPECT_TRUE(QFileInfo(ConfigPath()).isFile());
  EXPECT_EQ(ReadAll(ConfigPath()), Console().toLocal8Bit() + "\r\n");
}

}  // namespace
