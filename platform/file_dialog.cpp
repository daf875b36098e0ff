/*
 * Turns the pipe-separated filter syntax into Qt name filters and applies them, with the title,
 * initial name and modality, to a non-native QFileDialog. ShowOpenFileDialog either passes the
 * request to an installed handler or builds, configures and runs that dialog.
 * OpenFileDialog::ShowOpen wraps this for a component that keeps its own title, filter and file
 * name.
 */
#include "platform/file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <utility>

namespace platform {
namespace {

OpenFileHandler& Handler() {
  static OpenFileHandler handler;
  return handler;
}

}  // namespace

QStringList ToNameFilters(const QString& filter) {
  QStringList result;
  if (filter.isEmpty()) return result;
  const QStringList parts = filter.split(QLatin1Char('|'));
  // Steps two parts at a time: an even index holds a description and the next index its patterns.
  // "Text|*.txt; *.log|All" gives "Text (*.txt *.log)", then "All (*)" because no part follows
  // "All".
  for (qsizetype i = 0; i < parts.size(); i += 2) {
    const QString description = parts[i].trimmed();
    QStringList patterns;
    if (i + 1 < parts.size()) {
      for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'))) {
        const QString trimmed = pattern.trimmed();
        if (!trimmed.isEmpty()) patterns << trimmed;
      }
    }
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    result << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
  }
  return result;
}

void ConfigureOpenFileDialog(QFileDialog& dialog, const OpenFileRequest& request) {
  dialog.setWindowTitle(request.title);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  // Our own dialog on every desktop, showing each filter's description as
  // given (the patterns are not repeated after it).
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  const QStringList nameFilters = ToNameFilters(request.filter);
  if (!nameFilters.isEmpty()) dialog.setNameFilters(nameFilters);
  if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
  dialog.setWindowModality(Qt::ApplicationModal);
}

QString ShowOpenFileDialog(const OpenFileRequest& request) {
  if (Handler()) return Handler()(request);

  QFileDialog dialog(request.owner);
  ConfigureOpenFileDialog(dialog, request);
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  // In ExistingFile mode a single path is chosen. An accepted dialog that returns none still
  // yields an empty string.
  return chosen.isEmpty() ? QString() : QDir::toNativeSeparators(chosen.first());
}

OpenFileHandler SetOpenFileHandler(OpenFileHandler handler) {
  return std::exchange(Handler(), std::move(handler));
}

QString OpenFileDialog::ShowOpen() {
  fileName = ShowOpenFileDialog({title, filter, fileName, owner_});
  return fileName;
}

}  // namespace platform
