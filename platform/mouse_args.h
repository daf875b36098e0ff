#pragma once
// The arguments of the program's mouse events, made from Qt's mouse events.
//
// Button: 1 left, 2 right, 4 middle. For a press or a release it names the
// one button that changed; for a move it is the mask of the buttons held.
// Shift: 1 Shift, 2 Ctrl, 4 Alt, added together. X and Y are pixels from the
// top-left corner of the widget that received the event.

#include <Qt>
#include <cstdint>

namespace platform {

inline constexpr std::int16_t kLeftButton = 1;
inline constexpr std::int16_t kRightButton = 2;
inline constexpr std::int16_t kMiddleButton = 4;

inline constexpr std::int16_t kShiftMask = 1;
inline constexpr std::int16_t kCtrlMask = 2;
inline constexpr std::int16_t kAltMask = 4;

// The mask of the given buttons (a single button gives its own code).
std::int16_t MouseButtonCode(Qt::MouseButtons buttons);

// The shift-key mask of the given modifiers.
std::int16_t ShiftCode(Qt::KeyboardModifiers modifiers);

}  // namespace platform
