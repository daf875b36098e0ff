/*
 * Tests the window effects in form_fx. Rounded-corner regions are sized from twips, and alpha
 * changes are validated and sent to the window system at once. Fades step the alpha with a
 * DoEvents yield before each step. Dragging moves the window by the cursor less the press point,
 * and the tests also cover frameless centring and ending the program mid-fade. Observers and the
 * cursor source are swapped in through setters that return the previous value, which each test
 * restores.
 */
#include "app/form_fx.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>
#include <vector>

#include "platform/events.h"

namespace {

// The expected bounds assume 15 twips per pixel: 12300 / 15 = 820 and 10665 / 15 = 711. Halves
// round to even, so 97.5 / 15 = 6.5 gives 6 and 112.5 / 15 = 7.5 gives 8.
TEST(RoundForm, RegionSizeFromTwips) {
  struct Row {
    const char* name;
    float widthTwips;
    float heightTwips;
    std::int16_t radius;
    QRect bounds;
  };
  const Row rows[] = {
      {"main window", 12300, 10665, 20, QRect(0, 0, 820, 711)},
      {"progress window", 4680, 1065, 20, QRect(0, 0, 312, 71)},
      {"half pixel rounds to even, down", 97.5f, 15, 0, QRect(0, 0, 6, 1)},
      {"half pixel rounds to even, up", 112.5f, 15, 0, QRect(0, 0, 8, 1)},
      {"radius larger than the window", 150, 150, 20, QRect(0, 0, 10, 10)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(form_fx::RoundFormRegion(row.widthTwips, row.heightTwips, row.radius).boundingRect(), row.bounds);
  }
  // A zero width gives an empty region whatever the radius.
  EXPECT_TRUE(form_fx::RoundFormRegion(0, 10665, 20).isEmpty());
}

TEST(RoundForm, CornersAreCutByTheEllipse) {
  const QRegion region = form_fx::RoundFormRegion(12300, 10665, 20);
  struct Row {
    QPoint point;
    bool inside;
  };
  // The 820 x 711 region covers x 0..819 and y 0..710, so (820, 355) and (410, 711) fall just past
  // it.
  const Row rows[] = {
      // corners, just outside the 20 x 20 corner ellipses
      {{0, 0}, false}, {{1, 1}, false}, {{818, 1}, false}, {{1, 709}, false}, {{818, 709}, false},
      // inside the ellipses and along the edges
      {{5, 5}, true}, {{10, 10}, true}, {{814, 705}, true}, {{410, 0}, true}, {{0, 355}, true},
      {{819, 355}, true}, {{410, 710}, true},
      // beyond the right and bottom edges
      {{820, 355}, false}, {{410, 711}, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(region.contains(row.point), row.inside) << row.point.x() << ", " << row.point.y();
  }
  // A radius of 0 cuts no corners, leaving the plain rectangle.
  EXPECT_EQ(form_fx::RoundFormRegion(12300, 10665, 0), QRegion(0, 0, 820, 711));
}

TEST(RoundForm, MasksTheWindowAtItsSize) {
  QWidget window;
  window.resize(312, 71);
  form_fx::RoundForm(window, 20);
  // 4680 and 1065 twips are 312 x 71 pixels at 15 twips per pixel, the window's own size.
  EXPECT_EQ(window.mask(), form_fx::RoundFormRegion(4680, 1065, 20));
  EXPECT_FALSE(window.mask().contains(QPoint(0, 0)));
}

TEST(SetFormAlpha, EveryByteValueIsKeptExactly) {
  QWidget window;
  for (int alpha = 0; alpha <= 255; ++alpha) {
    ASSERT_TRUE(form_fx::SetFormAlpha(window, static_cast<std::int16_t>(alpha)).ok());
    // Every value from 0 to 255 must read back unchanged through FormAlpha.
    ASSERT_EQ(form_fx::FormAlpha(window), alpha);
  }
}

TEST(SetFormAlpha, OutOfRangeIsAnErrorAndChangesNothing) {
  QWidget window;
  ASSERT_TRUE(form_fx::SetFormAlpha(window, 150).ok());
  // Includes both int16 extremes. Each must fail, name the bad value in its message and leave the
  // alpha at 150.
  for (std::int16_t alpha : {std::int16_t{-1}, std::int16_t{256}, std::int16_t{-32768}, std::int16_t{32767}}) {
    const platform::Status status = form_fx::SetFormAlpha(window, alpha);
    EXPECT_FALSE(status.ok()) << alpha;
    EXPECT_TRUE(status.message().contains(QString::number(alpha))) << status.message().toStdString();
    EXPECT_EQ(form_fx::FormAlpha(window), 150);
  }
}

TEST(SetFormAlpha, ZeroLeavesAShownTransparentWindow) {
  QWidget window;
  window.resize(820, 711);
  ASSERT_TRUE(form_fx::SetFormAlpha(window, 0).ok());
  window.show();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.size(), QSize(820, 711));
  // Alpha 0 hides nothing: the window stays shown at its size with opacity 0.
  EXPECT_EQ(window.windowOpacity(), 0.0);
}

// Alphas counted from 'first' by 'step' up to and including 'last'.
std::vector<int> Range(int first, int last, int step) {
  // Gives an empty list when first is greater than last.
  std::vector<int> values;
  for (int a = first; a <= last; a += step) values.push_back(a);
  return values;
}

TEST(FadeForm, StepSequences) {
  constexpr int kBefore = 77;  // the window's alpha before the fade
  struct Row {
    const char* name;
    std::int16_t from;
    std::int16_t to;
    std::int32_t step;
    std::vector<int> alphas;  // set in this order, one DoEvents before each
    int extraYields;          // a DoEvents before a step that then fails
    bool ok;
  };
  const Row rows[] = {
      {"0 to 230 by 1", 0, 230, 1, Range(0, 230, 1), 0, true},
      {"0 to 230 by 7 stops at 224", 0, 230, 7, Range(0, 224, 7), 0, true},
      {"5 to 4 does nothing", 5, 4, 1, {}, 0, true},
      {"one step", 230, 230, 1, {230}, 0, true},
      {"first step beyond the target", 100, 150, 200, {100}, 0, true},
      {"alpha past 255 fails", 250, 300, 1, Range(250, 255, 1), 1, false},
      {"negative start fails", -1, 5, 1, {}, 1, false},
      {"16-bit overflow of the sum fails", 200, 32767, 32600, {200}, 0, false},
      {"zero step would never end", 0, 10, 0, {}, 0, false},
      {"zero step with nothing to do", 5, 4, 0, {}, 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QWidget window;
    ASSERT_TRUE(form_fx::SetFormAlpha(window, kBefore).ok());
    // At every DoEvents the window shows the alpha of the step before.
    std::vector<int> seen;
    // Records the window's alpha at each DoEvents, which shows the value from the step before.
    auto previous = platform::SetDoEventsObserver([&] { seen.push_back(form_fx::FormAlpha(window)); });
    const platform::Status status = form_fx::FadeForm(window, row.from, row.to, row.step);
    platform::SetDoEventsObserver(previous);

    EXPECT_EQ(status.ok(), row.ok) << status.message().toStdString();
    // Expected at the yields: the alpha before the fade, then each alpha set.
    std::vector<int> expectedSeen{kBefore};
    expectedSeen.insert(expectedSeen.end(), row.alphas.begin(), row.alphas.end());
    // Expected is kBefore followed by each alpha, cut to alphas.size() + extraYields entries. The
    // last alpha set is never seen at a yield. For "alpha past 255 fails" that gives 77, 250..255:
    // 7 entries.
    expectedSeen.resize(row.alphas.size() + static_cast<std::size_t>(row.extraYields));
    EXPECT_EQ(seen, expectedSeen);
    // The fade leaves the last alpha it set, or the earlier 77 when it set none.
    EXPECT_EQ(form_fx::FormAlpha(window), row.alphas.empty() ? kBefore : row.alphas.back());
  }
}

// What reached the window system and when: at every flush the alpha being
// sent, at every pass of pending events the marker kYield.
class WindowSystemLog {
 public:
  // -1 cannot be an alpha, so it marks a yield in the same list as the flushed alphas.
  static constexpr int kYield = -1;
  // Both observers capture the window by reference, so it must outlive the log; the tests declare
  // the window first. The destructor restores the observers that were installed before.
  explicit WindowSystemLog(const QWidget& window)
      : previousYield_(platform::SetDoEventsObserver([this] { entries_.push_back(kYield); })),
        previousFlush_(platform::SetFlushObserver([this, &window] {
          entries_.push_back(form_fx::FormAlpha(window));
        })) {}
  ~WindowSystemLog() {
    platform::SetDoEventsObserver(previousYield_);
    platform::SetFlushObserver(previousFlush_);
  }
  const std::vector<int>& entries() const { return entries_; }

 private:
  std::vector<int> entries_;
  std::function<void()> previousYield_;
  std::function<void()> previousFlush_;
};

TEST(SetFormAlpha, SendsTheChangeAtOnceAndNothingWhenItFails) {
  QWidget window;
  WindowSystemLog log(window);
  ASSERT_TRUE(form_fx::SetFormAlpha(window, 150).ok());
  ASSERT_TRUE(form_fx::SetFormAlpha(window, 0).ok());
  EXPECT_FALSE(form_fx::SetFormAlpha(window, 256).ok());
  // Only the two successful changes are flushed; the rejected 256 sends nothing.
  EXPECT_EQ(log.entries(), (std::vector<int>{150, 0}));
}

TEST(FadeForm, EveryStepIsSentBeforeTheNextPassOfEvents) {
  struct Row {
    const char* name;
    std::int16_t from;
    std::int16_t to;
    std::int32_t step;
    std::vector<int> alphas;
  };
  const Row rows[] = {
      {"0 to 230 by 1", 0, 230, 1, Range(0, 230, 1)},
      {"0 to 230 by 7", 0, 230, 7, Range(0, 224, 7)},
      {"5 to 4", 5, 4, 1, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QWidget window;
    std::vector<int> expected;
    // Each step must appear as a yield followed by the flush of that step's alpha.
    for (int alpha : row.alphas) {
      expected.push_back(WindowSystemLog::kYield);
      expected.push_back(alpha);
    }
    WindowSystemLog log(window);
    ASSERT_TRUE(form_fx::FadeForm(window, row.from, row.to, row.step).ok());
    // The last alpha too is sent, though no pass of events follows it.
    EXPECT_EQ(log.entries(), expected);
  }
}

class DragTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // DragForm reads the fixture's cursor_ instead of the real cursor.
    previous_ = form_fx::SetCursorPositionSource([this] { return cursor_; });
    window_.resize(820, 711);
    window_.move(10, 20);
    window_.show();
  }
  void TearDown() override {
    // The drag state is shared, so it is cleared here to keep it out of the next test.
    form_fx::EndDrag();
    form_fx::SetCursorPositionSource(previous_);
  }
  QPoint cursor_;
  QWidget window_;
  form_fx::CursorPositionSource previous_;
};

TEST_F(DragTest, WindowFollowsTheCursorLessThePressPoint) {
  form_fx::BeginDrag(true, 100, 5);
  const form_fx::DragState state = form_fx::CurrentDrag();
  EXPECT_TRUE(state.dragging);
  EXPECT_EQ(state.offsetX, 100.0f);
  EXPECT_EQ(state.offsetY, 5.0f);

  struct Row {
    QPoint cursor;
    QPoint expected;
  };
  const Row rows[] = {
      {{400, 300}, {300, 295}},
      {{401, 300}, {301, 295}},
      {{50, 2}, {-50, -3}},
  };
  for (const Row& row : rows) {
    cursor_ = row.cursor;
    form_fx::DragForm(window_);
    EXPECT_EQ(window_.pos(), row.expected) << row.cursor.x() << ", " << row.cursor.y();
  }
}

TEST_F(DragTest, NothingMovesWithoutADrag) {
  cursor_ = QPoint(400, 300);
  form_fx::DragForm(window_);  // no press yet
  EXPECT_EQ(window_.pos(), QPoint(10, 20));

  form_fx::BeginDrag(true, 100, 5);
  form_fx::EndDrag();
  EXPECT_FALSE(form_fx::CurrentDrag().dragging);
  form_fx::DragForm(window_);
  EXPECT_EQ(window_.pos(), QPoint(10, 20));

  // A BeginDrag whose first argument is false does not start a drag.
  form_fx::BeginDrag(false, 1, 1);
  form_fx::DragForm(window_);
  EXPECT_EQ(window_.pos(), QPoint(10, 20));
}

TEST(FramelessWindow, HasNoFrameAndIsCentredOnItsScreen) {
  QWidget window;
  window.resize(312, 71);
  form_fx::MakeFrameless(window);
  form_fx::CenterOnScreen(window);
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(window.isWindow());
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // Integer division centres the window: an odd leftover pixel goes to the right and bottom.
  EXPECT_EQ(window.pos(), QPoint(screen.x() + (screen.width() - 312) / 2, screen.y() + (screen.height() - 71) / 2));
  window.show();
  EXPECT_EQ(window.geometry().center().x() - screen.center().x(), 0);
}

TEST(EndProgram, EndsAtOnceEvenInTheMiddleOfAFade) {
  // The threadsafe style runs the death test in a fresh process, so the exit code is that
  // process's.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        QWidget window;
        int yields = 0;
        platform::SetDoEventsObserver([&] {
          // On the tenth yield EndProgram must end the process with code 0. Reaching the
          // std::exit(3) below would give code 3 and fail the test.
          if (++yields == 10) form_fx::EndProgram();
        });
        (void)form_fx::FadeForm(window, 0, 230, 1);
        std::exit(3);  // reached only if the fade went on
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
