#include "platform/file_write.h"

#include <QSaveFile>

namespace platform {

Status WriteFileAtomically(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    return Status::Error(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
  }
  if (file.write(bytes) != bytes.size()) {
    const QString cause = file.errorString();
    file.cancelWriting();
    return Status::Error(QStringLiteral("Cannot write %1: %2").arg(path, cause));
  }
  if (!file.commit()) {
    return Status::Error(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
  }
  return Status::Ok();
}

}  // namespace platform
