#include "app/main_window.h"

#include <QDir>
#include <QEvent>
#include <QTimer>

#include "app/form_fx.h"
#include "app/locate_console_folder.h"
#include "app/orvanelmod.h"
#include "app/picture_file.h"
#include "app/process_progress.h"
#include "app/process_window.h"
#include "controls/elboton.h"
#include "controls/elcombo.h"
#include "controls/elframe.h"
#include "platform/file_dialog.h"
#include "platform/label.h"
#include "platform/message_box.h"
#include "platform/picture_surface.h"
#include "platform/screen.h"
#include "texture/build.h"
#include "texture/vtf_file.h"
#include "texture/vtf_records.h"

namespace app {
namespace {

constexpr std::int16_t kCornerRadius = 20;
constexpr std::int16_t kHiddenAlpha = 0;
constexpr std::int16_t kShownAlpha = 230;
constexpr std::int32_t kFadeStep = 1;

constexpr auto kTextureFlags = static_cast<std::int32_t>(vtf::kFlagEightBitAlpha);
constexpr std::int32_t kTextureFormat = vtf::Code(vtf::VtfImageFormat::DXT5);
constexpr std::int16_t kTextureVersionMinor = 1;

template <typename T>
bool Take(const BuiltWindow& built, const char* name, T*& out) {
  out = built.Find<T>(QLatin1StringView(name));
  return out != nullptr;
}

}  // namespace

platform::Status main::Create(const WindowLayout& layout, std::unique_ptr<main>& window) {
  window.reset();
  std::unique_ptr<main> made(new main);
  if (platform::Status built = BuildWindow(layout, *made, made->built_); !built) return built;
  if (platform::Status bound = made->Bind(layout); !bound) return bound;
  BindProgressToProcessWindow();
  made->Form_Load();
  window = std::move(made);
  return platform::Status::Ok();
}

platform::Status main::Create(std::unique_ptr<main>& window) {
  WindowLayout layout;
  if (platform::Status read = LoadLayout(kMainLayoutPath, layout); !read) return read;
  return Create(layout, window);
}

main::~main() = default;

platform::Status main::Bind(const WindowLayout& layout) {
  const BuiltWindow& b = built_;
  CM_ = b.Dialog(QStringLiteral("CM"));
  const bool complete = Take(b, "Label1", Label1_) && Take(b, "Label2", Label2_) && Take(b, "Label3", Label3_) &&
                        Take(b, "elboton1", elboton1_) && Take(b, "elboton2", elboton2_) &&
                        Take(b, "elframe1", elframe1_) && Take(b, "elframe2", elframe2_) &&
                        Take(b, "elcombo1", elcombo1_) && Take(b, "Picture1", Picture1_) &&
                        Take(b, "Picture2", Picture2_) && Take(b, "Source_Buffer", Source_Buffer_) &&
                        Take(b, "Temp_Buffer", Temp_Buffer_) && CM_ != nullptr;
  if (!complete) {
    return platform::Status::Error(
        QStringLiteral("Layout %1 lacks one of the main window's controls (labels, buttons, frames, list, "
                       "picture surfaces or the dialog CM)")
            .arg(layout.name));
  }
  connect(elboton1_, &controls::elboton::Click, this, &main::elboton1_Click);
  connect(elboton2_, &controls::elboton::Click, this, &main::elboton2_Click);
  connect(elcombo1_, &controls::elcombo::Click, this, &main::elcombo1_Click);
  connect(Label1_, &platform::Label::MouseDown, this, &main::Label1_MouseDown);
  connect(Label1_, &platform::Label::MouseMove, this, &main::Label1_MouseMove);
  connect(Label1_, &platform::Label::MouseUp, this, &main::Label1_MouseUp);
  connect(Label2_, &platform::Label::Click, this, &main::Label2_Click);
  return platform::Status::Ok();
}

void main::EndProgram() {
  if (end_program_) {
    end_program_();
  } else {
    form_fx::EndProgram();
  }
}

// ---------------------------------------------------------------------------
// Start-up.

void main::Form_Load() {
  orvanelmod::ConsolePath.clear();
  first_activation_ = false;
  form_fx::RoundForm(*this, kCornerRadius);
  (void)form_fx::SetFormAlpha(*this, kHiddenAlpha);  // a constant within 0..255
  elcombo1_->AddItem(kResolution1024);
  elcombo1_->AddItem(kResolution2048);
  elcombo1_->SetListIndex(0);  // its Click draws the first preview
}

bool main::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) QueueFormActivate();
  return QWidget::event(event);
}

// Where the window system reports no activation (an X server without a
// window manager), the first show stands for the first activation.
void main::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  QueueFormActivate();
}

// Activation is handled once the event that reported it is done, so that
// the fade's pending events do not run inside show().
void main::QueueFormActivate() {
  if (!first_activation_) QTimer::singleShot(0, this, &main::Form_Activate);
}

void main::Form_Activate() {
  // Set before the fade: activations reported during its pending events
  // must not start it again.
  if (first_activation_) return;
  first_activation_ = true;
  if (platform::Status faded = form_fx::FadeForm(*this, kHiddenAlpha, kShownAlpha, kFadeStep); !faded) {
    platform::MsgBox(faded.message());
  }
  if (LocateConsoleFolder(*CM_) == StartupResult::Quit) {
    EndProgram();
    return;
  }
  ready_ = true;
}

// ---------------------------------------------------------------------------
// Commands.

void main::elboton1_Click() {
  if (!ready_) return;  // held back until start-up has found the console folder
  CM_->fileName.clear();
  CM_->title = kLoadPictureTitle;
  CM_->filter = kLoadPictureFilter;
  const QString chosen = CM_->ShowOpen();
  if (chosen.isEmpty()) return;

  QImage picture;
  if (platform::Status loaded = LoadPictureFile(chosen, picture); !loaded) {
    platform::MsgBox(loaded.message());
    return;
  }
  Picture1_->SetPicture(picture);
  ScalePreview();
}

void main::elcombo1_Click() { ScalePreview(); }

bool main::ScalePreview() {
  const std::int16_t i = elcombo1_->GetListIndex();
  if (i >= 0 && i < static_cast<std::int16_t>(std::size(kPreviewSides))) {
    const auto side = static_cast<float>(kPreviewSides[i]);
    // In twips at the screen's own ratio, so the preview (and the texture)
    // is exactly `side` pixels at any DPI, not only at 15 twips per pixel.
    Picture2_->SetHeight(side * platform::TwipsPerPixelY());
    Picture2_->SetWidth(side * platform::TwipsPerPixelX());
  }
  preview_drawn_ =
      Picture2_->PaintPicture(Picture1_->Picture(), 0, 0, Picture2_->ScaleWidth(), Picture2_->ScaleHeight());
  if (!preview_drawn_) {
    platform::MsgBox(QStringLiteral("There is not enough memory to stretch the picture to %1 x %2 pixels.")
                         .arg(static_cast<double>(Picture2_->ScaleWidth()))
                         .arg(static_cast<double>(Picture2_->ScaleHeight())));
  }
  return preview_drawn_;
}

void main::elboton2_Click() {
  if (!ready_) return;  // held back until start-up has found the console folder
  if (!preview_drawn_ && !ScalePreview()) return;  // the texture is made from the preview
  if (platform::Status loaded = process::Load(); !loaded) {
    platform::MsgBox(loaded.message());
    return;
  }
  process& progress = *process::Existing();
  progress.setEnabled(true);
  progress.ShowAbove(*this);
  setEnabled(false);
  // The build lets events run only once per level: until then a window just
  // shown would stay an undrawn frame. It is drawn now, while this window,
  // disabled, takes no input.
  progress.PaintNow();

  Source_Buffer_->SetHeight(Picture2_->ScaleHeight());
  Source_Buffer_->SetWidth(Picture2_->ScaleWidth());
  Source_Buffer_->Cls();
  const QImage preview = Picture2_->Image();
  const QString failure = !preview.isNull() && Source_Buffer_->PaintPicture(preview, 0, 0)
                              ? MakeTexture()
                              : QStringLiteral("There is not enough memory to copy the preview.");

  process::Unload();
  setEnabled(true);
  if (!failure.isEmpty()) platform::MsgBox(failure);
}

QString main::MakeTexture() {
  const platform::Status built =
      vtfmod::BuildVtf(*Source_Buffer_, *Temp_Buffer_, kTextureFlags, kTextureFormat, kTextureVersionMinor);
  if (!built) return built.shown() ? QString() : built.message();  // nothing is written after a failed build

  const QString path = orvanelmod::ConsolePath + QDir::separator() + kTextureFileName;
  if (platform::Status written = vtfmod::WriteVtfFile(path); !written) return written.message();
  return {};
}

// ---------------------------------------------------------------------------
// Dragging by the title, and the close glyph.

void main::Label1_MouseDown(std::int16_t, std::int16_t, float X, float Y) { form_fx::BeginDrag(true, X, Y); }

void main::Label1_MouseMove(std::int16_t, std::int16_t, float, float) { form_fx::DragForm(*this); }

void main::Label1_MouseUp(std::int16_t, std::int16_t, float, float) { form_fx::EndDrag(); }

void main::Label2_Click() { EndProgram(); }

}  // namespace app
