#include "platform/file_write.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tests/support/deep_folder.h"
#include "tests/support/file_contents.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/system_call_filter.h"
#include "tests/support/without_access_override.h"

namespace {

// The message of a write that failed for the system's reason `error`.
std::string FailureMessage(const QString& path, int error) {
  return QStringLiteral("Cannot write %1: %2")
      .arg(path, QString::fromLocal8Bit(std::generic_category().message(error)))
      .toStdString();
}

// Every name in the folder, sorted: files, folders, links, hidden ones too.
std::vector<std::string> FilesIn(const QString& folder) {
  std::vector<std::string> names;
  for (const QString& name : QDir(folder).entryList(
           QDir::Files | QDir::Dirs | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
    names.push_back(name.toStdString());
  }
  return names;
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

TEST(WriteFileAtomically, PiecesAreWrittenOneAfterTheOther) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("out.bin"));
  const QByteArray big(70000, 'b');
  ASSERT_TRUE(platform::WriteFileAtomically(path, {QByteArrayView("head"), QByteArrayView(), QByteArrayView(big),
                                                   QByteArrayView("tail")})
                  .ok());
  EXPECT_EQ(ReadAll(path), QByteArrayLiteral("head") + big + QByteArrayLiteral("tail"));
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

// Every byte that does not reach the file makes the write fail: a small
// content held back in a buffer as much as a large one cut short part-way.
TEST(WriteFileAtomically, BytesThatDoNotAllReachTheFileAreAFailureThatKeepsTheOldFile) {
  struct Row {
    const char* name;
    rlim_t room;  // bytes a file may grow to
    qsizetype size;
  };
  const Row rows[] = {
      {"60 bytes, no room at all", 0, 60},
      {"117 bytes, no room at all", 0, 117},
      {"16,000 bytes, no room at all", 0, 16000},
      {"17,000 bytes, no room at all", 0, 17000},
      {"first write short, the next refused", 4096, 64 * 1024},
      {"one byte too many", 5000, 5001},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("config.dat"));
    ASSERT_TRUE(WriteAll(path, QByteArrayLiteral("/games/hl2/cstrike/materials/console\r\n")));

    platform::Status status = platform::Status::Ok();
    {
      FileSizeLimit limit(row.room);
      ASSERT_TRUE(limit.ok());
      status = platform::WriteFileAtomically(path, QByteArray(row.size, 'n'));
    }
    EXPECT_FALSE(status.ok());
    // The cause is the system's own (here: the file-size limit), not a guess.
    EXPECT_EQ(status.message().toStdString(), FailureMessage(path, EFBIG));
    EXPECT_EQ(ReadAll(path), QByteArrayLiteral("/games/hl2/cstrike/materials/console\r\n"));
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"config.dat"});
  }
}

TEST(WriteFileAtomically, AContentThatJustFitsIsWritten) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("fits.bin"));
  platform::Status status = platform::Status::Ok();
  {
    FileSizeLimit limit(5000);
    ASSERT_TRUE(limit.ok());
    status = platform::WriteFileAtomically(path, QByteArray(5000, 'f'));
  }
  EXPECT_TRUE(status.ok()) << status.message().toStdString();
  EXPECT_EQ(ReadAll(path), QByteArray(5000, 'f'));
}

// Each step that can lose the bytes (the writes, the sync to the disk, the
// close, the rename) is checked, and its failure names the system's cause.
TEST(WriteFileAtomically, EveryFailedStepIsReportedWithItsCause) {
  struct Row {
    const char* name;
    std::vector<long> calls;
    int error;
  };
  const Row rows[] = {
      {"no space left on the disk", {SYS_write}, ENOSPC},
      {"sync to the disk fails", {SYS_fsync, SYS_fdatasync}, EIO},
      {"close reports the disk quota", {SYS_close}, EDQUOT},
      {"rename refused", RenameSystemCalls(), EXDEV},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("background01.vtf"));
    ASSERT_TRUE(WriteAll(path, QByteArrayLiteral("the texture of an earlier build")));

    const ChildOutcome outcome = RunWithSystemCallFilter(row.calls, row.error, [&path] {
      const platform::Status status = platform::WriteFileAtomically(path, QByteArray(1000, 'n'));
      return status.ok() ? QByteArrayLiteral("written") : status.message().toUtf8();
    });
    if (!outcome.supported) GTEST_SKIP() << "no system-call filter on this machine";
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.report.toStdString(), FailureMessage(path, row.error));
    EXPECT_EQ(ReadAll(path), QByteArrayLiteral("the texture of an earlier build"));
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"background01.vtf"});
  }
}

// A program killed in the middle of the rename leaves its unfinished file
// behind; the next write into that folder removes it, and every leftover of
// ours there, but nothing that only looks like one.
TEST(WriteFileAtomically, LeftoversOfAKilledWriteAreRemovedByTheNextWriteInThatFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("background01.vtf"));
  ASSERT_TRUE(WriteAll(path, QByteArrayLiteral("old")));

  const ChildOutcome killed = RunWithSystemCallFilter(RenameSystemCalls(), 0, [&path] {
    (void)platform::WriteFileAtomically(path, QByteArray(5000, 'k'));
    return QByteArrayLiteral("not killed");
  });
  if (!killed.supported) GTEST_SKIP() << "no system-call filter on this machine";
  ASSERT_TRUE(killed.killed);
  EXPECT_EQ(ReadAll(path), QByteArrayLiteral("old"));
  const std::vector<std::string> afterKill = FilesIn(dir.path());
  ASSERT_EQ(afterKill.size(), 2u);
  const QString leftover = QString::fromStdString(afterKill[0] == "background01.vtf" ? afterKill[1] : afterKill[0]);
  EXPECT_TRUE(leftover.startsWith(QStringLiteral("background01.vtf."))) << leftover.toStdString();
  EXPECT_EQ(QFileInfo(dir.filePath(leftover)).size(), 5000);

  // Another leftover of ours, for another file of the same folder.
  const QString otherLeftover =
      QStringLiteral("background01.vmt") + platform::kPartialFileMarker + QStringLiteral("Q1w2E3");
  ASSERT_TRUE(WriteAll(dir.filePath(otherLeftover), "partial"));
  // Names that are not ours, or not files, or not in this folder.
  const QString marker = platform::kPartialFileMarker;
  const QStringList keptFiles = {
      QStringLiteral("background01.vtf.backup"),
      QStringLiteral("background01.vtf") + marker + QStringLiteral("abc"),
      QStringLiteral("background01.vtf") + marker + QStringLiteral("abcdefg"),
      QStringLiteral("background01.vtf") + marker + QStringLiteral("ab-cde"),
      marker + QStringLiteral("ABCDEF"),
      QStringLiteral("notes.txt"),
  };
  for (const QString& name : keptFiles) ASSERT_TRUE(WriteAll(dir.filePath(name), "mine"));
  const QString folderLikeOurs = QStringLiteral("folder") + marker + QStringLiteral("ABCDEF");
  ASSERT_TRUE(QDir(dir.path()).mkpath(folderLikeOurs));
  const QString linkLikeOurs = QStringLiteral("link") + marker + QStringLiteral("LNK123");
  ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("notes.txt")), dir.filePath(linkLikeOurs)));
  const QString inSubfolder = QStringLiteral("sub/background01.vtf") + marker + QStringLiteral("ABCDEF");
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub")));
  ASSERT_TRUE(WriteAll(dir.filePath(inSubfolder), "elsewhere"));

  ASSERT_TRUE(platform::WriteFileAtomically(path, QByteArrayLiteral("new")).ok());

  EXPECT_EQ(ReadAll(path), QByteArrayLiteral("new"));
  QStringList expected = keptFiles;
  expected << QStringLiteral("background01.vtf") << folderLikeOurs << linkLikeOurs << QStringLiteral("sub");
  expected.sort();
  std::vector<std::string> expectedNames;
  for (const QString& name : expected) expectedNames.push_back(name.toStdString());
  EXPECT_EQ(FilesIn(dir.path()), expectedNames);
  for (const QString& name : keptFiles) {
    EXPECT_EQ(ReadAll(dir.filePath(name)), QByteArrayLiteral("mine")) << name.toStdString();
  }
  EXPECT_EQ(ReadAll(dir.filePath(inSubfolder)), QByteArrayLiteral("elsewhere"));
}

// Two programs that write into one folder at the same moment leave each
// other's unfinished file alone: every write of both stands, and a target
// read at any moment holds one whole content. (Each thread opens its own
// files, so their locks meet as two programs' would.) The writes run freely,
// so that one write's clean-up meets the other at every step: its new file
// just made, being filled, or just renamed.
TEST(WriteFileAtomically, TwoWritersIntoOneFolderBothSucceedEveryTime) {
  struct Row {
    const char* name;
    std::array<const char*, 2> targets;  // what each writer writes
  };
  const Row rows[] = {
      {"both write the texture", {"background01.vtf", "background01.vtf"}},
      {"one the texture, the other the material", {"background01.vtf", "background01.vmt"}},
  };
  constexpr int kRounds = 400;
  const std::array<QByteArray, 2> contents = {QByteArray(4096, 'a'), QByteArray(8192, 'b')};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::array<QString, 2> paths = {dir.filePath(QLatin1String(row.targets[0])),
                                          dir.filePath(QLatin1String(row.targets[1]))};
    for (std::size_t w = 0; w < 2; ++w) ASSERT_TRUE(WriteAll(paths[w], contents[w]));

    std::array<std::vector<std::string>, 2> failures;  // "round: message" of each write that failed
    std::atomic<int> running = 2;
    std::vector<std::thread> writers;
    for (std::size_t w = 0; w < 2; ++w) {
      writers.emplace_back([&, w] {
        for (int round = 0; round < kRounds; ++round) {
          const platform::Status status = platform::WriteFileAtomically(paths[w], contents[w]);
          if (!status.ok()) failures[w].push_back(std::to_string(round) + ": " + status.message().toStdString());
        }
        --running;
      });
    }
    int reads = 0;
    int partReads = 0;
    do {
      for (const QString& path : paths) {
        const QByteArray now = ReadAll(path);
        ++reads;
        if (now != contents[0] && now != contents[1]) ++partReads;
      }
    } while (running > 0);
    for (std::thread& writer : writers) writer.join();

    EXPECT_EQ(failures[0], std::vector<std::string>{});
    EXPECT_EQ(failures[1], std::vector<std::string>{});
    EXPECT_EQ(partReads, 0) << "of " << reads << " reads";
    for (const QString& path : paths) {
      const QByteArray last = ReadAll(path);
      EXPECT_TRUE(last == contents[0] || last == contents[1]) << path.toStdString();
    }
    std::vector<std::string> expected = {row.targets[0], row.targets[1]};
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(FilesIn(dir.path()), expected);
  }
}

// An unfinished file that a running write still holds (its lock taken) is
// left alone by the clean-up of another write; once nothing holds it, it
// goes like every leftover.
TEST(WriteFileAtomically, ALeftoverIsRemovedOnlyWhenNoRunningWriteHoldsIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("background01.vtf"));
  ASSERT_TRUE(WriteAll(path, QByteArrayLiteral("old")));
  const QString held = QStringLiteral("background01.vtf") + platform::kPartialFileMarker + QStringLiteral("Held01");
  const QString unheld = QStringLiteral("background01.vtf") + platform::kPartialFileMarker + QStringLiteral("Free01");
  ASSERT_TRUE(WriteAll(dir.filePath(held), "being written"));
  ASSERT_TRUE(WriteAll(dir.filePath(unheld), "left by a killed program"));
  const int holder = ::open(QFile::encodeName(dir.filePath(held)).constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

  ASSERT_TRUE(platform::WriteFileAtomically(path, QByteArrayLiteral("new")).ok());
  EXPECT_EQ(ReadAll(path), QByteArrayLiteral("new"));
  EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"background01.vtf", held.toStdString()}));
  EXPECT_EQ(ReadAll(dir.filePath(held)), QByteArrayLiteral("being written"));

  ASSERT_EQ(::close(holder), 0);
  ASSERT_TRUE(platform::WriteFileAtomically(path, QByteArrayLiteral("newer")).ok());
  EXPECT_EQ(ReadAll(path), QByteArrayLiteral("newer"));
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"background01.vtf"});
}

// A replaced file keeps who may read, write and run it, but a new file never
// takes over a setuid, setgid or sticky bit: a texture that was made setuid
// does not hand that to the next build's bytes.
TEST(WriteFileAtomically, AReplacedFileKeepsItsPermissionsButNoSpecialBit) {
  struct Row {
    const char* name;
    mode_t before;
    mode_t after;
  };
  const Row rows[] = {
      {"read and write for its owner, read for the group", 0640, 0640},
      {"runnable by all", 0755, 0755},
      {"setuid", 04751, 0751},
      {"setgid", 02755, 0755},
      {"sticky", 01644, 0644},
      {"all three special bits", 07777, 0777},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("background01.vtf"));
    ASSERT_TRUE(WriteAll(path, "old"));
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), row.before), 0);
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
    ASSERT_EQ(info.st_mode & 07777, row.before);  // the system kept every bit asked for
    ASSERT_TRUE(platform::WriteFileAtomically(path, QByteArrayLiteral("new")).ok());
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, row.after);
    EXPECT_EQ(ReadAll(path), QByteArrayLiteral("new"));
  }
}

// The unfinished file's name is longer than its target's, and so is its
// path; yet wherever the target's folder can be opened, the target is
// written and replaced: only the folder's own path has to fit the system's
// limit, and the unfinished file's name is kept within the limit for a name.
TEST(WriteFileAtomically, ATargetIsWrittenWhereverItsFolderFits) {
  struct Row {
    const char* name;
    qsizetype folderLength;  // bytes of the folder's path
    qsizetype nameLength;    // bytes of the target's name
  };
  constexpr qsizetype kLongestPath = PATH_MAX - 1;  // PATH_MAX counts the closing zero
  const Row rows[] = {
      {"the target's path as long as the system allows", kLongestPath - 1 - 16, 16},
      // A separator, the name, the marker and six letters or digits: 40 bytes.
      {"the unfinished file's path one byte over the limit", kLongestPath - 40 + 1, 16},
      {"a folder path as long as the system allows", kLongestPath, 16},
      {"a name as long as the system allows", 100, NAME_MAX},
      {"the longest name in the folder with the longest path", kLongestPath, NAME_MAX},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DeepFolder folder(dir.path(), row.folderLength);
    ASSERT_TRUE(folder.ok());
    const QByteArray name = QByteArray(row.nameLength - 4, 'n') + ".vtf";
    const QString path = folder.path() + QLatin1Char('/') + QFile::decodeName(name);

    const platform::Status created = platform::WriteFileAtomically(path, QByteArrayLiteral("old"));
    EXPECT_TRUE(created.ok()) << created.message().toStdString();
    const platform::Status replaced = platform::WriteFileAtomically(path, QByteArrayLiteral("new"));
    EXPECT_TRUE(replaced.ok()) << replaced.message().toStdString();
    EXPECT_EQ(folder.read(name), QByteArrayLiteral("new"));
    EXPECT_EQ(folder.names(), std::vector<std::string>{name.toStdString()});
    EXPECT_TRUE(folder.Remove());
  }
}

// A folder whose own path is too long for the system cannot be written
// into, and the message says so plainly.
TEST(WriteFileAtomically, AFolderPathTooLongForTheSystemIsNamedAsTheCause) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  DeepFolder folder(dir.path(), PATH_MAX + 10);
  ASSERT_TRUE(folder.ok());
  const QString path = folder.path() + QStringLiteral("/background01.vtf");

  const platform::Status status = platform::WriteFileAtomically(path, QByteArrayLiteral("new"));
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.message().toStdString(),
            QStringLiteral("Cannot write %1: the path of its folder is too long for the system (%2 bytes, at most %3)")
                .arg(path)
                .arg(PATH_MAX + 10)
                .arg(PATH_MAX - 1)
                .toStdString());
  EXPECT_EQ(folder.names(), std::vector<std::string>{});
  EXPECT_TRUE(folder.Remove());
}

// Writing into a folder takes the right to change it, not to list it: in a
// folder that may not be read the file is still written and replaced (the
// leftovers there are then left alone, and the folder is not synced).
TEST(WriteFileAtomically, AFolderThatMayNotBeListedIsWrittenInto) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = dir.filePath(QStringLiteral("console"));
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("console")));
  const QString path = folder + QStringLiteral("/background01.vtf");
  ASSERT_TRUE(WriteAll(path, "old"));
  ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0300), 0);

  platform::Status status = platform::Status::Error(QStringLiteral("not run"));
  ASSERT_TRUE(
      RunWithoutAccessOverride([&] { status = platform::WriteFileAtomically(path, QByteArrayLiteral("new")); }));
  ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0700), 0);
  EXPECT_TRUE(status.ok()) << status.message().toStdString();
  EXPECT_EQ(ReadAll(path), QByteArrayLiteral("new"));
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"background01.vtf"});
}

TEST(WriteFileAtomically, ALinkToAFileIsWrittenThrough) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("real")));
  const QString target = dir.filePath(QStringLiteral("real/config.dat"));
  const QString link = dir.filePath(QStringLiteral("config.dat"));
  ASSERT_TRUE(WriteAll(target, "old"));
  ASSERT_TRUE(QFile::link(target, link));
  ASSERT_TRUE(platform::WriteFileAtomically(link, QByteArrayLiteral("new")).ok());
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(ReadAll(target), QByteArrayLiteral("new"));
}

}  // namespace
