#include "app/locate_console_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/orvanelmod.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/status.h"

namespace app {
namespace {

// Shows the message of a failed step; returns whether it succeeded.
bool Report(const platform::Status& status) {
  if (!status.ok()) platform::MsgBox(status.message());
  return status.ok();
}

platform::Status CreateFolder(const QString& path) {
#ifdef Q_OS_WIN
  const std::filesystem::path native(path.toStdWString());
#else
  const std::filesystem::path native(QFile::encodeName(path).toStdString());
#endif
  std::error_code error;
  std::filesystem::create_directory(native, error);
  if (!error) return platform::Status::Ok();
  // A symbolic link whose target is gone looks like nothing to the existence
  // test, but no folder can be made in its place.
  std::error_code notLink;
  std::error_code unresolved;
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(native, notLink)) &&
      !std::filesystem::exists(native, unresolved)) {
    std::error_code unreadable;
    const std::filesystem::path target = std::filesystem::read_symlink(native, unreadable);
    if (unreadable) {
      return platform::Status::Error(QStringLiteral("Cannot create folder %1: it is a broken symbolic link").arg(path));
    }
#ifdef Q_OS_WIN
    const QString shownTarget = QString::fromStdWString(target.wstring());
#else
    const QString shownTarget = QFile::decodeName(QByteArray::fromStdString(target.string()));
#endif
    return platform::Status::Error(
        QStringLiteral("Cannot create folder %1: it is a broken symbolic link to %2").arg(path, shownTarget));
  }
  return platform::Status::Error(
      QStringLiteral("Cannot create folder %1: %2").arg(path, QString::fromLocal8Bit(error.message())));
}

QString JoinPath(const QString& folder, const QString& name) { return folder + QDir::separator() + name; }

qsizetype LastSeparator(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
#ifdef Q_OS_WIN
  return std::max(slash, path.lastIndexOf(QLatin1Char('\\')));
#else
  return slash;
#endif
}

}  // namespace

QString MaterialsFolderBeside(const QString& chosen) {
  const qsizetype separator = LastSeparator(chosen);
  if (separator < 0) return {};
  // The folder keeps its own separator, so the root folder adds none.
  return JoinPath(chosen.left(separator + 1) + QStringLiteral("cstrike"), QStringLiteral("materials"));
}

StartupResult LocateConsoleFolder(platform::OpenFileDialog& CM) {
  Report(orvanelmod::LoadConfig());
  // A remembered path that names anything but a folder (a file, say the
  // chosen hl2.exe itself) cannot take the texture: the game is asked for.
  if (!orvanelmod::ConsolePath.isEmpty() && QFileInfo(orvanelmod::ConsolePath).isDir()) {
    return StartupResult::Ready;
  }

  CM.fileName.clear();
  CM.title = kLocateHl2Title;
  CM.filter = kLocateHl2Filter;
  const QString chosen = CM.ShowOpen();
  if (chosen.isEmpty()) {
    platform::MsgBox(kNoHl2Message);
    return StartupResult::Quit;
  }

  // The game folder is the chosen file's folder, whatever the file is called.
  const QString materials = MaterialsFolderBeside(chosen);
  if (materials.isEmpty() || !QFileInfo::exists(materials)) {
    platform::MsgBox(kNoMaterialsMessage);
    return StartupResult::Quit;
  }

  orvanelmod::ConsolePath = JoinPath(materials, QStringLiteral("console"));
  if (!QFileInfo::exists(orvanelmod::ConsolePath)) {
    if (!Report(CreateFolder(orvanelmod::ConsolePath))) return StartupResult::Quit;
    Report(orvanelmod::WriteVmt());
  }
  Report(orvanelmod::SaveConfig());
  return StartupResult::Ready;
}

}  // namespace app
