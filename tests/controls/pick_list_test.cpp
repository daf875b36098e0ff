/*
 * Tests PickList as a list of text entries with one selected position, where -1 means none. Each
 * test builds its own list, drives it by adding, selecting, removing or clearing entries, and
 * checks ListIndex, ListCount and List afterwards. A lambda connected to the Click signal counts
 * or records each emission. Click is expected from selection in code and from keyboard picks, but
 * not from removals. Positions outside 0 to ListCount-1 are expected to change nothing, and the
 * list is expected to stop growing at kMaxEntries.
 */
#include "platform/pick_list.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QApplication>

namespace {

using platform::PickList;

TEST(PickList, AddingEntriesSelectsNone) {
  PickList list;
  EXPECT_EQ(list.ListIndex(), -1);
  list.AddItem(QStringLiteral("1024 x 1024"));
  list.AddItem(QStringLiteral("2048 x 2048"));
  EXPECT_EQ(list.ListCount(), 2);
  EXPECT_EQ(list.ListIndex(), -1);
  EXPECT_EQ(list.List(1), QStringLiteral("2048 x 2048"));
  EXPECT_EQ(list.List(2), QString()) << "outside the list";
  EXPECT_FALSE(list.isEditable());
}

TEST(PickList, CodeSelectionRaisesClickBeforeReturning) {
  PickList list;
  list.AddItem(QStringLiteral("a"));
  list.AddItem(QStringLiteral("b"));
  std::vector<int> seen;
  // The lambda reads ListIndex inside the handler, so the recorded value shows whether the new
  // selection was stored before Click was emitted.
  QObject::connect(&list, &PickList::Click, [&] { seen.push_back(list.ListIndex()); });
  list.SetListIndex(1);
  EXPECT_EQ(seen, std::vector<int>{1}) << "the handler already sees the new selection";
  list.SetListIndex(1);
  EXPECT_EQ(seen, (std::vector<int>{1, 1})) << "selecting the selected entry reports again";
  list.SetListIndex(2);
  // Neither 2 (one past the last of two entries) nor -1 may change the selection or emit Click, so
  // the record keeps two entries and the index stays 1.
  list.SetListIndex(-1);
  EXPECT_EQ(seen.size(), 2u) << "positions outside the list are ignored";
  EXPECT_EQ(list.ListIndex(), 1);
}

TEST(PickList, UserPicksWithTheKeyboardRaiseClick) {
  PickList list;
  list.AddItem(QStringLiteral("a"));
  list.AddItem(QStringLiteral("b"));
  list.SetListIndex(0);
  int clicks = 0;
  QObject::connect(&list, &PickList::Click, [&] { ++clicks; });
  // sendEvent delivers the key synchronously, so the checks below run after the widget has handled
  // it; Down on entry 0 of two moves to entry 1.
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(&list, &down);
  EXPECT_EQ(list.ListIndex(), 1);
  EXPECT_EQ(clicks, 1);
}

TEST(PickList, RemovingAndClearingKeepTheSelectionSound) {
  struct Row {
    const char* name;
    int selected;
    int removed;
    int selected_after;
  };
  // Each row selects one of three entries and removes one position. Removing an entry before the
  // selection shifts the index down by one (2 becomes 1), and removing one after it leaves the
  // index alone. Removing the selected entry leaves nothing selected, and position 3 of three
  // changes nothing.
  const Row rows[] = {
      {"the selected entry", 1, 1, -1},
      {"one before it", 2, 0, 1},
      {"one after it", 0, 2, 0},
      {"outside the list", 1, 3, 1},
  };
  for (const Row& r : rows) {
    PickList list;
    for (const char* item : {"a", "b", "c"}) list.AddItem(QString::fromLatin1(item));
    list.SetListIndex(r.selected);
    // The text is captured before removal, so the check below confirms that the same entry is
    // still selected, not just the same number.
    const QString selected_text = list.currentText();
    int clicks = 0;
    // Connected after SetListIndex, so only clicks raised by RemoveItem are counted.
    QObject::connect(&list, &PickList::Click, [&] { ++clicks; });
    list.RemoveItem(r.removed);
    EXPECT_EQ(list.ListIndex(), r.selected_after) << r.name;
    if (r.selected_after >= 0) {
      EXPECT_EQ(list.currentText(), selected_text) << r.name;
    }
    EXPECT_EQ(clicks, 0) << r.name;
  }
  PickList list;
  list.AddItem(QStringLiteral("a"));
  list.SetListIndex(0);
  list.AddItem(QStringLiteral("b"));
  EXPECT_EQ(list.ListIndex(), 0) << "adding keeps the selection";
  list.SetList(0, QStringLiteral("z"));
  EXPECT_EQ(list.ListIndex(), 0);
  EXPECT_EQ(list.List(0), QStringLiteral("z"));
  list.Clear();
  EXPECT_EQ(list.ListCount(), 0);
  EXPECT_EQ(list.ListIndex(), -1);
}

TEST(PickList, HoldsNoMoreEntriesThanSixteenBitPositionsCount) {
  PickList list;
  // Fills to the limit with addItem rather than AddItem, so the AddItem call below is the one that
  // meets the limit and must leave ListCount unchanged.
  for (int i = 0; i < PickList::kMaxEntries; ++i) list.addItem(QString());
  ASSERT_EQ(list.ListCount(), PickList::kMaxEntries);
  list.AddItem(QStringLiteral("one too many"));
  EXPECT_EQ(list.ListCount(), PickList::kMaxEntries);
}

}  // namespace
