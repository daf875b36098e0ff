#pragma once
// Letting pending window messages run in the middle of long work.
//
// The program is single-threaded: the fade-in and the texture build call
// DoEvents() at fixed points so that windows repaint and handlers run. Tests
// can observe every call through an observer, which runs before the pending
// events are processed.

#include <functional>

namespace platform {

// Processes all pending events of the application, then returns.
void DoEvents();

// Installs a function called at the start of every DoEvents() (empty to
// remove it). Returns the previous observer.
std::function<void()> SetDoEventsObserver(std::function<void()> observer);

}  // namespace platform
