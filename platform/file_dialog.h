#pragma once
// The open-file dialog: a modal dialog with a title, a filter and an initial
// file name that hands back the chosen file's full path, or an empty string
// when the user cancels.
//
// Filters are written as "description|patterns" pairs joined by '|', the
// patterns of one entry separated by ';', for example
//   "Picture File(*.bmp,*.jpg)|*.bmp;*.jpg"  or  "hl2.exe (hl2.exe)|hl2.exe".
// The dialog shows each description as it stands and matches the file names
// against its patterns.
//
// Tests replace the dialog with a handler of their own, which receives the
// request instead of a dialog being shown.

#include <QString>
#include <QStringList>
#include <functional>

class QFileDialog;
class QWidget;

namespace platform {

struct OpenFileRequest {
  QString title;
  QString filter;    // "description|patterns|..." as above
  QString fileName;  // initial file name, may be empty
  QWidget* owner = nullptr;
};

// Shows the dialog for `request`, modal, and returns the chosen file's full
// path with native separators, or an empty string on cancel.
QString ShowOpenFileDialog(const OpenFileRequest& request);

// Gives `dialog` the title, filters, initial file name and options of
// `request` (what ShowOpenFileDialog does before showing it).
void ConfigureOpenFileDialog(QFileDialog& dialog, const OpenFileRequest& request);

using OpenFileHandler = std::function<QString(const OpenFileRequest& request)>;

// Replaces the dialog by `handler` (empty to restore the real dialog).
// Returns the previous handler.
OpenFileHandler SetOpenFileHandler(OpenFileHandler handler);

// Turns a "description|patterns" filter into Qt's name filters, one per
// entry: "description (pattern pattern ...)". Spaces around a pattern are
// dropped, empty patterns skipped. An entry whose pattern part is missing or
// empty matches every file ("*"). An empty filter gives no name filters.
QStringList ToNameFilters(const QString& filter);

// A window's open-file dialog component: the owner sets the file name, title
// and filter, then calls ShowOpen(), after which `fileName` holds the chosen
// file's full path, or is empty when nothing was chosen.
class OpenFileDialog {
 public:
  explicit OpenFileDialog(QWidget* owner = nullptr) : owner_(owner) {}

  QString fileName;
  QString title;
  QString filter;

  // Shows the dialog, modal; returns (and stores in `fileName`) the result.
  QString ShowOpen();

 private:
  QWidget* owner_ = nullptr;
};

}  // namespace platform
