#pragma once
// Decoding a picture file chosen by the user (BMP and JPEG at least; every
// format Qt's image plugins read is taken, recognised by content).
//
// Decoding goes through QImageReader; a picture whose 32-bit pixels would
// exceed the reader's allocation limit (QImageReader::allocationLimit(),
// 256 MB unless changed) is refused from its header, before any pixel is
// read. A file
// that cannot be decoded leaves `picture` untouched and comes back as an
// error naming the file and the cause.

#include <QImage>
#include <QString>

#include "platform/status.h"

namespace app {

platform::Status LoadPictureFile(const QString& path, QImage& picture);

}  // namespace app
