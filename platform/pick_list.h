#pragma once
// The pick-only drop-down list: a non-editable QComboBox whose entries are
// chosen, never typed, drawn flat in its own back and text colours (the
// same while disabled).
//
// Positions count from 0; -1 means no entry. A new list, and a list after
// Clear, has no selection; adding entries never selects one.
//
// Click is raised for every selection: when the user picks an entry (mouse,
// arrow keys or wheel), and when SetListIndex selects one from code, in
// which case the handlers run before SetListIndex returns. Selecting the
// entry that is already selected raises Click again. Clear, AddItem,
// RemoveItem and SetList raise nothing.

#include <QComboBox>
#include <QString>

#include "platform/font_value.h"
#include "platform/ole_color.h"

namespace platform {

class PickList : public QComboBox {
  Q_OBJECT

 public:
  // Entries are counted in 16 bits: a list holds at most this many.
  static constexpr int kMaxEntries = 32767;

  explicit PickList(QWidget* parent = nullptr);

  void Clear();
  // Appends `item`; a full list takes no more entries.
  void AddItem(const QString& item);
  // Removes entry `index`; outside 0 .. ListCount() - 1 nothing happens.
  // Removing the selected entry leaves none selected; removing one before it
  // keeps the same entry selected.
  void RemoveItem(int index);
  int ListIndex() const { return currentIndex(); }
  // Selects entry `index` and raises Click; outside 0 .. ListCount() - 1
  // nothing happens.
  void SetListIndex(int index);
  int ListCount() const { return count(); }
  // The text of entry `index`; empty outside the list.
  QString List(int index) const;
  // Replaces the text of entry `index` (the selection stays); nothing outside
  // the list.
  void SetList(int index, const QString& item);

  const FontValue& Font() const { return font_; }
  void SetFont(const FontValue& font);
  OleColor ForeColor() const { return fore_color_; }
  void SetForeColor(OleColor color);
  OleColor BackColor() const { return back_color_; }
  void SetBackColor(OleColor color);

 signals:
  void Click();

 private:
  void ApplyColours();

  FontValue font_;
  OleColor fore_color_ = kSysWindowText;
  OleColor back_color_ = kSysWindow;
};

}  // namespace platform
