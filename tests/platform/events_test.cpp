#include "platform/events.h"

#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <gtest/gtest.h>

namespace {

TEST(DoEvents, RunsObserverThenPendingEvents) {
  std::vector<std::string> order;
  auto previous = platform::SetDoEventsObserver([&] { order.push_back("observer"); });
  QTimer::singleShot(0, [&] { order.push_back("event"); });

  platform::DoEvents();
  platform::SetDoEventsObserver(previous);

  EXPECT_EQ(order, (std::vector<std::string>{"observer", "event"}));
}

// A window that records its paints and what the window system had been
// asked to send by then.
class PaintCounter : public QWidget {
 public:
  int paints = 0;
  int flushesAtLastPaint = -1;
  int* flushes = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), Qt::darkCyan);
    ++paints;
    flushesAtLastPaint = *flushes;
  }
};

TEST(PaintWhenExposed, PaintsAShownWindowThenSendsTheDrawingOut) {
  struct Row {
    const char* name;
    bool show;
    bool offScreen;  // shown, but never put on the screen
    bool painted;
  };
  const Row rows[] = {
      {"shown, not yet exposed", true, false, true},
      {"never shown", false, false, false},
      {"shown, never exposed: the wait ends", true, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    int flushes = 0;
    auto previous = platform::SetFlushObserver([&flushes] { ++flushes; });
    PaintCounter window;
    window.flushes = &flushes;
    window.resize(60, 20);
    window.setAttribute(Qt::WA_DontShowOnScreen, row.offScreen);
    window.winId();  // a native window, exposed or not
    if (row.show) window.show();
    ASSERT_FALSE(window.windowHandle()->isExposed()) << "the window system has not been heard from yet";

    EXPECT_EQ(platform::PaintWhenExposed(window, std::chrono::milliseconds(row.painted ? 5000 : 100)), row.painted);

    platform::SetFlushObserver(previous);
    EXPECT_EQ(window.windowHandle()->isExposed(), row.painted);
    if (row.painted) {
      EXPECT_GE(window.paints, 1);
      EXPECT_EQ(window.flushesAtLastPaint, 0) << "painted before the drawing was sent";
      EXPECT_EQ(flushes, 1) << "and sent once after the last paint";
    } else {
      // (Qt paints a window kept off the screen by itself, as it is shown.)
      if (!row.show) {
        EXPECT_EQ(window.paints, 0);
      }
      EXPECT_EQ(flushes, 0) << "nothing sent for a window that is not on the screen";
    }
  }
}

}  // namespace
