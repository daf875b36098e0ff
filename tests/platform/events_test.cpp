#include "platform/events.h"

#include <QTimer>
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

}  // namespace
