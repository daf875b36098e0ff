/*
 * Maps Qt's button and modifier flags to the program's bit masks, ignoring any other button or
 * modifier; for example, Shift with Ctrl gives 3.
 */
#include "platform/mouse_args.h"

namespace platform {

std::int16_t MouseButtonCode(Qt::MouseButtons buttons) {
  std::int16_t code = 0;
  if (buttons & Qt::LeftButton) code |= kLeftButton;
  if (buttons & Qt::RightButton) code |= kRightButton;
  if (buttons & Qt::MiddleButton) code |= kMiddleButton;
  return code;
}

std::int16_t ShiftCode(Qt::KeyboardModifiers modifiers) {
  std::int16_t code = 0;
  if (modifiers & Qt::ShiftModifier) code |= kShiftMask;
  if (modifiers & Qt::ControlModifier) code |= kCtrlMask;
  if (modifiers & Qt::AltModifier) code |= kAltMask;
  return code;
}

}  // namespace platform
