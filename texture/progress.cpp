/*
 * Keeps the one bound provider in a function-local static and calls it on each request, giving
 * null while it is unbound.
 */
#include "texture/progress.h"

#include <utility>

namespace vtfmod {
namespace {
std::function<ProgressTarget*()>& Provider() {
  static std::function<ProgressTarget*()> provider;
  return provider;
}
}  // namespace

ProgressTarget::~ProgressTarget() = default;

void BindProgress(std::function<ProgressTarget*()> provider) { Provider() = std::move(provider); }

ProgressTarget* CurrentProgress() { return Provider() ? Provider()() : nullptr; }

}  // namespace vtfmod
