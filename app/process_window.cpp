#include "app/process_window.h"

#include <QWindow>
#include <chrono>
#include <utility>

#include "app/form_fx.h"
#include "controls/elprogress.h"
#include "platform/events.h"
#include "platform/label.h"

namespace app {
namespace {

process* g_instance = nullptr;

constexpr std::int16_t kCornerRadius = 20;
constexpr std::int16_t kAlpha = 150;
// How long PaintNow waits for the window system to map the window: far more
// than a window system takes, short enough not to hold up a build noticeably
// should the window never be exposed.
constexpr std::chrono::milliseconds kExposeWait{1000};

}  // namespace

platform::Status process::Load() {
  if (g_instance != nullptr) return platform::Status::Ok();
  WindowLayout layout;
  if (platform::Status read = LoadLayout(kProcessLayoutPath, layout); !read) return read;
  auto* window = new process;
  if (platform::Status made = window->Create(layout); !made) {
    delete window;
    return made;
  }
  g_instance = window;
  window->Form_Load();
  return platform::Status::Ok();
}

process* process::Instance() {
  if (!Load()) return nullptr;
  return g_instance;
}

process* process::Existing() { return g_instance; }

void process::Unload() { delete std::exchange(g_instance, nullptr); }

void process::ShowAbove(QWidget& owner) {
  // The relation is one between native windows, so both must exist; Qt hands
  // it to the window system when the window is shown.
  owner.winId();
  winId();
  windowHandle()->setTransientParent(owner.windowHandle());
  show();
  raise();
}

bool process::PaintNow() { return platform::PaintWhenExposed(*this, kExposeWait); }

platform::Status process::Create(const WindowLayout& layout) {
  if (platform::Status built = BuildWindow(layout, *this, built_); !built) return built;
  elprogress1_ = built_.Find<controls::elprogress>(QStringLiteral("elprogress1"));
  Label1_ = built_.Find<platform::Label>(QStringLiteral("Label1"));
  Label2_ = built_.Find<platform::Label>(QStringLiteral("Label2"));
  if (elprogress1_ == nullptr || Label1_ == nullptr || Label2_ == nullptr) {
    return platform::Status::Error(
        QStringLiteral("Layout %1 lacks the bar elprogress1 or the labels Label1 and Label2").arg(layout.name));
  }
  progress_.Attach(*elprogress1_);
  return platform::Status::Ok();
}

void process::Form_Load() {
  form_fx::RoundForm(*this, kCornerRadius);
  (void)form_fx::SetFormAlpha(*this, kAlpha);  // a constant within 0..255
}

}  // namespace app
