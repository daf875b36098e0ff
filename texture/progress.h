#pragma once
// Where a texture build reports its progress: a bar with a maximum and a
// value (32-bit), which the application binds to its progress window.
//
// A build sets Max to the number of mipmap levels and Value to 0, then
// steps Value by one per level, largest level first, just before that level
// is compressed: it reads Value, adds 1 and writes the sum. The bar keeps
// Value within its limits, so a bar already at Max stays there.
//
// The provider is asked for the bar anew before every read and every write
// (the application's provider makes its progress window when none exists).
// No provider, or a provider that gives null, means no progress is shown.

#include <cstdint>
#include <functional>

namespace vtfmod {

class ProgressTarget {
 public:
  virtual ~ProgressTarget();
  virtual std::int32_t Max() const = 0;
  virtual void SetMax(std::int32_t) = 0;
  virtual std::int32_t Value() const = 0;
  virtual void SetValue(std::int32_t) = 0;
};

// Binds the provider of the bar (empty to unbind).
void BindProgress(std::function<ProgressTarget*()> provider);

// The bar for one read or write: asks the provider anew; null when none.
ProgressTarget* CurrentProgress();

}  // namespace vtfmod
