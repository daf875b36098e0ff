#pragma once
// The program's traffic with the window system in the middle of long work:
// letting pending window messages run, and sending its own requests out.
//
// The program is single-threaded: the fade-in and the texture build call
// DoEvents() at fixed points so that windows repaint and handlers run. Tests
// can observe every call through an observer, which runs before the pending
// events are processed.
//
// Running events does not send what the program asked of the window system:
// on X11 a change such as a window's opacity waits in the connection's
// output buffer until something flushes it, which may be the next input
// event. FlushWindowSystem() sends it at once.

#include <functional>

namespace platform {

// Processes all pending events of the application, then returns.
void DoEvents();

// Installs a function called at the start of every DoEvents() (empty to
// remove it). Returns the previous observer.
std::function<void()> SetDoEventsObserver(std::function<void()> observer);

// Sends every request the program has queued for the window system, without
// running any event and without waiting for an answer. Does nothing on any
// platform but X11.
void FlushWindowSystem();

// Installs a function called at the start of every FlushWindowSystem()
// (empty to remove it). Returns the previous observer.
std::function<void()> SetFlushObserver(std::function<void()> observer);

}  // namespace platform
