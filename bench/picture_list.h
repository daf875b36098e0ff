#pragma once
// The pictures the benchmark is given: picture files, and folders that
// stand for every picture Qt can read in them (sorted by file name).

#include <QImage>
#include <QString>
#include <QStringList>

#include "platform/status.h"

namespace bench {

// The picture files of `paths`, in the order given, each folder expanded.
// Fails for a path that does not exist and for a folder without a picture.
platform::Status ListPictures(const QStringList& paths, QStringList& files);

// Decodes `path` as the program does (any format Qt reads, recognised by
// content, up to 512 MB of pixels).
platform::Status LoadPicture(const QString& path, QImage& picture);

}  // namespace bench
