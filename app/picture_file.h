#pragma once
// Decoding a picture file chosen by the user (BMP and JPEG at least; every
// format Qt's image plugins read is taken, recognised by content).
//
// Only a regular file is read: a pipe, a device or a folder is refused
// before it is opened, so that choosing one never stalls the program.
// Decoding goes through QImageReader; a picture whose 32-bit pixels would
// exceed the reader's allocation limit (QImageReader::allocationLimit(),
// which the program raises to 512 MB), and a BMP picture of more than
// kMaxBmpSide pixels a side, are refused from the header, before any pixel
// is read. A BMP picture stored top row first (a negative height in its
// header) is measured by its real height.
//
// A picture whose file says how it is to be seen (a photograph's EXIF
// Orientation tag) comes back mirrored and turned that way, as viewers
// show it; sizes in messages are those of the picture so turned. A quarter
// turn takes a second copy of the pixels for a moment.
//
// A file that cannot be opened, read, decoded or turned leaves `picture`
// untouched and comes back as an error naming the file and the cause
// ("Cannot load the picture <file>: <cause>"). The cause is
// - why it is not opened ("it is not a regular file"), or the system's
//   cause of a failed open or read ("Permission denied", "Input/output
//   error"), even where the reader got part of the picture before a read
//   failed;
// - "at W x H pixels it is too large (more than N MB)" or "... (a BMP
//   picture may be at most 16384 pixels a side)", from the header;
// - "there is not enough memory to decode it at W x H pixels" when
//   decoding failed and there is not memory enough for the picture's
//   32-bit pixels and as much again for the decoder's work;
// - "there is not enough memory to turn it upright at W x H pixels";
// - otherwise the reader's own ("Unable to read image data").
// "W x H pixels" is followed by " (top-down)" for a BMP picture stored top
// row first.

#include <QImage>
#include <QString>

#include "platform/status.h"

namespace app {

// The widest and tallest BMP picture that is loaded, in pixels.
inline constexpr int kMaxBmpSide = 16384;

platform::Status LoadPictureFile(const QString& path, QImage& picture);

}  // namespace app
