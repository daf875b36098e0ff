#pragma once
// The main window `main`: the start-up window, holding every command.
//
// Life: Create builds it from its layout and runs its load handler
// (Form_Load: ConsolePath cleared, rounded outline, alpha 0, the resolution
// list filled with "1024 x 1024" and "2048 x 2048" and entry 0 selected,
// which draws the 1024-pixel preview of the default picture), all before
// the window is first shown. Its first activation (or, where the window
// system reports none, its first show) runs Form_Activate once: the fade-in
// to alpha 230, then the search for the game's console folder
// (LocateConsoleFolder). When that gives up, or when the close glyph Label2
// is clicked, the program ends.
//
// Commands: "Load Picture" (elboton1), the resolution list (elcombo1) and
// "Make Background" (elboton2), which builds background01.vtf from the
// preview and writes it into the console folder while the progress window
// shows the levels done. The two buttons do nothing until start-up has
// found the console folder.
//
// Failures of a command are shown in a message box naming the file and the
// cause; the current picture, the preview and any earlier texture file stay
// as they were, and the window takes input again.
//
// GUI thread only.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/layout.h"
#include "app/window_builder.h"
#include "platform/status.h"

namespace controls {
class elboton;
class elcombo;
class elframe;
}  // namespace controls
namespace platform {
class Label;
class OpenFileDialog;
class PictureSurface;
}  // namespace platform

namespace app {

// The file the build command writes into the console folder.
inline const QString kTextureFileName = QStringLiteral("background01.vtf");

// The "Load Picture" dialog.
inline const QString kLoadPictureTitle = QStringLiteral("Load Picture...");
inline const QString kLoadPictureFilter = QStringLiteral("Picture File(*.bmp,*.jpg)|*.bmp;*.jpg");

// The entries of the resolution list and the preview side of each, in pixels.
inline const QString kResolution1024 = QStringLiteral("1024 x 1024");
inline const QString kResolution2048 = QStringLiteral("2048 x 2048");
inline constexpr int kPreviewSides[] = {1024, 2048};

class main : public QWidget {
  Q_OBJECT

 public:
  // Builds the window from `layout` (the program's own by default), binds
  // the texture writer's progress to the progress window, and runs
  // Form_Load. The window is not shown. On failure `window` stays empty and
  // the message says what could not be built.
  static platform::Status Create(const WindowLayout& layout, std::unique_ptr<main>& window);
  static platform::Status Create(std::unique_ptr<main>& window);

  ~main() override;

  // What ending the program does: form_fx::EndProgram() unless replaced.
  void SetProgramEnd(std::function<void()> end) { end_program_ = std::move(end); }

  // True once start-up has found the console folder: the commands are open.
  bool StartupFinished() const { return ready_; }

  platform::Label& Label1() { return *Label1_; }
  platform::Label& Label2() { return *Label2_; }
  platform::Label& Label3() { return *Label3_; }
  controls::elboton& elboton1() { return *elboton1_; }
  controls::elboton& elboton2() { return *elboton2_; }
  controls::elframe& elframe1() { return *elframe1_; }
  controls::elframe& elframe2() { return *elframe2_; }
  controls::elcombo& elcombo1() { return *elcombo1_; }
  platform::PictureSurface& Picture1() { return *Picture1_; }
  platform::PictureSurface& Picture2() { return *Picture2_; }
  platform::PictureSurface& Source_Buffer() { return *Source_Buffer_; }
  platform::PictureSurface& Temp_Buffer() { return *Temp_Buffer_; }
  platform::OpenFileDialog& CM() { return *CM_; }
  const BuiltWindow& Built() const { return built_; }

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  main() = default;
  platform::Status Bind(const WindowLayout& layout);
  void EndProgram();

  void Form_Load();
  void Form_Activate();
  void QueueFormActivate();
  void elboton1_Click();
  void elcombo1_Click();
  void elboton2_Click();
  // Stretches the current picture over the preview; on failure (memory
  // ran out) says so in a message box and returns false.
  bool ScalePreview();
  // Builds the texture from Source_Buffer and writes it; the message of a
  // failure that has not been shown yet, or empty.
  QString MakeTexture();
  void Label1_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y);
  void Label1_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y);
  void Label1_MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y);
  void Label2_Click();

  BuiltWindow built_;
  platform::Label* Label1_ = nullptr;
  platform::Label* Label2_ = nullptr;
  platform::Label* Label3_ = nullptr;
  controls::elboton* elboton1_ = nullptr;
  controls::elboton* elboton2_ = nullptr;
  controls::elframe* elframe1_ = nullptr;
  controls::elframe* elframe2_ = nullptr;
  controls::elcombo* elcombo1_ = nullptr;
  platform::PictureSurface* Picture1_ = nullptr;
  platform::PictureSurface* Picture2_ = nullptr;
  platform::PictureSurface* Source_Buffer_ = nullptr;
  platform::PictureSurface* Temp_Buffer_ = nullptr;
  platform::OpenFileDialog* CM_ = nullptr;

  bool first_activation_ = false;  // Form_Activate has begun
  bool ready_ = false;             // the console folder is known
  bool preview_drawn_ = false;     // the preview shows the current picture
  std::function<void()> end_program_;
};

}  // namespace app
