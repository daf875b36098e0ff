/*
 * Keeps the game's console folder in the shared ConsolePath, stores it in config.dat in the
 * program folder as one line ending in CR LF, and writes the material file into that folder.
 * LoadConfig refills ConsolePath, while SaveConfig and WriteVmt build their output from it, so it
 * must be set before either is called.
 */
#include "app/orvanelmod.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "platform/file_read.h"
#include "platform/file_write.h"

namespace orvanelmod {

QString ConsolePath;

namespace {

// When not empty, ProgramFolder returns this instead of the application's folder; setting it back
// to empty restores the default.
QString g_program_folder_override;

const QString kConfigFileName = QStringLiteral("config.dat");
const QString kVmtFileName = QStringLiteral("background01.vmt");

}  // namespace

QString ProgramFolder() {
  if (!g_program_folder_override.isEmpty()) return g_program_folder_override;
  return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

void SetProgramFolder(const QString& folder) { g_program_folder_override = folder; }

QString ConfigFilePath() { return ProgramFolder() + QDir::separator() + kConfigFileName; }

platform::Status LoadConfig() {
  ConsolePath.clear();
  const QString path = ConfigFilePath();
  // A missing config file is not an error: ConsolePath stays empty, so start-up asks for the game.
  if (!QFileInfo::exists(path)) return platform::Status::Ok();

  QByteArray bytes;
  if (platform::Status read = platform::ReadRegularFile(path, kConfigMaxBytes, bytes); !read) {
    return platform::Status::Error(QStringLiteral("Cannot read %1: %2").arg(path, read.message()));
  }
  // The line ends at the first CR; an LF alone belongs to the line.
  const qsizetype cr = bytes.indexOf('\r');
  // For example, "D:\game\console\r\n" gives "D:\game\console"; with no CR, the whole file is the
  // path.
  ConsolePath = QString::fromLocal8Bit(cr < 0 ? bytes : bytes.left(cr));
  return platform::Status::Ok();
}

platform::Status SaveConfig() {
  return platform::WriteFileAtomically(ConfigFilePath(), ConsolePath.toLocal8Bit() + QByteArrayLiteral("\r\n"));
}

QByteArray VmtText() {
  return QByteArrayLiteral(
      "\"UnlitGeneric\"\r\n"
      "{\r\n"
      "\t\"$basetexture\" \"console/background01\"\r\n"
      "\t\"$vertexcolor\" 1\r\n"
      "\t\"$no_fullbright\" 1\r\n"
      "\t\"$ignorez\" 1\r\n"
      "}\r\n");
}

platform::Status WriteVmt() {
  const QString path = ConsolePath + QDir::separator() + kVmtFileName;
  // An existing material file is kept as it is and never rewritten.
  if (QFileInfo::exists(path)) return platform::Status::Ok();
  return platform::WriteFileAtomically(path, VmtText());
}

}  // namespace orvanelmod
