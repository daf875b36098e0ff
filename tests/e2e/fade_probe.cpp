// A frameless window faded in from alpha 0 to 230 in steps of 1 by
// form_fx::FadeForm, on whatever window system Qt runs on; fade_steps.sh
// watches it under Xvfb.
//
// Usage: fade_probe ALPHA...
//
// Prints "window ID" (the native window id, decimal) once the window is
// shown. Inside the fade it holds at each ALPHA given: after that alpha has
// been set and before the next pass of pending events it prints "held ALPHA"
// and waits for a line on its standard input. After the fade it prints
// "faded" and runs its event loop until it is ended.
#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <iostream>
#include <set>
#include <string>

#include "app/form_fx.h"
#include "platform/events.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  std::set<int> holds;
  for (int i = 1; i < argc; ++i) holds.insert(std::stoi(argv[i]));

  QWidget window;
  window.resize(312, 71);
  form_fx::MakeFrameless(window);
  form_fx::CenterOnScreen(window);
  (void)form_fx::SetFormAlpha(window, 0);
  window.show();
  std::printf("window %llu\n", static_cast<unsigned long long>(window.winId()));
  std::fflush(stdout);

  platform::SetDoEventsObserver([&window, &holds] {
    const int alpha = form_fx::FormAlpha(window);
    if (holds.erase(alpha) == 0) return;
    std::printf("held %d\n", alpha);
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
  });
  if (platform::Status faded = form_fx::FadeForm(window, 0, 230, 1); !faded) {
    std::fprintf(stderr, "%s\n", qPrintable(faded.message()));
    return 1;
  }
  std::printf("faded\n");
  std::fflush(stdout);
  return QApplication::exec();
}
