/*
 * Keeps two optional test observers in function-local statics: one runs before DoEvents processes
 * pending events, the other before FlushWindowSystem pushes X11 requests out. Each Set function
 * swaps in a new observer and returns the old one, so it can be restored. PaintWhenExposed runs
 * events until the window is exposed, then repaints and flushes.
 */
#include "platform/events.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <utility>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace platform {
namespace {
std::function<void()>& Observer() {
  static std::function<void()> observer;
  return observer;
}

std::function<void()>& FlushObserver() {
  static std::function<void()> observer;
  return observer;
}
}  // namespace

void DoEvents() {
  if (Observer()) Observer()();
  if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

std::function<void()> SetDoEventsObserver(std::function<void()> observer) {
  return std::exchange(Observer(), std::move(observer));
}

void FlushWindowSystem() {
  if (FlushObserver()) FlushObserver()();
#if QT_CONFIG(xcb)
  // Null unless the application runs on the X11 platform.
  if (qGuiApp == nullptr) return;
  if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
    if (xcb_connection_t* connection = x11->connection()) xcb_flush(connection);
  }
#endif
}

std::function<void()> SetFlushObserver(std::function<void()> observer) {
  return std::exchange(FlushObserver(), std::move(observer));
}

bool PaintWhenExposed(QWidget& widget, std::chrono::milliseconds limit) {
  const QWindow* window = widget.windowHandle();
  if (window == nullptr || !widget.isVisible() || QCoreApplication::instance() == nullptr) return false;
  if (!window->isExposed()) {
    const QDeadlineTimer deadline(limit);
    QTimer wake;  // ends a wait for events at the deadline
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    while (!window->isExposed() && !deadline.hasExpired()) {
      // Armed anew whenever it has fired: a timer may fire a little early.
      if (!wake.isActive()) {
        // Rounds the remaining time up so the timer cannot fire before the deadline: 0.4 ms left
        // arms 1 ms. The max keeps a zero or negative remainder from arming a 0 ms timer that
        // would spin.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
        wake.start(std::max(left, std::chrono::milliseconds(1)));
      }
      // Blocks until an event arrives. The wake timer makes sure one comes by the deadline, so
      // exposure and expiry are checked again no later than then.
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (!window->isExposed()) return false;
  }
  widget.repaint();
  FlushWindowSystem();
  return true;
}

}  // namespace platform
