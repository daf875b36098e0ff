#pragma once
// Opening and reading files that the user or the program's folder supplies,
// without trusting them to be ordinary files: only a regular file is read
// (links are followed). A pipe, a device, a socket or a folder is refused
// at once, before it is opened, so that reading never waits for a writer
// that does not come nor goes on without end. POSIX.
//
// On failure the message is the cause alone ("Permission denied", "it is
// not a regular file"), for the caller to put after its own words, which
// name the file.

#include <QByteArray>
#include <QFile>
#include <QString>

#include "platform/status.h"

namespace platform {

// Opens `path` for reading into `file`, which must be closed. On failure
// `file` stays closed.
Status OpenRegularFile(const QString& path, QFile& file);

// Reads the whole of the regular file `path` into `bytes`. A file of more
// than `maxBytes` bytes is refused. On failure `bytes` is unchanged.
Status ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes);

}  // namespace platform
