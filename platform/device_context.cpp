#include "platform/device_context.h"

#include <QObject>
#include <QWidget>
#include <unordered_map>
#include <utility>

namespace platform {
namespace {

constexpr Hdc kFirstHandle = 0x0100;

struct Registry {
  std::unordered_map<Hdc, DrawingTarget*> targets;
  std::unordered_map<const QObject*, Hdc> lent;  // the owners of lent device contexts
  Hdc next = kFirstHandle;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// A device context lent by an object that keeps its drawing elsewhere. It is
// a child of its owner, so that it ends with it.
class LentTarget : public QObject, public DrawingTarget {
 public:
  LentTarget(QObject& owner, std::function<QImage()> read, std::function<void(const QImage&)> write)
      : QObject(&owner), owner_(&owner), read_(std::move(read)), write_(std::move(write)) {
    hdc_ = RegisterDeviceContext(this);
    TheRegistry().lent[owner_] = hdc_;
  }
  ~LentTarget() override {
    TheRegistry().lent.erase(owner_);
    UnregisterDeviceContext(hdc_);
  }
  LentTarget(const LentTarget&) = delete;
  LentTarget& operator=(const LentTarget&) = delete;

  Hdc hdc() const { return hdc_; }

  QImage ReadImage() override { return read_(); }

  bool Draw(const std::function<bool(QImage&)>& draw) override {
    if (!write_) return false;
    QImage image = read_();
    if (!draw(image)) return false;
    write_(image);
    return true;
  }

 private:
  const QObject* owner_;
  std::function<QImage()> read_;
  std::function<void(const QImage&)> write_;
  Hdc hdc_ = 0;
};

// What `window` paints itself, without its children, at its size.
QImage WindowDrawing(QWidget& window) {
  if (window.width() < 1 || window.height() < 1) return {};
  QImage image(window.size(), QImage::Format_RGB32);
  image.fill(Qt::black);
  window.render(&image, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground);
  return image;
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

Hdc LentDeviceContext(QObject& owner, std::function<QImage()> read, std::function<void(const QImage&)> write) {
  const Registry& r = TheRegistry();
  if (const auto it = r.lent.find(&owner); it != r.lent.end()) return it->second;
  return (new LentTarget(owner, std::move(read), std::move(write)))->hdc();  // owned by `owner`
}

Hdc WindowDeviceContext(QWidget& window) {
  return LentDeviceContext(window, [&window] { return WindowDrawing(window); }, nullptr);
}

}  // namespace platform
