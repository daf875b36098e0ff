#include "platform/events.h"

#include <QCoreApplication>
#include <utility>

namespace platform {
namespace {
std::function<void()>& Observer() {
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

}  // namespace platform
