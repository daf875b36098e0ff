#pragma once
// The outcome of an operation that can fail: success, or an error message
// that says what failed and why (a file operation names the path and the
// cause). Callers must look at it.

#include <QString>
#include <utility>

namespace platform {

class [[nodiscard]] Status {
 public:
  static Status Ok() { return Status(); }
  static Status Error(QString message) { return Status(std::move(message), false); }
  // An error that has already been shown to the user (in a message box):
  // the caller need not show it again.
  static Status ErrorShown(QString message) { return Status(std::move(message), true); }

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const QString& message() const { return message_; }
  bool shown() const { return shown_; }

 private:
  Status() = default;
  Status(QString message, bool shown) : message_(std::move(message)), failed_(true), shown_(shown) {}

  QString message_;
  bool failed_ = false;
  bool shown_ = false;
};

}  // namespace platform
