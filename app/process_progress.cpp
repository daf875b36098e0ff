/*
 * Sends each progress call to the attached elprogress bar, giving 0 and dropping sets while none
 * is attached, and points the texture writer at the progress window's bar.
 */
#include "app/process_progress.h"

#include "app/process_window.h"
#include "controls/elprogress.h"

namespace app {

std::int32_t ElprogressTarget::Max() const { return bar_ != nullptr ? bar_->Max() : 0; }

void ElprogressTarget::SetMax(std::int32_t value) {
  if (bar_ != nullptr) bar_->SetMax(value);
}

std::int32_t ElprogressTarget::Value() const { return bar_ != nullptr ? bar_->Value() : 0; }

void ElprogressTarget::SetValue(std::int32_t value) {
  if (bar_ != nullptr) bar_->SetValue(value);
}

void BindProgressToProcessWindow() {
  // Asked at each use; a window that cannot be made gives the writer no target.
  vtfmod::BindProgress([]() -> vtfmod::ProgressTarget* {
    process* window = process::Instance();
    return window != nullptr ? &window->Progress() : nullptr;
  });
}

}  // namespace app
