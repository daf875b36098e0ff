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
//
// A window just shown is not drawn until the window system has mapped and
// exposed it and the program has run the events that say so: before long
// work, PaintWhenExposed() draws it on the screen first.

#include <chrono>
#include <functional>

class QWidget;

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

// Waits until the window system has exposed the shown top-level `window`,
// then paints it at once and sends the drawing out (FlushWindowSystem).
// While it waits, pending events run (as in DoEvents, but without its
// observer), so the caller must first disable every window whose handlers
// must not run, and none of them may destroy `window`. It waits for events,
// never sleeps, and gives up after `limit`. Returns whether the window was
// exposed and painted; false (and nothing painted or sent by it) when the
// window is hidden or was not exposed in time.
bool PaintWhenExposed(QWidget& window, std::chrono::milliseconds limit);

}  // namespace platform
