#include "platform/file_write.h"

#include <dirent.h>
#include <fcntl.h>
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
    const QByteArray name(entry->d_name);
    if (!IsPartialFileName(name)) continue;
    struct stat info {};
    if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
      ::unlinkat(folderFd, entry->d_name, 0);
    }
  }
  ::closedir(dir);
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

  const QByteArray partialStem = PartialStem(folder.get(), name);
  QByteArray partial;
  int fd = -1;
  for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
    partial = partialStem + RandomSuffix();
    fd = ::openat(folder.get(), partial.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return Failure(path, Cause(errno));
  }
  if (fd < 0) return Failure(path, Cause(EEXIST));

  // From here on a failure removes the new file; the target is untouched.
  const auto abandon = [&](int error) {
    if (fd >= 0) ::close(fd);
    ::unlinkat(folder.get(), partial.constData(), 0);
    return Failure(path, Cause(error));
  };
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
