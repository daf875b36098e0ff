/*
 * Drives the main window through start-up, picture loading and the background build. A fixture
 * replaces the file dialog, the message box, the program's end and each pass of pending events
 * with recorders. Most tests create the window under a fixed twips-per-pixel scale, let its first
 * activation finish, then click its buttons or change its list. They then check the recorded
 * dialogs, messages and ends, the preview images, the progress window seen during a build, and the
 * texture file written into a temporary console folder. Refused memory, a broken layout and
 * spoiled output folders drive the failure paths.
 */
#include "app/main_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>

#include "app/builtin_data.h"
#include "app/form_fx.h"
#include "app/orvanelmod.h"
#include "app/process_window.h"
#include "controls/elboton.h"
#include "controls/elcombo.h"
#include "controls/elprogress.h"
#include "platform/events.h"
#include "platform/file_dialog.h"
#include "platform/label.h"
#include "platform/memory_requests.h"
#include "platform/message_box.h"
#include "platform/picture_surface.h"
#include "platform/resample.h"
#include "test_support.h"
#include "tests/support/file_contents.h"

namespace {

using testing_support::ScopedTwipsPerPixel;

// Expected byte sizes of the written texture for the two list entries; beyond this size only the
// first 16 header bytes are compared.
constexpr qint64 kTextureSize1024 = 1398320;
constexpr qint64 kTextureSize2048 = 5592624;
// "VTF\0", version 7.1, header size 64.
const QByteArray kHeaderStart = QByteArray::fromHex("56544600070000000100000040000000");

// Qt's offscreen platform warns at every window alpha and mask it cannot
// show; the tests read them back from the widgets instead.
QtMessageHandler g_previousMessageHandler = nullptr;
// Installed by SetUp and removed by TearDown; drops only messages that begin with the offscreen
// plugin's wording and forwards everything else to the handler that was installed before, if there
// was one.
void QuietAboutOffscreenLimits(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.startsWith(QLatin1StringView("This plugin does not support"))) return;
  if (g_previousMessageHandler != nullptr) g_previousMessageHandler(type, context, text);
}

// What one press of "Make Background" was seen doing, recorded at every
// pass of pending events during the build and from the bar's own reports.
struct BuildRecord {
  // Calls of the pending-events observer while the click runs; the fields marked for the first
  // pass are filled at the first pass that finds a progress window.
  int passes = 0;
  app::process* window = nullptr;    // the progress window at the first pass
  bool sameWindowThroughout = true;  // no other instance appeared
  bool mainEnabledDuringBuild = false;
  bool shown = false;
  // Stays -1 until a progress window was seen.
  int alpha = -1;
  bool rounded = false;
  // Times the recorded progress window emitted destroyed; 1 means it was unloaded exactly once.
  int destroyed = 0;
  std::vector<std::int32_t> maxima;  // every Max set
  std::vector<std::int32_t> values;  // every Value set
  // At the first pass: the progress window as the screen shows it, and as
  // it draws itself.
  QImage onScreen;
  QImage drawn;
  int paints = 0;                // paint events of the progress window before the first pass
  bool mainEnabledAtPaint = false;  // the main window took input when one came
};

// Counts the paint events of the progress window into a BuildRecord until
// the build's first pass of pending events.
class ProgressPaintWatcher : public QObject {
 public:
  // Filters events of every object in the application from construction to destruction, so the
  // watcher's lifetime marks the stretch being watched; Build keeps it on the stack for the click.
  ProgressPaintWatcher(BuildRecord& record, const QWidget& mainWindow) : record_(record), main_(mainWindow) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~ProgressPaintWatcher() override { QCoreApplication::instance()->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only paints of the current progress window that come before the first pass count, that is,
    // those from showing it before the build lets events run.
    if (event->type() == QEvent::Paint && record_.passes == 0 && watched == app::process::Existing()) {
      ++record_.paints;
      if (main_.isEnabled()) record_.mainEnabledAtPaint = true;
    }
    // Returning false lets every event reach its target unchanged.
    return false;
  }

 private:
  BuildRecord& record_;
  const QWidget& main_;
};

// A program folder whose config.dat names a console folder in a game
// folder, both temporary; the dialog, the message box and the end of the
// program are replaced by recorders.
class MainWindowTest : public ::testing::Test {
 protected:
  // Order matters: the console folder exists and config.dat names it before any window is created,
  // so start-up finds the game without a dialog unless a test removes config.dat.
  void SetUp() override {
    ASSERT_TRUE(program_.isValid());
    ASSERT_TRUE(game_.isValid());
    ASSERT_TRUE(QDir().mkpath(Console()));
    orvanelmod::SetProgramFolder(program_.path());
    RememberConsole();
    // Each request is recorded; answers are handed out oldest first, and with none left the empty
    // string stands for a cancelled dialog.
    previousDialog_ = platform::SetOpenFileHandler([this](const platform::OpenFileRequest& request) {
      requests_.push_back(request);
      if (answers_.empty()) return QString();
      const QString answer = answers_.front();
      answers_.pop_front();
      return answer;
    });
    previousBox_ = platform::SetMessageBoxHandler([this](const QString& text) { messages_ << text; });
    // Runs whatever onEvents_ holds at every pass of pending events; tests set it around a click
    // or start-up and clear it afterwards.
    previousObserver_ = platform::SetDoEventsObserver([this] {
      if (onEvents_) onEvents_();
    });
    g_previousMessageHandler = qInstallMessageHandler(QuietAboutOffscreenLimits);
  }

  // Memory is granted first so a test that stopped while requests were refused does not leave
  // teardown or the next test short; the window goes before app::process is unloaded, and the
  // program folder and console path are cleared so each test starts from nothing.
  void TearDown() override {
    platform::GrantAllMemoryRequests();
    qInstallMessageHandler(g_previousMessageHandler);
    window_.reset();
    app::process::Unload();
    platform::SetOpenFileHandler(previousDialog_);
    platform::SetMessageBoxHandler(previousBox_);
    platform::SetDoEventsObserver(previousObserver_);
    orvanelmod::SetProgramFolder({});
    orvanelmod::ConsolePath.clear();
  }

  QString Console() const { return game_.filePath(QStringLiteral("cstrike/materials/console")); }
  QString Texture() const { return Console() + QStringLiteral("/background01.vtf"); }
  void RememberConsole() {
    // Written in the local 8-bit encoding with a trailing CRLF.
    ASSERT_TRUE(WriteAll(program_.filePath(QStringLiteral("config.dat")), Console().toLocal8Bit() + "\r\n"));
  }

  void Create() {
    const platform::Status made = app::main::Create(window_);
    ASSERT_TRUE(made.ok()) << made.message().toStdString();
    // Ending the program only counts in ends_, so tests can see it was asked for and keep running.
    window_->SetProgramEnd([this] { ++ends_; });
  }

  // Creates and shows the window and lets its first activation run.
  void StartUp() {
    Create();
    window_->show();
    // Bounded at 20 outer passes; the fade's own passes of pending events happen inside them (one
    // fade takes 231), and the loop stops as soon as start-up finishes or the program asks to end.
    for (int i = 0; i < 20 && !window_->StartupFinished() && ends_ == 0; ++i) QCoreApplication::processEvents();
  }

  void Click(controls::elboton& button) {
    // Press and release at the centre, so the button sees a whole click within its bounds.
    const QPointF middle(button.width() / 2.0, button.height() / 2.0);
    testing_support::Press(&button, middle);
    testing_support::Release(&button, middle);
  }

  // Presses "Make Background" and records the build.
  BuildRecord Build() {
    BuildRecord r;
    ProgressPaintWatcher paints(r, *window_);
    // r is captured by reference and filled in during the click, so everything here runs before
    // Click returns.
    onEvents_ = [this, &r] {
      ++r.passes;
      if (window_->isEnabled()) r.mainEnabledDuringBuild = true;
      app::process* p = app::process::Existing();
      if (r.window == nullptr && p != nullptr) {
        r.window = p;
        // Two images of the same window: what the screen holds and what the widget paints itself;
        // the progress test compares them.
        r.onScreen = p->screen()->grabWindow(p->winId()).toImage();
        r.drawn = p->grab().toImage();
        r.shown = p->isVisible();
        r.alpha = form_fx::FormAlpha(*p);
        // A non-empty mask that leaves out the top-left corner pixel is taken as rounded corners.
        r.rounded = !p->mask().isEmpty() && !p->mask().contains(QPoint(0, 0));
        controls::elprogress* bar = &p->elprogress1();
        // From here on every Max and Value change of the bar is appended, so the vectors hold the
        // full sequence the build set.
        QObject::connect(bar, &controls::SkinnedControl::PropertyChanged, bar, [&r, bar](const QString& name) {
          if (name == QLatin1StringView("Max")) r.maxima.push_back(bar->Max());
          if (name == QLatin1StringView("Value")) r.values.push_back(bar->Value());
        });
        QObject::connect(p, &QObject::destroyed, [&r] { ++r.destroyed; });
      } else if (p != r.window) {
        r.sameWindowThroughout = false;
      }
    };
    Click(window_->elboton2());
    // Cleared so passes after the build no longer write into r, which is about to go out of scope.
    onEvents_ = nullptr;
    return r;
  }

  QTemporaryDir program_;
  QTemporaryDir game_;
  std::unique_ptr<app::main> window_;
  std::deque<QString> answers_;  // what the dialog hands back, in turn
  // Every open-file request, in the order made.
  std::vector<platform::OpenFileRequest> requests_;
  QStringList messages_;
  int ends_ = 0;
  // Run at each pass of pending events; when empty, nothing runs.
  std::function<void()> onEvents_;

 private:
  platform::OpenFileHandler previousDialog_;
  platform::MessageBoxHandler previousBox_;
  std::function<void()> previousObserver_;
};

// A gradient with a white disc, so the stretched picture has pixels that differ across the whole
// square.
QImage Photo640x480() {
  QImage photo(640, 480, QImage::Format_RGB32);
  QPainter painter(&photo);
  QLinearGradient gradient(0, 0, 640, 480);
  gradient.setColorAt(0, QColor(220, 30, 30));
  gradient.setColorAt(1, QColor(20, 40, 200));
  painter.fillRect(photo.rect(), gradient);
  painter.setBrush(Qt::white);
  painter.drawEllipse(QPoint(320, 240), 120, 120);
  return photo;
}

// Before show the window is hidden, fully transparent and masked, with the console path still
// unset and no dialog, while the list and a 1024 preview are already prepared.
TEST_F(MainWindowTest, LoadingPreparesTheHiddenWindowAndTheFirstPreview) {
  ScopedTwipsPerPixel scale(15);
  Create();
  EXPECT_FALSE(window_->isVisible());
  EXPECT_TRUE(orvanelmod::ConsolePath.isEmpty());
  EXPECT_EQ(form_fx::FormAlpha(*window_), 0);
  EXPECT_EQ(window_->mask(), form_fx::RoundFormRegion(12300, 10665, 20));
  controls::elcombo& list = window_->elcombo1();
  ASSERT_EQ(list.ListCount(), 2);
  EXPECT_EQ(list.GetList(0), QStringLiteral("1024 x 1024"));
  EXPECT_EQ(list.GetList(1), QStringLiteral("2048 x 2048"));
  EXPECT_EQ(list.GetListIndex(), 0);

  platform::PictureSurface& preview = window_->Picture2();
  EXPECT_EQ(preview.ScaleWidth(), 1024.0f);
  EXPECT_EQ(preview.ScaleHeight(), 1024.0f);
  EXPECT_EQ(preview.Image(), platform::ResampleLinearLight(app::DefaultPicture(), 1024, 1024))
      << "the default picture stretched over the whole preview";
  EXPECT_FALSE(window_->StartupFinished());
  EXPECT_TRUE(requests_.empty());
}

TEST_F(MainWindowTest, FirstActivationFadesInOnceAndFindsTheGame) {
  ScopedTwipsPerPixel scale(15);
  // Without config.dat start-up has to ask for hl2.exe; the queued answer points at an hl2.exe
  // made here, given with native separators.
  ASSERT_TRUE(QFile::remove(program_.filePath(QStringLiteral("config.dat"))));
  ASSERT_TRUE(WriteAll(game_.filePath(QStringLiteral("hl2.exe")), "MZ"));
  answers_.push_back(QDir::toNativeSeparators(game_.filePath(QStringLiteral("hl2.exe"))));
  Create();

  std::vector<int> alphas;
  // Records the alpha at every pass; at the tenth, an activation and a hide and show are pushed in
  // to check the fade does not restart.
  onEvents_ = [this, &alphas] {
    alphas.push_back(form_fx::FormAlpha(*window_));
    if (alphas.size() == 10) {
      // The window system reports activations in the middle of the fade.
      QCoreApplication::postEvent(window_.get(), new QEvent(QEvent::WindowActivate));
      window_->hide();
      window_->show();
    }
  };
  window_->show();
  for (int i = 0; i < 20 && !window_->StartupFinished(); ++i) QCoreApplication::processEvents();
  onEvents_ = nullptr;

  ASSERT_TRUE(window_->StartupFinished());
  ASSERT_EQ(alphas.size(), 231u) << "one fade: a pass of pending events before each of its 231 steps";
  // From the second pass on the alpha climbs by one per pass: pass 1 sees 0, pass 230 sees 229,
  // and the fade ends at 230; the first pass's value is left unchecked.
  for (std::size_t i = 1; i < alphas.size(); ++i) ASSERT_EQ(alphas[i], static_cast<int>(i) - 1);
  EXPECT_EQ(form_fx::FormAlpha(*window_), 230);
  ASSERT_EQ(requests_.size(), 1u) << "asked for hl2.exe once";
  EXPECT_EQ(requests_[0].title, QStringLiteral("Locate Your hl2.exe file."));
  // The console path comes out as the fixture's console folder under the chosen hl2.exe's folder,
  // in native separators.
  EXPECT_EQ(orvanelmod::ConsolePath, QDir::toNativeSeparators(Console()));
  // The found folder is remembered in a new config.dat.
  EXPECT_TRUE(QFileInfo::exists(program_.filePath(QStringLiteral("config.dat"))));

  // A later activation changes nothing.
  int later = 0;
  // Any pass of pending events after start-up would mean the activation started something again.
  onEvents_ = [&later] { ++later; };
  QCoreApplication::postEvent(window_.get(), new QEvent(QEvent::WindowActivate));
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  onEvents_ = nullptr;
  EXPECT_EQ(later, 0);
  EXPECT_EQ(requests_.size(), 1u);
  EXPECT_EQ(ends_, 0);
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(MainWindowTest, StartupThatGivesUpEndsTheProgram) {
  ScopedTwipsPerPixel scale(15);
  // No config.dat and no queued answer: the dialog returns empty, which start-up treats as giving
  // up.
  ASSERT_TRUE(QFile::remove(program_.filePath(QStringLiteral("config.dat"))));
  StartUp();  // the dialog is cancelled
  EXPECT_EQ(messages_, QStringList{QStringLiteral("Cant locate hl2.exe file. Quitting...")});
  EXPECT_EQ(ends_, 1);
  EXPECT_FALSE(window_->StartupFinished());
}

TEST_F(MainWindowTest, CommandsBeforeStartupHasFinishedAreIgnored) {
  ScopedTwipsPerPixel scale(15);
  // Must not exist beforehand, so finding it afterwards could only come from the early commands.
  const QString rootTexture = QDir::rootPath() + QStringLiteral("background01.vtf");
  ASSERT_FALSE(QFileInfo::exists(rootTexture));
  Create();
  bool processSeen = false;
  int passes = 0;
  onEvents_ = [&] {
    // Mid-fade, at the fifth pass, both buttons' Click signals are emitted directly.
    if (++passes == 5) {
      emit window_->elboton2().Click();  // "Make Background"
      emit window_->elboton1().Click();  // "Load Picture"
    }
    if (app::process::Existing() != nullptr) processSeen = true;
  };
  window_->show();
  for (int i = 0; i < 20 && !window_->StartupFinished(); ++i) QCoreApplication::processEvents();
  onEvents_ = nullptr;

  ASSERT_TRUE(window_->StartupFinished());
  EXPECT_EQ(passes, 231) << "no build ran in the middle of the fade";
  EXPECT_FALSE(processSeen);
  EXPECT_TRUE(requests_.empty()) << "no dialog";
  EXPECT_TRUE(messages_.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(rootTexture));
  EXPECT_FALSE(QFileInfo::exists(Texture()));

  // Once start-up has finished the same commands work.
  Click(window_->elboton1());
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].title, QStringLiteral("Load Picture..."));
  EXPECT_EQ(requests_[0].filter, QStringLiteral("Picture File(*.bmp,*.jpg)|*.bmp;*.jpg"));
  // No file name is suggested.
  EXPECT_TRUE(requests_[0].fileName.isEmpty());
  EXPECT_TRUE(messages_.isEmpty()) << "a cancelled dialog changes nothing";
}

TEST_F(MainWindowTest, MakeBackgroundBuildsAndWritesTheTexture) {
  ScopedTwipsPerPixel scale(15);
  struct Row {
    const char* name;
    std::int16_t entry;
    int side;
    std::int32_t levels;
    qint64 size;
  };
  // levels counts the sides from the full side halving down to 1: 1024, 512, and so on to 1 make
  // 11, and 2048 adds one, 12.
  const Row rows[] = {
      {"1024 x 1024", 0, 1024, 11, kTextureSize1024},
      {"2048 x 2048", 1, 2048, 12, kTextureSize2048},
  };
  StartUp();
  ASSERT_TRUE(window_->StartupFinished());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Changing the entry redraws the preview at the new side, and the copy taken here is what the
    // build's source must match.
    window_->elcombo1().SetListIndex(row.entry);
    EXPECT_EQ(window_->Picture2().ScaleWidth(), static_cast<float>(row.side));
    const QImage preview = window_->Picture2().Image();

    const BuildRecord r = Build();

    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(r.passes, 2 * row.levels) << "pending events run per level of the chain and of the compression";
    ASSERT_NE(r.window, nullptr) << "the progress window existed during the build";
    EXPECT_TRUE(r.sameWindowThroughout);
    EXPECT_TRUE(r.shown);
    EXPECT_EQ(r.alpha, 150);
    EXPECT_TRUE(r.rounded);
    EXPECT_FALSE(r.mainEnabledDuringBuild);
    EXPECT_EQ(r.destroyed, 1) << "unloaded at the end";
    EXPECT_EQ(app::process::Existing(), nullptr);
    EXPECT_TRUE(window_->isEnabled());

    // Max is set exactly once, to the level count.
    EXPECT_EQ(r.maxima, std::vector<std::int32_t>{row.levels});
    std::vector<std::int32_t> steps(static_cast<std::size_t>(row.levels) + 1);
    for (std::size_t i = 0; i < steps.size(); ++i) steps[i] = static_cast<std::int32_t>(i);
    EXPECT_EQ(r.values, steps) << "0, then one step per level up to Max";

    // The build's source buffer has the chosen side and the preview's pixels.
    EXPECT_EQ(window_->Source_Buffer().ScaleWidth(), static_cast<float>(row.side));
    EXPECT_EQ(window_->Source_Buffer().ScaleHeight(), static_cast<float>(row.side));
    EXPECT_EQ(window_->Source_Buffer().Image(), preview) << "a one-to-one copy of the preview";

    const QByteArray file = ReadAll(Texture());
    // The size alone pins the side and level count; only the first 16 header bytes are compared.
    EXPECT_EQ(file.size(), row.size);
    EXPECT_EQ(file.left(16), kHeaderStart);
  }
}

TEST_F(MainWindowTest, TwoBuildsInARowEachGetANewProgressWindow) {
  ScopedTwipsPerPixel scale(15);
  StartUp();
  const BuildRecord first = Build();
  // Removed so the file seen at the end must come from the second build.
  ASSERT_TRUE(QFile::remove(Texture()));
  const BuildRecord second = Build();
  // Each Build starts from a fresh record, so every field here belongs to that build's own
  // progress window.
  for (const BuildRecord* r : {&first, &second}) {
    EXPECT_NE(r->window, nullptr);
    EXPECT_EQ(r->alpha, 150) << "loaded afresh";
    EXPECT_EQ(r->destroyed, 1);
    EXPECT_EQ(r->maxima, std::vector<std::int32_t>{11});
    ASSERT_FALSE(r->values.empty());
    EXPECT_EQ(r->values.front(), 0) << "each new bar starts from 0";
    EXPECT_EQ(r->values.back(), 11);
  }
  EXPECT_EQ(QFileInfo(Texture()).size(), kTextureSize1024);
  EXPECT_TRUE(window_->isEnabled());
  EXPECT_TRUE(messages_.isEmpty());
}

// The build lets pending events run only once per level; the progress
// window is on the screen, drawn, before the first of them, and was drawn
// while the main window took no input.
TEST_F(MainWindowTest, ProgressWindowIsOnTheScreenBeforeTheBuildFirstLetsEventsRun) {
  ScopedTwipsPerPixel scale(15);
  StartUp();
  ASSERT_TRUE(window_->StartupFinished());
  const BuildRecord r = Build();
  ASSERT_NE(r.window, nullptr);
  // The watcher saw at least one paint before the first pass, and none of them while the main
  // window took input.
  EXPECT_GE(r.paints, 1);
  EXPECT_FALSE(r.mainEnabledAtPaint);
  ASSERT_FALSE(r.drawn.isNull());
  ASSERT_FALSE(r.onScreen.isNull()) << "nothing of the progress window had reached the screen";
  EXPECT_EQ(r.onScreen.size(), r.drawn.size());
  // Both are converted to one format, since a screen grab and a widget grab may differ in their
  // alpha channel while their pixels match.
  EXPECT_EQ(r.onScreen.convertToFormat(QImage::Format_RGB32), r.drawn.convertToFormat(QImage::Format_RGB32))
      << "the screen shows the progress window as it draws itself";
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(MainWindowTest, LoadedJpegIsStretchedOverTheChosenSquare) {
  ScopedTwipsPerPixel scale(15);
  const QString path = game_.filePath(QStringLiteral("photo.jpg"));
  // Saved as JPEG, which is lossy, so expectations use the decoded file rather than the drawn
  // image.
  ASSERT_TRUE(Photo640x480().save(path, "JPG"));
  const QImage decoded(path);
  ASSERT_EQ(decoded.size(), QSize(640, 480));
  StartUp();

  // 2048 is chosen before loading, so the first stretch of the new picture is at 2048.
  window_->elcombo1().SetListIndex(1);
  answers_.push_back(path);
  Click(window_->elboton1());
  EXPECT_TRUE(messages_.isEmpty());
  EXPECT_EQ(window_->Picture1().Picture(), decoded);
  EXPECT_EQ(window_->Picture2().ScaleWidth(), 2048.0f);
  EXPECT_EQ(window_->Picture2().ScaleHeight(), 2048.0f);
  EXPECT_EQ(window_->Picture2().Image(), platform::ResampleLinearLight(decoded, 2048, 2048));

  // Back to 1024: redrawn from the picture, not from the larger preview.
  window_->elcombo1().SetListIndex(0);
  EXPECT_EQ(window_->Picture2().ScaleWidth(), 1024.0f);
  EXPECT_EQ(window_->Picture2().Image(), platform::ResampleLinearLight(decoded, 1024, 1024));
}

// A 32-bit BMP header for a picture far beyond what may be decoded.
QByteArray HugeBmpHeader() {
  // Fills a 54-byte file and info header little-endian: put32(18, 16384) writes 00 40 00 00 at
  // offsets 18 to 21; all other fields stay zero and no pixel data follows.
  QByteArray bytes(54, '\0');
  auto put32 = [&bytes](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, 54);
  put32(10, 54);
  put32(14, 40);
  put32(18, 16384);  // width: 1 GB of pixels
  put32(22, 16384);  // height
  bytes[26] = 1;     // planes
  bytes[28] = 32;    // bits per pixel
  return bytes;
}

TEST_F(MainWindowTest, PictureThatCannotBeDecodedIsReportedAndChangesNothing) {
  ScopedTwipsPerPixel scale(15);
  struct Row {
    const char* name;
    const char* file;
    QByteArray bytes;  // null: the file does not exist
    QString cause;     // part of the message after the file, if fixed
  };
  // QByteArray("") is empty but not null, so the empty-file row still writes a file; only the last
  // row's default array leaves the file absent.
  const Row rows[] = {
      {"text in a .jpg", "notes.jpg", QByteArrayLiteral("these are not the pixels you are looking for"), {}},
      {"empty file", "empty.bmp", QByteArray(""), {}},
      {"JPEG cut short", "cut.jpg", QByteArray::fromHex("FFD8FFE000104A464946000101"), {}},
      {"too large to decode", "huge.bmp", HugeBmpHeader(), QStringLiteral("16384 x 16384 pixels it is too large")},
      {"file gone", "gone.jpg", QByteArray(), {}},
  };
  StartUp();
  const QImage picture = window_->Picture1().Picture();
  const QImage preview = window_->Picture2().Image();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString path = game_.filePath(QLatin1StringView(row.file));
    // Null bytes mean nothing is written, so the dialog hands back a path with no file behind it.
    if (!row.bytes.isNull()) {
      ASSERT_TRUE(WriteAll(path, row.bytes));
    }
    messages_.clear();
    answers_.push_back(path);
    Click(window_->elboton1());

    ASSERT_EQ(messages_.size(), 1);
    const QString prefix = QStringLiteral("Cannot load the picture %1: ").arg(path);
    EXPECT_TRUE(messages_[0].startsWith(prefix)) << messages_[0].toStdString();
    EXPECT_GT(messages_[0].size(), prefix.size()) << "the cause follows the file";
    // An empty cause is contained in any message, so only the size row checks its wording.
    EXPECT_TRUE(messages_[0].contains(row.cause)) << messages_[0].toStdString();
    // A failed load keeps the earlier picture and preview, checked after every row.
    EXPECT_EQ(window_->Picture1().Picture(), picture);
    EXPECT_EQ(window_->Picture2().Image(), preview);
    EXPECT_EQ(ends_, 0);
  }
}

TEST_F(MainWindowTest, TextureThatCannotBeWrittenIsReportedAndTheWindowTakesInputAgain) {
  ScopedTwipsPerPixel scale(15);
  struct Row {
    const char* name;
    bool (*spoil)(const QString& console);
  };
  // Each spoiler returns whether it managed to spoil the folder; the second leaves a folder, with
  // a file inside, where the texture should be written.
  const Row rows[] = {
      {"console folder deleted", [](const QString& console) { return QDir(console).removeRecursively(); }},
      {"a folder stands where the file goes",
       [](const QString& console) {
         return QDir().mkpath(console + QStringLiteral("/background01.vtf/kept")) &&
                WriteAll(console + QStringLiteral("/background01.vtf/kept/file"), "kept");
       }},
  };
  StartUp();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Recreated each row, since the first row deletes it.
    ASSERT_TRUE(QDir().mkpath(Console()));
    ASSERT_TRUE(row.spoil(Console()));
    messages_.clear();
    const BuildRecord r = Build();
    ASSERT_EQ(messages_.size(), 1);
    // The message names the texture path in native separators.
    EXPECT_TRUE(messages_[0].contains(QDir::toNativeSeparators(Texture()))) << messages_[0].toStdString();
    EXPECT_EQ(ends_, 0);
    EXPECT_EQ(r.destroyed, 1);
    EXPECT_EQ(app::process::Existing(), nullptr);
    EXPECT_TRUE(window_->isEnabled());
  }
  // The failed write left the folder standing there, and the file inside it, as they were.
  EXPECT_EQ(ReadAll(Console() + QStringLiteral("/background01.vtf/kept/file")), QByteArray("kept"));
}

TEST_F(MainWindowTest, FailedBuildShowsOneMessageAndWritesNothing) {
  ScopedTwipsPerPixel scale(15);
  StartUp();
  const QByteArray old = QByteArrayLiteral("the texture of an earlier build");
  ASSERT_TRUE(WriteAll(Texture(), old));
  window_->Temp_Buffer().SetBorderStyle(platform::PictureSurface::kBorderFixedSingle);  // fails the build's guard

  Build();
  EXPECT_EQ(messages_, QStringList{QStringLiteral("error")}) << "the build's own message, once";
  // The earlier file stays as it was.
  EXPECT_EQ(ReadAll(Texture()), old);
  EXPECT_EQ(app::process::Existing(), nullptr);
  EXPECT_TRUE(window_->isEnabled());
}

TEST_F(MainWindowTest, MemoryRunningOutDuringTheBuildIsReportedAndWritesNothing) {
  ScopedTwipsPerPixel scale(15);
  StartUp();
  const QByteArray old = QByteArrayLiteral("the texture of an earlier build");
  ASSERT_TRUE(WriteAll(Texture(), old));

  platform::RefuseMemoryRequestsAfter(0);  // the build's first image cannot be drawn
  Build();
  // Granted again right away so the checks and teardown can allocate.
  platform::GrantAllMemoryRequests();

  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].contains(QStringLiteral("not enough memory"))) << messages_[0].toStdString();
  EXPECT_EQ(ReadAll(Texture()), old);
  EXPECT_EQ(app::process::Existing(), nullptr);
  EXPECT_TRUE(window_->isEnabled());
}

TEST_F(MainWindowTest, PreviewThatCannotBeStretchedIsReportedAndNotBuiltFrom) {
  ScopedTwipsPerPixel scale(15);
  StartUp();
  ASSERT_TRUE(messages_.isEmpty());

  // Refused from the next request on, so switching to 2048 cannot stretch the preview.
  platform::RefuseMemoryRequestsAfter(0);
  window_->elcombo1().SetListIndex(1);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].contains(QStringLiteral("not enough memory"))) << messages_[0].toStdString();
  EXPECT_TRUE(messages_[0].contains(QStringLiteral("2048 x 2048"))) << messages_[0].toStdString();

  // While memory stays short, "Make Background" tries the preview again,
  // says it failed, and builds nothing.
  messages_.clear();
  Click(window_->elboton2());
  EXPECT_EQ(messages_.size(), 1);
  EXPECT_EQ(app::process::Existing(), nullptr);
  EXPECT_FALSE(QFileInfo::exists(Texture()));
  EXPECT_TRUE(window_->isEnabled());

  // Once there is memory again, the build draws the preview first.
  platform::GrantAllMemoryRequests();
  messages_.clear();
  Build();
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(window_->Picture2().Image(), platform::ResampleLinearLight(app::DefaultPicture(), 2048, 2048));
  // The texture has the 2048 size, following the entry chosen while memory was short.
  EXPECT_EQ(QFileInfo(Texture()).size(), kTextureSize2048);
}

// The preview is made in twips; at any screen ratio it must come out at
// exactly 1024 or 2048 pixels, and so must the texture.
TEST_F(MainWindowTest, PreviewIsExactAtEveryScreenRatio) {
  // 13.3333333 is not a whole ratio: 1024 pixels come to about 13653.3 twips, so an exact 1024
  // cannot rest on a whole number of twips.
  for (float twips : {12.0f, 15.0f, 20.0f, 13.3333333f}) {
    SCOPED_TRACE(twips);
    ScopedTwipsPerPixel scale(twips);
    // Made afresh under each scale, since the scale object lives only for this pass of the loop.
    window_.reset();
    Create();
    EXPECT_EQ(window_->Picture2().ScaleWidth(), 1024.0f);
    EXPECT_EQ(window_->Picture2().ScaleHeight(), 1024.0f);
    window_->elcombo1().SetListIndex(1);
    EXPECT_EQ(window_->Picture2().ScaleWidth(), 2048.0f);
    EXPECT_EQ(window_->Picture2().ScaleHeight(), 2048.0f);
  }
  // One build at 12 twips per pixel checks the texture size too.
  ScopedTwipsPerPixel scale(12.0f);
  window_.reset();
  StartUp();
  Build();
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(QFileInfo(Texture()).size(), kTextureSize1024);
}

TEST_F(MainWindowTest, TitleDragsTheWindowAndTheGlyphEndsTheProgram) {
  ScopedTwipsPerPixel scale(15);
  StartUp();
  // The cursor is fixed at (400, 300) for the drag, and the earlier source is put back afterwards.
  const form_fx::CursorPositionSource previous = form_fx::SetCursorPositionSource([] { return QPoint(400, 300); });
  platform::Label& title = window_->Label1();
  // The drag on the title is done with the right button.
  testing_support::Press(&title, QPointF(100, 5), Qt::RightButton);
  testing_support::MoveTo(&title, QPointF(101, 6), Qt::RightButton);
  testing_support::Release(&title, QPointF(101, 6), Qt::RightButton);
  // (300, 295) is the fixed cursor less the press point (100, 5) on the title.
  EXPECT_EQ(window_->pos(), QPoint(300, 295));
  // The release ends the drag.
  EXPECT_FALSE(form_fx::CurrentDrag().dragging);
  form_fx::SetCursorPositionSource(previous);
  EXPECT_EQ(ends_, 0);

  platform::Label& glyph = window_->Label2();
  // A left click on the second label asks the program to end.
  testing_support::Press(&glyph, QPointF(5, 7));
  testing_support::Release(&glyph, QPointF(5, 7));
  EXPECT_EQ(ends_, 1);
}

TEST_F(MainWindowTest, LayoutThatCannotBeBuiltIsAClearError) {
  // Loads the main layout from its usual path, then gives elcombo1 a forecolor setting, which
  // Create must reject.
  app::WindowLayout layout;
  ASSERT_TRUE(app::LoadLayout(app::kMainLayoutPath, layout).ok());
  for (app::ControlLayout& c : layout.controls) {
    if (c.name == QLatin1StringView("elcombo1")) c.settings.Set(QStringLiteral("forecolor"), QStringLiteral("white"));
  }
  std::unique_ptr<app::main> window;
  const platform::Status made = app::main::Create(layout, window);
  EXPECT_FALSE(made.ok());
  // The error names the control, and the property in its own spelling, ForeColor, and no window is
  // handed back.
  EXPECT_TRUE(made.message().contains(QStringLiteral("elcombo1"))) << made.message().toStdString();
  EXPECT_TRUE(made.message().contains(QStringLiteral("ForeColor"))) << made.message().toStdString();
  EXPECT_EQ(window, nullptr);
}

}  // namespace
