/*
 * Turns the benchmark's paths into picture files and decodes them. Both steps recognise a picture
 * by its content through QImageReader, not by its file extension.
 */
#include "bench/picture_list.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace bench {
namespace {

// Passed to QImageReader::setAllocationLimit, which counts in megabytes. A picture whose decoding
// needs more than this fails in LoadPicture with the reader's error.
constexpr int kAllocationLimitMb = 512;

bool IsPicture(const QString& path) {
  QImageReader reader(path);
  reader.setDecideFormatFromContent(true);
  return reader.canRead();
}

}  // namespace

platform::Status ListPictures(const QStringList& paths, QStringList& files) {
  for (const QString& path : paths) {
    const QFileInfo info(path);
    if (!info.exists()) return platform::Status::Error(QStringLiteral("%1 does not exist.").arg(path));
    // A path that is not a folder is listed as given, unchecked; whether it decodes shows only in
    // LoadPicture.
    if (!info.isDir()) {
      files.append(path);
      continue;
    }
    const QDir folder(path);
    bool found = false;
    // Only plain files in the folder itself, sorted by name; subfolders are not searched.
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Files, QDir::Name)) {
      if (!IsPicture(entry.filePath())) continue;
      files.append(entry.filePath());
      found = true;
    }
    // Ends the listing, although files found before this path stay in `files`.
    if (!found) return platform::Status::Error(QStringLiteral("%1 holds no picture that Qt can read.").arg(path));
  }
  return platform::Status::Ok();
}

platform::Status LoadPicture(const QString& path, QImage& picture) {
  // The limit is a static setting of QImageReader, so it applies to every reader made after this
  // call.
  QImageReader::setAllocationLimit(kAllocationLimitMb);
  QImageReader reader(path);
  reader.setDecideFormatFromContent(true);
  picture = reader.read();
  if (picture.isNull()) {
    return platform::Status::Error(QStringLiteral("Cannot read the picture %1: %2").arg(path, reader.errorString()));
  }
  return platform::Status::Ok();
}

}  // namespace bench
