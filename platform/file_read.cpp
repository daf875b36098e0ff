#include "platform/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform {
namespace {

QString Cause(int error) { return QString::fromLocal8Bit(std::generic_category().message(error)); }

// Why a file of this type is not read, or empty for a regular file.
QString TypeRefusal(mode_t mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISDIR(mode)) return QStringLiteral("it is a folder, not a file");
  return QStringLiteral("it is not a regular file");
}

}  // namespace

Status OpenRegularFile(const QString& path, QFile& file) {
  const QByteArray native = QFile::encodeName(path);
  struct stat info {};
  if (::stat(native.constData(), &info) != 0) return Status::Error(Cause(errno));
  if (const QString refusal = TypeRefusal(info.st_mode); !refusal.isEmpty()) return Status::Error(refusal);

  // Should the name have become a pipe since, the open does not wait for a
  // writer, and the type is checked again on what was opened.
  const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Status::Error(Cause(errno));
  QString refusal;
  if (::fstat(fd, &info) != 0) {
    refusal = Cause(errno);
  } else {
    refusal = TypeRefusal(info.st_mode);
  }
  if (!refusal.isEmpty()) {
    ::close(fd);
    return Status::Error(refusal);
  }
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return Status::Error(file.errorString());
  }
  return Status::Ok();
}

Status ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes) {
  QFile file;
  if (Status opened = OpenRegularFile(path, file); !opened) return opened;
  const QString tooLarge = QStringLiteral("it is larger than %1 bytes").arg(maxBytes);
  if (file.size() > maxBytes) return Status::Error(tooLarge);
  // One byte more than allowed tells a file that has grown since.
  QByteArray read = file.read(maxBytes + 1);
  if (file.error() != QFileDevice::NoError) return Status::Error(file.errorString());
  if (read.size() > maxBytes) return Status::Error(tooLarge);
  bytes = std::move(read);
  return Status::Ok();
}

}  // namespace platform
