/*
 * Keeps one control's settings as a list of name and value entries matched without regard to case,
 * where writing a value equal to its default deletes the entry instead of storing it.
 */
#include "platform/property_bag.h"

#include <algorithm>

#include "platform/font_value.h"

namespace platform {
namespace {

bool SameValue(const QVariant& a, const QVariant& b) {
  // A FontValue on either side is compared with FontValue's own equality, and only against another
  // FontValue; all other values use QVariant's comparison.
  if (a.metaType() == QMetaType::fromType<FontValue>() || b.metaType() == QMetaType::fromType<FontValue>()) {
    return a.metaType() == b.metaType() && a.value<FontValue>() == b.value<FontValue>();
  }
  return a == b;
}

}  // namespace

// Linear search: Set adds a name only when no entry matches it ignoring case, so the first match
// is the only one.
std::ptrdiff_t PropertyBag::IndexOf(const QString& name) const {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.name.compare(name, Qt::CaseInsensitive) == 0;
  });
  return it == entries_.end() ? -1 : it - entries_.begin();
}

QVariant PropertyBag::ReadProperty(const QString& name, const QVariant& defaultValue) const {
  const std::ptrdiff_t i = IndexOf(name);
  return i >= 0 ? entries_[static_cast<std::size_t>(i)].value : defaultValue;
}

void PropertyBag::WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue) {
  if (SameValue(value, defaultValue)) {
    std::erase_if(entries_, [&](const Entry& e) { return e.name.compare(name, Qt::CaseInsensitive) == 0; });
    return;
  }
  Set(name, value);
}

void PropertyBag::Set(const QString& name, const QVariant& value) {
  const std::ptrdiff_t i = IndexOf(name);
  if (i >= 0) {
    // Only the value is replaced, so the name keeps the spelling it was first stored with, which
    // is what Names reports.
    entries_[static_cast<std::size_t>(i)].value = value;
    return;
  }
  entries_.push_back({name, value});
}

bool PropertyBag::Contains(const QString& name) const { return IndexOf(name) >= 0; }

QStringList PropertyBag::Names() const {
  QStringList names;
  for (const Entry& e : entries_) names << e.name;
  return names;
}

}  // namespace platform
