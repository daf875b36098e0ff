#pragma once
// Writing a whole file safely: the bytes go to a new file beside the target,
// which replaces the target only once every byte has been written, synced to
// the disk and the file closed, each step checked. On any failure the target
// keeps its old content (or stays absent), the new file is removed, and the
// message names the path and the system's cause ("No space left on
// device"). Linux.
//
// Everything happens inside the target's folder, opened once: only the
// folder's path has to fit the system's limit for a path (PATH_MAX), not the
// target's or the new file's; a folder path that does not fit is named as
// the cause.
//
// The new file is named after the target: "<target name>.orvanel-partial-"
// and six letters or digits, the target's name cut short where the whole
// would pass the system's limit for a name. A write holds an exclusive lock
// (flock) on its new file from the moment it has made it until after the
// rename. A program killed before the rename leaves such a file behind,
// without a lock; each write first removes the regular files of that form
// from the folder it writes into (only there, and only names of exactly that
// form) that no running write holds and that it may open for reading.
//
// So writes by several programs or threads into one folder at the same
// moment leave each other's new file alone, and neither spoils the other:
// writes to one target replace it one after the other, the last rename
// winning, and the target always holds one whole content.
//
// A target that is a link to a regular file is written through the link, and
// a replaced file keeps who may read, write and run it (but not a setuid,
// setgid or sticky bit: the new file has none); an existing file that may not
// be written is refused.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

#include "platform/status.h"

namespace platform {

// What the name of an unfinished file holds between its target's name and
// its six letters or digits.
inline const QString kPartialFileMarker = QStringLiteral(".orvanel-partial-");

// Writes `bytes` as the whole content of `path`, creating or replacing it.
// The folder must exist. On failure the message names the path and the cause.
Status WriteFileAtomically(const QString& path, const QByteArray& bytes);

// The same for a file whose content is `pieces` one after the other: the
// pieces are written where they lie, without being gathered into one buffer
// first. The views must stay valid during the call.
Status WriteFileAtomically(const QString& path, const std::vector<QByteArrayView>& pieces);

}  // namespace platform
