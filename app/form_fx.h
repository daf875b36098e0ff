#pragma once
// Effects for the program's frameless windows: a rounded outline, a constant
// window alpha, a fade-in that steps that alpha, dragging a window by a
// label, ending the program, and placing a frameless window in the middle of
// its screen.
//
// Units: a window's size and position in twips are its size and position in
// pixels times 15; this module converts with that fixed factor and never asks
// the screen. Pixels are Qt's device-independent pixels.
//
// One drag state serves the whole program. Everything here runs on the GUI
// thread.

#include <QPoint>
#include <QRegion>
#include <cstdint>
#include <functional>

#include "platform/status.h"

class QWidget;

namespace form_fx {

inline constexpr float kTwipsPerPixel = 15.0f;

// A rounded rectangle covering the pixels (0, 0) up to but not including
// (right, bottom), each corner cut by an ellipse `radius` pixels wide and
// high (clamped to the rectangle). A radius below 2 gives a plain rectangle;
// a right or bottom below 1 gives an empty region.
QRegion RoundRectRegion(int right, int bottom, int radius);

// The outline RoundForm gives a window of `widthTwips` x `heightTwips`: each
// divided by 15 and rounded to the nearest integer, ties to even.
QRegion RoundFormRegion(float widthTwips, float heightTwips, std::int16_t radius);

// Gives `frm` a rounded outline over its whole area at its current size,
// with a `radius` x `radius` pixel corner ellipse. It is not recomputed when
// the window changes size.
void RoundForm(QWidget& frm, std::int16_t radius);

// Makes `frm` see-through with a constant alpha: 0 fully transparent, 255
// opaque, and sends the change to the window system at once. An alpha
// outside 0..255 is an error and leaves the window as it was.
platform::Status SetFormAlpha(QWidget& frm, std::int16_t alpha);

// The window's alpha as last set, 0..255.
int FormAlpha(const QWidget& frm);

// Steps the alpha of `frm` upward: a = from; if a > to nothing happens at
// all; otherwise repeat { platform::DoEvents(); SetFormAlpha(frm, a);
// a += step } until a > to. So (0, 230, 1) sets 0, 1, ..., 230 (231 steps,
// one DoEvents before each) and (0, 230, 7) ends at 224. An alpha outside
// 0..255, a sum outside the signed 16-bit range, or a step below 1 (which
// would never finish) stops the fade with an error; the alpha set last stays.
// Pending events run inside the fade, so `frm` must outlive their handlers.
platform::Status FadeForm(QWidget& frm, std::int16_t from, std::int16_t to, std::int32_t step);

// The drag state: whether a drag is on, and the press point within the
// dragged label in pixels.
struct DragState {
  bool dragging = false;
  float offsetX = 0.0f;
  float offsetY = 0.0f;
};

// Stores `flag` as the drag flag and (X, Y) as the press point, unchanged.
void BeginDrag(bool flag, float X, float Y);
// While the drag flag is set, moves `frm` so that its top-left corner lies
// the press point's offsets left of and above the cursor: first its top,
// then its left.
void DragForm(QWidget& frm);
// Clears the drag flag.
void EndDrag();
DragState CurrentDrag();

// Where DragForm reads the cursor position, in screen pixels (QCursor::pos()
// unless replaced). Empty restores QCursor::pos(). Returns the previous source.
using CursorPositionSource = std::function<QPoint()>;
CursorPositionSource SetCursorPositionSource(CursorPositionSource source);

// Ends the program at once: no question, nothing saved, no further handler
// runs, also in the middle of a fade. Exit code 0.
[[noreturn]] void EndProgram();

// Removes the window frame and title bar of the top-level window `w`. Call it
// before the window is shown (changing the flags hides a shown window).
void MakeFrameless(QWidget& w);
// Moves the top-level window `w` so that it is centred on its screen (the
// primary screen when it has none yet).
void CenterOnScreen(QWidget& w);

}  // namespace form_fx
