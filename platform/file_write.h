#pragma once
// Writing a whole file safely: the bytes go to a new file beside the target,
// which replaces the target only once it is complete, flushed and closed. On
// any failure the target keeps its old content (or stays absent) and no
// partial file is left behind.

#include <QByteArray>
#include <QString>

#include "platform/status.h"

namespace platform {

// Writes `bytes` as the whole content of `path`, creating or replacing it.
// The folder must exist. On failure the message names the path and the cause.
Status WriteFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace platform
