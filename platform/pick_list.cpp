/*
 * Wraps a non-editable combo box so that indexes outside the list are ignored, adding or removing
 * entries never moves the selection to another entry, and Click is raised both for user picks and
 * for SetListIndex. Font and both colours are stored in fields and pushed to the widget, the
 * colours through a style sheet rebuilt on each change.
 */
#include "platform/pick_list.h"

#include "platform/fonts.h"

namespace platform {
namespace {

// The colour as a "#rrggbb" string for use in a style sheet.
QString Css(OleColor color) { return ToQColor(color).name(QColor::HexRgb); }

}  // namespace

PickList::PickList(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  font_ = DefaultHostFont();
  QComboBox::setFont(ToQFont(font_));
  ApplyColours();
  // activated fires only for the user's picks, which is why SetListIndex emits Click itself.
  connect(this, &QComboBox::activated, this, [this](int) { emit Click(); });
}

void PickList::Clear() { clear(); }

void PickList::AddItem(const QString& item) {
  if (count() >= kMaxEntries) return;
  const int selected = currentIndex();
  addItem(item);
  if (currentIndex() != selected) setCurrentIndex(selected);  // the first entry is not selected by adding it
}

void PickList::RemoveItem(int index) {
  if (index < 0 || index >= count()) return;
  const int selected = currentIndex();
  removeItem(index);
  // For example, with entry 3 selected, removing entry 1 keeps index 2 (the same text), and
  // removing entry 3 leaves -1.
  const int keep = selected == index ? -1 : selected > index ? selected - 1 : selected;
  if (currentIndex() != keep) setCurrentIndex(keep);
}

void PickList::SetListIndex(int index) {
  if (index < 0 || index >= count()) return;
  setCurrentIndex(index);
  emit Click();
}

QString PickList::List(int index) const {
  if (index < 0 || index >= count()) return QString();
  return itemText(index);
}

void PickList::SetList(int index, const QString& item) {
  if (index < 0 || index >= count()) return;
  setItemText(index, item);
}

void PickList::SetFont(const FontValue& font) {
  font_ = font;
  QComboBox::setFont(ToQFont(font_));
}

void PickList::SetForeColor(OleColor color) {
  fore_color_ = color;
  ApplyColours();
}

void PickList::SetBackColor(OleColor color) {
  back_color_ = color;
  ApplyColours();
}

void PickList::ApplyColours() {
  // A style sheet draws the list flat and keeps its look while disabled.
  const QString back = Css(back_color_);
  const QString fore = Css(fore_color_);
  // %1 is the back colour, so the border matches the background and disappears; the selected row
  // swaps the two colours.
  setStyleSheet(QStringLiteral("QComboBox { background-color: %1; color: %2; border: 1px solid %1; padding: 0px 2px; }"
                               "QComboBox::drop-down { border: none; width: 16px; }"
                               "QComboBox QAbstractItemView { background-color: %1; color: %2;"
                               " selection-background-color: %2; selection-color: %1; }")
                    .arg(back, fore));
}

}  // namespace platform
