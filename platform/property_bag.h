#pragma once
// Stored settings of one control instance: named values that the host
// window's layout holds for it. Names match without regard to case. Values
// are QVariants holding an integer, a double, a bool, a QString or a
// platform::FontValue.
//
// WriteProperty follows the usual rule of stored settings: a value equal to
// its default is not stored (an earlier value under that name is removed),
// so a layout holds only what differs from the controls' defaults.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstddef>
#include <vector>

namespace platform {

class PropertyBag {
 public:
  // The value stored under `name`, or `defaultValue` when there is none.
  QVariant ReadProperty(const QString& name, const QVariant& defaultValue) const;

  // Stores `value` under `name`, or removes the name when `value` equals
  // `defaultValue`.
  void WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue);

  // Stores `value` under `name` unconditionally (used when a layout is read).
  void Set(const QString& name, const QVariant& value);

  bool Contains(const QString& name) const;
  // The stored names, in the order they were first stored, as given.
  QStringList Names() const;
  bool IsEmpty() const { return entries_.empty(); }

 private:
  struct Entry {
    QString name;
    QVariant value;
  };
  // Index of the entry stored under `name`, or -1.
  std::ptrdiff_t IndexOf(const QString& name) const;
  std::vector<Entry> entries_;
};

}  // namespace platform
