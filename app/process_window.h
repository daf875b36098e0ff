#pragma once
// The progress window `process`: "BUILDING BACKGROUND..." with the bar
// `elprogress1`, shown while a texture is built.
//
// There is at most one instance for the whole program. The first reference
// when none exists (Load, or Instance) creates it from its layout and runs
// its load handler (a rounded outline and alpha 150), but does not show it;
// Unload destroys it with its controls, and the next reference starts again
// from the layout. The texture writer reaches the bar through this same
// instance (process_progress.h).
//
// It is a top-level window of its own, never a child of the main window (a
// child would be disabled with it while the build runs); ShowAbove makes the
// window system keep it above the main window all the same.
//
// GUI thread only. Unload must not run inside one of the window's own
// handlers.

#include <QWidget>

#include "app/layout.h"
#include "app/process_progress.h"
#include "app/window_builder.h"
#include "platform/status.h"

namespace controls {
class elprogress;
}
namespace platform {
class Label;
}

namespace app {

class process : public QWidget {
  Q_OBJECT

 public:
  // Makes and loads the instance when none exists. Fails only when the
  // layout cannot be read or built; then no instance exists.
  static platform::Status Load();
  // The instance, made and loaded first when none exists; null only when
  // that fails.
  static process* Instance();
  // The instance, or null; never makes one.
  static process* Existing();
  // Destroys the instance, if any.
  static void Unload();

  // Shows the window, not modal, as belonging to the top-level window
  // `owner`: the window system keeps it above `owner` (WM_TRANSIENT_FOR on
  // X11, an owned window on Windows). Disabling `owner` leaves it enabled.
  void ShowAbove(QWidget& owner);

  // Has the shown window drawn on the screen now, so that it does not stay a
  // blank frame while work holds the thread: waits (for events, at most
  // about a second) until the window system has exposed it, then paints it
  // and sends the drawing out. Pending events run while it waits, so the
  // caller disables its own windows first. Returns whether it was painted;
  // if not, it is painted at the next pass of events.
  bool PaintNow();

  controls::elprogress& elprogress1() { return *elprogress1_; }
  platform::Label& Label1() { return *Label1_; }
  platform::Label& Label2() { return *Label2_; }

  // The bar as the texture writer sees it.
  ElprogressTarget& Progress() { return progress_; }

 private:
  // A dialog: the kind of top-level window that the window system keeps
  // above the window it belongs to.
  process() : QWidget(nullptr, Qt::Dialog) {}
  platform::Status Create(const WindowLayout& layout);
  void Form_Load();

  BuiltWindow built_;
  controls::elprogress* elprogress1_ = nullptr;
  platform::Label* Label1_ = nullptr;
  platform::Label* Label2_ = nullptr;
  ElprogressTarget progress_;
};

}  // namespace app
