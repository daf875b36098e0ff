// The program's main window, started as the program starts it, with a
// remembered console folder in a temporary game folder; once start-up has
// finished it presses "Make Background" itself. first_frame.sh watches it
// under Xvfb.
//
// Usage: first_frame_probe OUTPUT_FOLDER
//
// At the build's first pass of pending events (before it, the build has let
// no event run) it holds: it prints "held ID" (the progress window's native
// id, decimal) and reads a line naming an XWD screenshot of that window,
// taken by another X client meanwhile. It compares the screenshot, within
// the window's rounded outline, with the window's own drawing, prints
// "differ N of M" (pixels whose colour is not the drawing's, of those
// compared), saves both pictures as PNG files in OUTPUT_FOLDER, and lets the
// build go on. After the build it prints "built" and ends.
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "app/orvanelmod.h"
#include "app/process_window.h"
#include "controls/elboton.h"
#include "platform/events.h"
#include "platform/fonts.h"

namespace {

// The 25 big-endian 32-bit fields of an XWD header that are read here.
constexpr int kXwdHeaderSize = 0;
constexpr int kXwdVersion = 1;
constexpr int kXwdByteOrder = 7;
constexpr int kXwdBitsPerPixel = 11;
constexpr int kXwdBytesPerLine = 12;
constexpr int kXwdRedMask = 14;
constexpr int kXwdGreenMask = 15;
constexpr int kXwdBlueMask = 16;
constexpr int kXwdColours = 19;
constexpr int kXwdWidth = 20;
constexpr int kXwdHeight = 21;
constexpr int kXwdFields = 25;
constexpr int kXwdColourSize = 12;

quint32 BigEndian32(const uchar* p) {
  return (quint32{p[0]} << 24) | (quint32{p[1]} << 16) | (quint32{p[2]} << 8) | quint32{p[3]};
}

int Shift(quint32 mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1u) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// A TrueColor XWD dump of 24 or 32 bits a pixel (what xwd writes on Xvfb's
// 24-bit screen) as an RGB32 picture; null when it is anything else.
QImage ReadXwd(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray data = file.readAll();
  if (data.size() < kXwdFields * 4) return {};
  const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
  quint32 field[kXwdFields];
  for (int i = 0; i < kXwdFields; ++i) field[i] = BigEndian32(bytes + 4 * i);
  const quint32 bits = field[kXwdBitsPerPixel];
  const qint64 width = field[kXwdWidth];
  const qint64 height = field[kXwdHeight];
  const qint64 perLine = field[kXwdBytesPerLine];
  const qint64 start = qint64{field[kXwdHeaderSize]} + qint64{field[kXwdColours]} * kXwdColourSize;
  if (field[kXwdVersion] != 7 || (bits != 24 && bits != 32) || perLine < width * (bits / 8) ||
      start + perLine * height > data.size()) {
    return {};
  }
  const quint32 masks[3] = {field[kXwdRedMask], field[kXwdGreenMask], field[kXwdBlueMask]};
  const bool littleEndian = field[kXwdByteOrder] == 0;
  QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const uchar* p = bytes + start + perLine * y + (bits / 8) * x;
      quint32 pixel = 0;
      for (quint32 b = 0; b < bits / 8; ++b) {
        pixel = littleEndian ? pixel | (quint32{p[b]} << (8 * b)) : (pixel << 8) | p[b];
      }
      int rgb[3];
      for (int c = 0; c < 3; ++c) rgb[c] = static_cast<int>((pixel & masks[c]) >> Shift(masks[c]));
      image.setPixel(x, y, qRgb(rgb[0], rgb[1], rgb[2]));
    }
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: first_frame_probe OUTPUT_FOLDER\n");
    return 2;
  }
  const QString out = QFile::decodeName(argv[1]);
  platform::LoadBundledFonts();

  QTemporaryDir program;
  QTemporaryDir game;
  const QString console = game.filePath(QStringLiteral("cstrike/materials/console"));
  if (!program.isValid() || !game.isValid() || !QDir().mkpath(console)) {
    std::fprintf(stderr, "no temporary folders\n");
    return 1;
  }
  QFile config(program.filePath(QStringLiteral("config.dat")));
  if (!config.open(QIODevice::WriteOnly) || config.write(console.toLocal8Bit() + "\r\n") < 0 || !config.flush()) {
    std::fprintf(stderr, "cannot write config.dat\n");
    return 1;
  }
  config.close();
  orvanelmod::SetProgramFolder(program.path());

  std::unique_ptr<app::main> window;
  if (platform::Status made = app::main::Create(window); !made) {
    std::fprintf(stderr, "%s\n", qPrintable(made.message()));
    return 1;
  }
  bool ended = false;
  window->SetProgramEnd([&ended] { ended = true; });
  window->show();
  const QDeadlineTimer startup(60000);
  while (!window->StartupFinished() && !ended && !startup.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  }
  if (!window->StartupFinished()) {
    std::fprintf(stderr, "start-up did not finish\n");
    return 1;
  }

  bool held = false;
  platform::SetDoEventsObserver([&held, &out] {
    app::process* progress = app::process::Existing();
    if (held || progress == nullptr) return;
    held = true;
    const QImage drawn = progress->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::printf("held %llu\n", static_cast<unsigned long long>(progress->winId()));
    std::fflush(stdout);
    std::string screenshot;
    std::getline(std::cin, screenshot);
    const QImage shown = ReadXwd(QFile::decodeName(QByteArray::fromStdString(screenshot)));
    drawn.save(out + QStringLiteral("/first_frame_drawn.png"));
    if (shown.isNull() || shown.size() != drawn.size()) {
      std::printf("differ: the screenshot is %dx%d, the window %dx%d\n", shown.width(), shown.height(), drawn.width(),
                  drawn.height());
    } else {
      shown.save(out + QStringLiteral("/first_frame_screen.png"));
      const QRegion outline = progress->mask().isEmpty() ? QRegion(progress->rect()) : progress->mask();
      long compared = 0;
      long differ = 0;
      for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
          if (!outline.contains(QPoint(x, y))) continue;
          ++compared;
          if (shown.pixel(x, y) != drawn.pixel(x, y)) ++differ;
        }
      }
      std::printf("differ %ld of %ld\n", differ, compared);
    }
    std::fflush(stdout);
  });
  emit window->elboton2().Click();  // "Make Background"
  platform::SetDoEventsObserver({});
  std::printf(held && QFile::exists(console + QStringLiteral("/background01.vtf")) ? "built\n" : "not built\n");
  std::fflush(stdout);
  return 0;
}
