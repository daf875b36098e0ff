#pragma once
// The message box: a modal box that shows a text alone, with an OK button
// and the default title. Tests replace the box with a handler of their own,
// which receives the text instead of a box being shown.

#include <QString>
#include <functional>

namespace platform {

// Shows `text` and returns when the user has closed the box.
void MsgBox(const QString& text);

using MessageBoxHandler = std::function<void(const QString& text)>;

// Replaces the box by `handler` (empty to restore the real box). Returns the
// previous handler.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace platform
