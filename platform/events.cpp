#include "platform/events.h"

#include <QCoreApplication>
#include <QGuiApplication>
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

}  // namespace platform
