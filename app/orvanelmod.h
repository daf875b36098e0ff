#pragma once
// The program's remembered game folder and its two small files.
//
// `ConsolePath` is the game's console folder (the game folder followed by
// cstrike, materials and console, joined with the platform's separator, no
// trailing separator). It is remembered between runs as the one line of
// `config.dat` in the program's own folder: the path in the system's 8-bit
// local encoding followed by CR LF. The first time the program makes the
// console folder it also writes the material file `background01.vmt` there,
// which tells the game to show the texture console/background01.
//
// Every operation opens, uses and closes its file within the call. Writes go
// through platform::WriteFileAtomically: a file that cannot be written keeps
// its old content. Failures come back as a Status naming the file and the
// cause. Single-threaded: the GUI thread alone uses this module.

#include <QByteArray>
#include <QString>

#include "platform/status.h"

namespace orvanelmod {

// The console folder, one for the whole program. Empty until start-up sets it.
extern QString ConsolePath;

// The folder that holds the program file (QCoreApplication's), unless a test
// has set another one.
QString ProgramFolder();
// Replaces the program's folder (for tests); an empty path restores the real one.
void SetProgramFolder(const QString& folder);

// The full path of `config.dat` in the program's folder.
QString ConfigFilePath();

// The most that config.dat may hold: one line, a path, far below this.
inline constexpr qint64 kConfigMaxBytes = 64 * 1024;

// Sets ConsolePath to the first line of config.dat: the characters up to the
// first CR, or up to the end of the file. An absent or empty file gives an
// empty ConsolePath. A file that exists but cannot be read also leaves
// ConsolePath empty and is reported; so is one that is no regular file (a
// pipe, a device, a folder: it is not opened) or holds more than
// kConfigMaxBytes.
platform::Status LoadConfig();

// Writes ConsolePath followed by CR LF as the whole of config.dat.
platform::Status SaveConfig();

// The 117 bytes of background01.vmt: seven lines, each ended by CR LF.
QByteArray VmtText();

// Writes background01.vmt into ConsolePath unless a file or folder of that
// name exists there; an existing material file is never changed.
platform::Status WriteVmt();

}  // namespace orvanelmod
