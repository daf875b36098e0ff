#include "platform/file_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <system_error>

namespace platform {
namespace {

constexpr int kPartialSuffixLength = 6;
constexpr char kSuffixLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kNameAttempts = 100;
// Larger writes are split; the system may take less than asked in any case.
constexpr qsizetype kLargestWrite = qsizetype{1} << 30;

QString Cause(int error) { return QString::fromLocal8Bit(std::generic_category().message(error)); }

Status Failure(const QString& path, const QString& cause) {
  return Status::Error(QStringLiteral("Cannot write %1: %2").arg(path, cause));
}

bool IsSuffixLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// "<name>.orvanel-partial-XXXXXX" with a non-empty name and six letters or digits.
bool IsPartialFileName(const QByteArray& name) {
  static const QByteArray marker = QFile::encodeName(kPartialFileMarker);
  const qsizetype at = name.size() - kPartialSuffixLength - marker.size();
  if (at <= 0 || name.mid(at, marker.size()) != marker) return false;
  const QByteArray suffix = name.right(kPartialSuffixLength);
  return std::all_of(suffix.begin(), suffix.end(), IsSuffixLetter);
}

QByteArray RandomSuffix() {
  QByteArray suffix(kPartialSuffixLength, '\0');
  for (char& c : suffix) c = kSuffixLetters[QRandomGenerator::global()->bounded(int{sizeof kSuffixLetters} - 1)];
  return suffix;
}

// An open descriptor, closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Opens the folder that every later step works in, by descriptor: only the
// folder's own path has to fit the system's limit, not the longer paths of
// the files in it. O_PATH needs no permission to read the folder, as
// creating, renaming and removing in it need none.
int OpenFolder(const QByteArray& folder) {
  return ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// True when `name` in the folder is the file open as `fd`.
bool NameRefersTo(int folderFd, const char* name, int fd) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd, &opened) == 0 && ::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         SameFile(opened, named);
}

// A running write holds an exclusive lock (flock) on its unfinished file from
// the moment it has made it until after the rename; a file of a killed
// program holds none. Removes the leftover `name` if no write holds it: its
// lock is tried without waiting, and the name is removed only while the
// clean-up holds that lock and only if the name still refers to the file
// locked. (The lock is also free on a file that its writer has just renamed
// over the target, whose name then refers to it no more, and on one that
// its writer has made but not yet locked; that writer finds its file gone
// once it has the lock, and makes another.)
void RemoveIfNoWriteHoldsIt(int folderFd, const char* name) {
  struct stat info {};
  if (::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) return;
  const Descriptor file(::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0 || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0) return;
  if (::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode) && NameRefersTo(folderFd, name, file.get())) {
    ::unlinkat(folderFd, name, 0);
  }
}

// Removes the unfinished files that earlier writes into the folder left
// behind. Best effort: what cannot be removed stays, and the write goes on.
void RemoveLeftovers(int folderFd) {
  const int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return;
  DIR* dir = ::fdopendir(listFd);
  if (dir == nullptr) {
    ::close(listFd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (IsPartialFileName(QByteArray(entry->d_name))) RemoveIfNoWriteHoldsIt(folderFd, entry->d_name);
  }
  ::closedir(dir);
}

// Makes a new unfinished file in the folder, named `stem` and six random
// letters or digits (set in `name`), and takes its lock before anything is
// written to it. Returns its descriptor, or -1 with errno set.
int CreatePartialFile(int folderFd, const QByteArray& stem, QByteArray& name) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    name = stem + RandomSuffix();
    const int fd = ::openat(folderFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    int locked = 0;
    while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    // Without locks on this file system the file is written unguarded.
    if (locked != 0 || NameRefersTo(folderFd, name.constData(), fd)) return fd;
    // Another write's clean-up took the file before it was locked.
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

// "<target name>.orvanel-partial-", the target's name cut short where the
// whole name, with its six letters or digits, would pass the folder's limit
// for a name.
QByteArray PartialStem(int folderFd, const QByteArray& name) {
  static const QByteArray marker = QFile::encodeName(kPartialFileMarker);
  const long limit = ::fpathconf(folderFd, _PC_NAME_MAX);
  const qsizetype room = (limit > 0 ? limit : NAME_MAX) - marker.size() - kPartialSuffixLength;
  return name.left(std::max<qsizetype>(room, 1)) + marker;
}

// The file that a write to `path` replaces: where a chain of links ends when
// it ends at a regular file, else `path` itself.
QString FinalTarget(const QString& path) {
  const QFileInfo info(path);
  if (info.isSymLink() && info.isFile()) {
    const QString target = info.canonicalFilePath();
    if (!target.isEmpty()) return target;
  }
  return path;
}

// Writes all of `bytes` to `fd`, going on after short writes; 0 or errno.
int WriteAll(int fd, QByteArrayView bytes) {
  const char* data = bytes.data();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, static_cast<size_t>(std::min(left, kLargestWrite)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;  // a regular file that takes nothing, without saying why
    data += n;
    left -= n;
  }
  return 0;
}

// Makes the rename in the folder survive a crash. Folders that cannot be
// opened or synced on this system are left as they are.
int SyncFolder(int folderFd) {
  const int fd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  int error = 0;
  if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP) error = errno;
  ::close(fd);
  return error;
}

}  // namespace

Status WriteFileAtomically(const QString& path, const QByteArray& bytes) {
  return WriteFileAtomically(path, std::vector<QByteArrayView>{QByteArrayView(bytes)});
}

Status WriteFileAtomically(const QString& path, const std::vector<QByteArrayView>& pieces) {
  const QFileInfo target(FinalTarget(path));
  const QByteArray folderPath = QFile::encodeName(target.absolutePath());
  const QByteArray name = QFile::encodeName(target.fileName());

  const Descriptor folder(OpenFolder(folderPath));
  if (folder.get() < 0) {
    if (errno == ENAMETOOLONG && folderPath.size() >= PATH_MAX) {
      return Failure(path, QStringLiteral("the path of its folder is too long for the system (%1 bytes, at most %2)")
                               .arg(folderPath.size())
                               .arg(PATH_MAX - 1));
    }
    return Failure(path, Cause(errno));
  }

  struct stat existing {};
  const bool replacesFile = ::fstatat(folder.get(), name.constData(), &existing, 0) == 0 && S_ISREG(existing.st_mode);
  if (replacesFile && ::faccessat(folder.get(), name.constData(), W_OK, 0) != 0) return Failure(path, Cause(errno));

  RemoveLeftovers(folder.get());

  QByteArray partial;
  int fd = CreatePartialFile(folder.get(), PartialStem(folder.get(), name), partial);
  if (fd < 0) return Failure(path, Cause(errno));
  // A second descriptor of the same open file keeps its lock after `fd` is
  // closed, until the rename is done or the file removed. Closing `fd` still
  // reports what the file system has to say: it is asked on every close, not
  // only the last.
  const Descriptor lockHolder(::fcntl(fd, F_DUPFD_CLOEXEC, 0));

  // From here on a failure removes the new file; the target is untouched.
  const auto abandon = [&](int error) {
    if (fd >= 0) ::close(fd);
    ::unlinkat(folder.get(), partial.constData(), 0);
    return Failure(path, Cause(error));
  };
  if (lockHolder.get() < 0) return abandon(errno);
  // Who may read, write and run the file; never a setuid, setgid or sticky bit.
  constexpr mode_t kPermissionBits = S_IRWXU | S_IRWXG | S_IRWXO;
  if (replacesFile && ::fchmod(fd, existing.st_mode & kPermissionBits) != 0) return abandon(errno);
  qsizetype size = 0;
  for (const QByteArrayView piece : pieces) {
    if (const int error = WriteAll(fd, piece); error != 0) return abandon(error);
    size += piece.size();
  }
  if (::fsync(fd) != 0) return abandon(errno);
  struct stat written {};
  if (::fstat(fd, &written) != 0) return abandon(errno);
  if (written.st_size != static_cast<off_t>(size)) {
    ::close(fd);
    ::unlinkat(folder.get(), partial.constData(), 0);
    return Failure(path, QStringLiteral("the file holds %1 of its %2 bytes").arg(written.st_size).arg(size));
  }
  // The descriptor is gone after close, whatever it reports.
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return abandon(errno);
  if (::renameat(folder.get(), partial.constData(), folder.get(), name.constData()) != 0) return abandon(errno);

  // The new content is in place; only its survival of a crash is at stake.
  if (const int error = SyncFolder(folder.get()); error != 0) return Failure(path, Cause(error));
  return Status::Ok();
}

}  // namespace platform
