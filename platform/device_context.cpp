#include "platform/device_context.h"

#include <unordered_map>

namespace platform {
namespace {

constexpr Hdc kFirstHandle = 0x0100;

struct Registry {
  std::unordered_map<Hdc, DrawingTarget*> targets;
  Hdc next = kFirstHandle;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

Hdc RegisterDeviceContext(DrawingTarget* target) {
  Registry& r = TheRegistry();
  const Hdc hdc = r.next;
  r.next = r.next == INT32_MAX ? kFirstHandle : r.next + 1;  // 2^31 registrations before a handle comes back
  r.targets[hdc] = target;
  return hdc;
}

void UnregisterDeviceContext(Hdc hdc) { TheRegistry().targets.erase(hdc); }

DrawingTarget* DeviceContextTarget(Hdc hdc) {
  const Registry& r = TheRegistry();
  const auto it = r.targets.find(hdc);
  return it == r.targets.end() ? nullptr : it->second;
}

}  // namespace platform
