#pragma once
// Finding the game's console folder at start-up.
//
// Runs once, on the main window's first activation after its fade-in:
// reads config.dat; when the remembered folder is empty, gone or not a
// folder, asks the user for hl2.exe and takes the folder that holds the
// chosen file as the game folder (whatever the file's name: a native Linux
// install may hold hl2.sh or hl2_linux instead), and requires
// cstrike/materials there. The console folder inside it becomes
// orvanelmod::ConsolePath; if it does not exist it is created and
// background01.vmt is written into it; then config.dat is rewritten.
//
// The outcome says whether the program can go on (Ready) or must end (Quit);
// this function never ends the process itself. Every failure is shown to the
// user in a message box first.

#include <QString>

namespace platform {
class OpenFileDialog;
}

namespace app {

enum class StartupResult { Ready, Quit };

// The dialog that asks for the game.
inline const QString kLocateHl2Title = QStringLiteral("Locate Your hl2.exe file.");
inline const QString kLocateHl2Filter = QStringLiteral("hl2.exe (hl2.exe)|hl2.exe");

// The two messages after which start-up gives up.
inline const QString kNoHl2Message = QStringLiteral("Cant locate hl2.exe file. Quitting...");
inline const QString kNoMaterialsMessage = QStringLiteral("Cant locate cstrike\\materials\\ folder. Quitting...");

// Establishes orvanelmod::ConsolePath, using `CM` to ask for hl2.exe when
// needed and platform::MsgBox for every message.
//
// Ready: the remembered path names an existing folder (nothing is written),
// or a new console folder was found (config.dat rewritten; a material file
// or config.dat that cannot be written is reported and start-up goes on with
// the folder found).
// Quit: the dialog was cancelled, the chosen file's folder holds no
// cstrike/materials (also when the chosen name has no folder in front of
// it), or the console folder could not be created (a broken symbolic link
// in its place is named as such, with where it points).
StartupResult LocateConsoleFolder(platform::OpenFileDialog& CM);

// The cstrike/materials folder beside the file `chosen`: the folder part of
// `chosen` up to and including its last separator, followed by "cstrike",
// the platform's separator and "materials"; so a file in the root folder
// gives "/cstrike/materials", with no doubled separator. Empty when `chosen`
// holds no separator (a bare name). '/' separates everywhere, '\\' also on
// Windows.
QString MaterialsFolderBeside(const QString& chosen);

}  // namespace app
