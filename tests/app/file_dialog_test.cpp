/*
 * Tests how a filter string of alternating description and pattern fields, separated by '|',
 * becomes Qt name filters. They also cover how the file dialog is configured from a request, and
 * what ShowOpen returns when the real dialog is accepted or cancelled. A handler installed with
 * SetOpenFileHandler replaces the dialog entirely; it is handed the request and its return value
 * is used as the choice.
 */
#include "platform/file_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(FileDialogFilter, DescriptionAndPatternPairsBecomeNameFilters) {
  struct Row {
    const char* name;
    QString filter;
    QStringList expected;
  };
  const Row rows[] = {
      {"picture filter", QStringLiteral("Picture File(*.bmp,*.jpg)|*.bmp;*.jpg"),
       {QStringLiteral("Picture File(*.bmp,*.jpg) (*.bmp *.jpg)")}},
      {"one exact name", QStringLiteral("hl2.exe (hl2.exe)|hl2.exe"), {QStringLiteral("hl2.exe (hl2.exe) (hl2.exe)")}},
      {"two entries", QStringLiteral("Bitmaps|*.bmp|JPEG|*.jpg;*.jpeg"),
       {QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("JPEG (*.jpg *.jpeg)")}},
      {"spaces and empty patterns dropped", QStringLiteral("Any | *.a ; ;*.b ;"), {QStringLiteral("Any (*.a *.b)")}},
      {"description without patterns", QStringLiteral("Everything"), {QStringLiteral("Everything (*)")}},
      {"empty filter", QString(), {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The expected rows show the rules. Patterns split on ';' become space-separated inside
    // appended parentheses, and spaces and empty patterns are dropped. A lone description gets
    // "(*)", and an empty filter gives no entries. A description already containing parentheses is
    // kept whole.
    EXPECT_EQ(platform::ToNameFilters(row.filter), row.expected);
  }
}

// Qt reads the converted filters back as we mean them: the description is
// shown as given and the model matches exactly the patterns.
TEST(FileDialogFilter, QtShowsTheDescriptionAndMatchesThePatterns) {
  struct Row {
    const char* name;
    QString filter;
    QStringList shown;
    QStringList patterns;
  };
  const Row rows[] = {
      {"picture filter", QStringLiteral("Picture File(*.bmp,*.jpg)|*.bmp;*.jpg"),
       {QStringLiteral("Picture File(*.bmp,*.jpg)")}, {QStringLiteral("*.bmp"), QStringLiteral("*.jpg")}},
      {"hl2.exe", QStringLiteral("hl2.exe (hl2.exe)|hl2.exe"), {QStringLiteral("hl2.exe (hl2.exe)")},
       {QStringLiteral("hl2.exe")}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QFileDialog dialog;
    platform::ConfigureOpenFileDialog(dialog, {QStringLiteral("Locate Your hl2.exe file."), row.filter, {}, nullptr});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Locate Your hl2.exe file."));
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);

    // Looks up the dialog's filter combo by its object name. This finds it only when the dialog is
    // built from Qt's own widgets.
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(combo, nullptr);
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
    EXPECT_EQ(shown, row.shown);

    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    // The model must match exactly the pattern field, not anything inside the description's own
    // parentheses.
    EXPECT_EQ(model->nameFilters(), row.patterns);
  }
}

// The real dialog, closed by a timer the way a user would close it.
TEST(FileDialog, ReturnsTheChosenPathOrEmptyOnCancel) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString exe = dir.filePath(QStringLiteral("hl2.exe"));
  {
    QFile f(exe);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  struct Row {
    const char* name;
    bool accept;
    QString expected;
  };
  const Row rows[] = {
      {"accepted", true, QDir::toNativeSeparators(exe)},
      {"cancelled", false, QString()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    bool sawDialog = false;
    // ShowOpen blocks in the modal dialog's event loop, so this zero-delay timer fires while the
    // dialog is open. It then acts on whichever modal widget is active.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      // If no file dialog is modal when the timer fires, sawDialog stays false and the test fails.
      if (dialog == nullptr) return;
      sawDialog = true;
      if (row.accept) {
        dialog->setDirectory(dir.path());
        dialog->selectFile(exe);
        static_cast<QDialog*>(dialog)->accept();  // what the Open button does
      } else {
        dialog->reject();
      }
    });
    platform::OpenFileDialog cm;
    // A preset name checks that fileName is overwritten by the outcome, emptied on cancel.
    cm.fileName = QStringLiteral("previous");
    cm.title = QStringLiteral("Locate Your hl2.exe file.");
    cm.filter = QStringLiteral("hl2.exe (hl2.exe)|hl2.exe");
    const QString result = cm.ShowOpen();
    EXPECT_TRUE(sawDialog);
    // The accepted path is expected with native separators, as it would appear on the platform.
    EXPECT_EQ(result, row.expected);
    EXPECT_EQ(cm.fileName, row.expected);
  }
}

TEST(FileDialog, HandlerReceivesTheRequestInsteadOfADialog) {
  platform::OpenFileRequest seen;
  // While the handler is set, no dialog is shown. The previous handler is kept so it can be
  // restored for later tests.
  auto previous = platform::SetOpenFileHandler([&](const platform::OpenFileRequest& request) {
    seen = request;
    return QStringLiteral("/chosen/file.bmp");
  });
  QWidget owner;
  platform::OpenFileDialog cm(&owner);
  cm.fileName = QString();
  cm.title = QStringLiteral("Load Picture...");
  cm.filter = QStringLiteral("Picture File(*.bmp,*.jpg)|*.bmp;*.jpg");
  EXPECT_EQ(cm.ShowOpen(), QStringLiteral("/chosen/file.bmp"));
  platform::SetOpenFileHandler(previous);

  EXPECT_EQ(cm.fileName, QStringLiteral("/chosen/file.bmp"));
  EXPECT_EQ(seen.title, QStringLiteral("Load Picture..."));
  EXPECT_EQ(seen.filter, QStringLiteral("Picture File(*.bmp,*.jpg)|*.bmp;*.jpg"));
  // An empty starting file name is passed through to the handler unchanged.
  EXPECT_TRUE(seen.fileName.isEmpty());
  EXPECT_EQ(seen.owner, &owner);
}

}  // namespace
