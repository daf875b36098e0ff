#pragma once
// The texture writer's progress (texture/progress.h) shown on the progress
// window's bar `elprogress1`.
//
// BindProgressToProcessWindow makes the program's progress window the
// writer's progress target: for every read and every write the writer asks
// anew, and the window is made and loaded (not shown) when none exists at
// that moment. Max and Value go straight to the bar, which keeps Value within
// its limits and redraws at every set.

#include <cstdint>

#include "texture/progress.h"

namespace controls {
class elprogress;
}

namespace app {

// One bar seen as a progress target.
class ElprogressTarget final : public vtfmod::ProgressTarget {
 public:
  ElprogressTarget() = default;
  explicit ElprogressTarget(controls::elprogress& bar) : bar_(&bar) {}
  void Attach(controls::elprogress& bar) { bar_ = &bar; }

  std::int32_t Max() const override;
  void SetMax(std::int32_t value) override;
  std::int32_t Value() const override;
  void SetValue(std::int32_t value) override;

 private:
  controls::elprogress* bar_ = nullptr;
};

void BindProgressToProcessWindow();

}  // namespace app
