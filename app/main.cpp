// Orvanel: starts the main window, whose first activation finds the game's
// console folder; the program ends from the window's close glyph or when
// start-up gives up.
#include <QApplication>
#include <QImageReader>
#include <memory>

#include "app/builtin_data.h"
#include "app/main_window.h"
#include "platform/fonts.h"
#include "platform/message_box.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  platform::LoadBundledFonts();
  // Room for large camera pictures (up to 512 MB decoded, 11,585 pixels
  // square); a larger one is refused with a message.
  QImageReader::setAllocationLimit(512);
  QApplication::setWindowIcon(app::ApplicationIcon());

  std::unique_ptr<app::main> window;
  if (platform::Status made = app::main::Create(window); !made) {
    platform::MsgBox(made.message());
    return 1;
  }
  window->show();
  return QApplication::exec();
}
