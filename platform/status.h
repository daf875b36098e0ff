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
  static Status Error(QString message) { return Status(std::move(message)); }

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const QString& message() const { return message_; }

 private:
  Status() = default;
  explicit Status(QString message) : message_(std::move(message)), failed_(true) {}

  QString message_;
  bool failed_ = false;
};

}  // namespace platform
