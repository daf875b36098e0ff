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

// Removes the unfinished files that earlier writes into `folder` left behind.
// Best effort: what cannot be removed stays, and the write goes on.
void RemoveLeftovers(const QByteArray& folder) {
  DIR* dir = opendir(folder.constData());
  if (dir == nullptr) return;
  const int dirFd = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
    const QByteArray name(entry->d_name);
    if (!IsPartialFileName(name)) continue;
    struct stat info {};
    if (fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
      unlinkat(dirFd, entry->d_name, 0);
    }
  }
  closedir(dir);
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

// Makes the rename in `folder` survive a crash. Folders that cannot be
// opened or synced on this system are left as they are.
int SyncFolder(const QByteArray& folder) {
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
  const QString target = FinalTarget(path);
  const QByteArray nativeTarget = QFile::encodeName(target);
  const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());

  struct stat existing {};
  const bool replacesFile = ::stat(nativeTarget.constData(), &existing) == 0 && S_ISREG(existing.st_mode);
  if (replacesFile && ::access(nativeTarget.constData(), W_OK) != 0) return Failure(path, Cause(errno));

  RemoveLeftovers(folder);

  const QByteArray partialStem = nativeTarget + QFile::encodeName(kPartialFileMarker);
  QByteArray partial;
  int fd = -1;
  for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
    partial = partialStem + RandomSuffix();
    fd = ::open(partial.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return Failure(path, Cause(errno));
  }
  if (fd < 0) return Failure(path, Cause(EEXIST));

  // From here on a failure removes the new file; the target is untouched.
  const auto abandon = [&](int error) {
    if (fd >= 0) ::close(fd);
    ::unlink(partial.constData());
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
    ::unlink(partial.constData());
    return Failure(path, QStringLiteral("the file holds %1 of its %2 bytes").arg(written.st_size).arg(size));
  }
  // The descriptor is gone after close, whatever it reports.
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return abandon(errno);
  if (::rename(partial.constData(), nativeTarget.constData()) != 0) return abandon(errno);

  // The new content is in place; only its survival of a crash is at stake.
  if (const int error = SyncFolder(folder); error != 0) return Failure(path, Cause(error));
  return Status::Ok();
}

}  // namespace platform
