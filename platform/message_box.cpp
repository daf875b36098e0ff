/*
 * Shows a modal box, or hands the text to a handler kept in a function-local static that tests set
 * through SetMessageBoxHandler.
 */
#include "platform/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <utility>

namespace platform {
namespace {
MessageBoxHandler& Handler() {
  static MessageBoxHandler handler;
  return handler;
}
}  // namespace

void MsgBox(const QString& text) {
  if (Handler()) {
    Handler()(text);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok);
  // exec blocks until the box is closed.
  box.exec();
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  return std::exchange(Handler(), std::move(handler));
}

}  // namespace platform
