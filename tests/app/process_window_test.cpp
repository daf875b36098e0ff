/*
 * Tests the progress window that texture work reports to through the binding made by
 * BindProgressToProcessWindow. The first CurrentProgress call creates and loads the window without
 * showing it, later calls find the same one, and Unload destroys it so the next call starts from
 * the layout again. The fixture unloads before and after each test and unbinds progress, so no
 * window or binding outlives a test.
 */
#include "app/process_window.h"

#include <QWindow>
#include <gtest/gtest.h>

#include "app/form_fx.h"
#include "app/process_progress.h"
#include "controls/elprogress.h"
#include "platform/label.h"
#include "test_support.h"
#include "texture/progress.h"

namespace {

class ProcessWindowTest : public ::testing::Test {
 protected:
  // Unload first so Existing is null at the start even if an earlier test left a window behind.
  void SetUp() override {
    app::process::Unload();
    app::BindProgressToProcessWindow();
  }
  void TearDown() override {
    app::process::Unload();
    vtfmod::BindProgress({});
  }
  // At 15 twips per pixel the 4680 x 1065 twip form is 312 x 71 pixels, which the size and mask
  // checks rely on.
  testing_support::ScopedTwipsPerPixel scale_{15.0f};
};

TEST_F(ProcessWindowTest, TheWritersFirstReferenceMakesAndLoadsTheWindowWithoutShowingIt) {
  ASSERT_EQ(app::process::Existing(), nullptr);
  vtfmod::ProgressTarget* target = vtfmod::CurrentProgress();
  ASSERT_NE(target, nullptr);
  app::process* window = app::process::Existing();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(form_fx::FormAlpha(*window), 150);
  EXPECT_EQ(window->mask(), form_fx::RoundFormRegion(4680, 1065, 20));
  EXPECT_EQ(window->size(), QSize(312, 71));
  EXPECT_EQ(window->Label2().Caption(), QStringLiteral("will take some time, be patient :)"));

  // Max and Value go straight to the bar, which keeps Value within Max.
  target->SetMax(12);
  vtfmod::CurrentProgress()->SetValue(0);
  EXPECT_EQ(app::process::Existing(), window) << "every later reference finds the same window";
  EXPECT_EQ(window->elprogress1().Max(), 12);
  // 0 + 13 exceeds Max 12, so the bar clamps Value to 12 and the target reads the clamped value
  // back from the bar.
  vtfmod::CurrentProgress()->SetValue(vtfmod::CurrentProgress()->Value() + 13);
  EXPECT_EQ(window->elprogress1().Value(), 12);
  EXPECT_EQ(vtfmod::CurrentProgress()->Value(), 12);
}

TEST_F(ProcessWindowTest, UnloadDestroysItAndTheNextReferenceStartsFromTheLayout) {
  app::process* first = app::process::Instance();
  ASSERT_NE(first, nullptr);
  first->elprogress1().SetMax(11);
  first->elprogress1().SetValue(11);
  int destroyed = 0;
  QObject::connect(first, &QObject::destroyed, [&destroyed] { ++destroyed; });
  app::process::Unload();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(app::process::Existing(), nullptr);

  vtfmod::ProgressTarget* target = vtfmod::CurrentProgress();
  ASSERT_NE(target, nullptr);
  // 10 and 0 show a new bar, not the destroyed one that was set to 11 and 11.
  EXPECT_EQ(target->Max(), 10) << "a new bar with its control's initial values";
  EXPECT_EQ(target->Value(), 0);
  EXPECT_EQ(form_fx::FormAlpha(*app::process::Existing()), 150) << "loaded again";
}

TEST_F(ProcessWindowTest, IsADialogOfItsOwnNotAChildOfAnotherWindow) {
  app::process* window = app::process::Instance();
  ASSERT_NE(window, nullptr);
  // The window type that the window system keeps above the window it
  // belongs to (on X11 only such windows get WM_TRANSIENT_FOR).
  EXPECT_EQ(window->windowType(), Qt::Dialog);
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(window->parentWidget(), nullptr);
}

TEST_F(ProcessWindowTest, ShownAboveItsOwnerAndStillEnabledWhenTheOwnerIsDisabled) {
  QWidget owner;
  owner.resize(820, 711);
  owner.show();
  app::process* window = app::process::Instance();
  ASSERT_NE(window, nullptr);
  window->ShowAbove(owner);

  EXPECT_TRUE(window->isVisible());
  ASSERT_NE(window->windowHandle(), nullptr);
  // With no parent widget, the owner is tied to the window only through the transient parent,
  // which keeps it above the owner.
  EXPECT_EQ(window->windowHandle()->transientParent(), owner.windowHandle());
  EXPECT_TRUE(window->isWindow());
  EXPECT_FALSE(window->isModal());

  // Being a top-level window, it is not disabled along with the owner, so its progress bar stays
  // enabled too.
  owner.setEnabled(false);
  EXPECT_TRUE(window->isEnabled());
  EXPECT_TRUE(window->elprogress1().isEnabled());
}

}  // namespace
