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
// would pass the system's limit for a name. A program killed before the
// rename leaves such a file behind; each write first removes every regular
// file of that form from the folder it writes into (only there, and only
// names of exactly that form). Two programs writing into one folder at the same moment may thus
// remove each other's unfinished file: that write then fails and says so,
// and the other stands.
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
