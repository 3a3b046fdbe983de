// The install run driven through its callbacks and timers: progress, file
// names, failure on the first entry and on entry k, success.

// The test framework comes before FLTK, whose X11 headers (through the
// text display) define names such as None that clash with it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>
#include <FL/Fl_Window.H>
#include <FL/Fl_Wizard.H>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/install_run.h"
#include "app/layout.h"
#include "app/pages.h"
#include "core/installer_state.h"
#include "install/folder_below.h"
#include "install/folder_lock.h"
#include "install/last_error.h"
#include "payload/payload.h"
#include "tests/support/fixture_payload.h"
#include "tests/support/temp_dir.h"

// With no release detected, a picture passes over while an example needs an
// install location that does not exist, so it fails.
static const FixtureEntry PASSES = {"pictures/a.png", "png"};
static const FixtureEntry FAILS = {"examples/Blink/Blink.ino", "void loop() {}"};

class InstallRunTest : public TempDirTest {
protected:
  // The copy page as the wizard builds it, and an empty page after it that
  // stands for the finished page (whose picture lives for the process).
  void SetUp() override {
    TempDirTest::SetUp();
    snprintf(state.arduino_dir, sizeof state.arduino_dir, "%s", dir().c_str());
    window_ = new Fl_Window(WINDOW_RECT.w, WINDOW_RECT.h);
    state.wizard = new Fl_Wizard(LAYOUT_XYWH(WINDOW_RECT));
    build_copy_page();
    copy_page_ = state.wizard->child(0);
    finished_page_ = new Fl_Group(LAYOUT_XYWH(WINDOW_RECT));
    ((Fl_Group *)finished_page_)->end();
    state.wizard->end();
    window_->end();
    window_->show();
  }

  void TearDown() override {
    delete window_;
    delete state.copy_failure_text;
    TempDirTest::TearDown();
  }

  void run(const std::vector<FixtureEntry> &entries) {
    payload_set(entries);
    state.copy_progress->maximum((float)payload.count);
    on_install(NULL, NULL);
    EXPECT_FALSE(state.install_button->active());
    EXPECT_FALSE(state.copy_back_button->active());
    EXPECT_FALSE(state.copy_cancel_button->active());
    for (int spins = 0;
         spins < 100000 && (Fl::has_idle(install_step) || Fl::has_timeout(install_finish) ||
                            Fl::has_timeout(install_failed));
         spins++)
      Fl::wait(0.01);
  }

  void expect_failed_at(int k) {
    EXPECT_EQ(state.install_index, k);
    EXPECT_EQ(state.copy_progress->value(), (float)k);
    EXPECT_STREQ(state.copy_status_box->label(), "ERROR !!!");
    EXPECT_FALSE(state.copy_file_box->visible());
    EXPECT_TRUE(state.copy_failure_view->visible());
    // The failure takes the focus, so keyboard and screen reader users meet it first.
    EXPECT_EQ(Fl::focus(), state.copy_failure_view);
    char *text = state.copy_failure_text->text();
    std::string shown = text;
    free(text);
    EXPECT_EQ(shown.rfind(get_last_error(), 0), 0u) << shown;
    EXPECT_NE(shown.find("Please make sure you do not have a copy of Arduino running"),
              std::string::npos);
    EXPECT_TRUE(state.copy_cancel_button->active());
    EXPECT_FALSE(state.install_button->active());
    EXPECT_FALSE(state.copy_back_button->active());
    EXPECT_EQ(state.wizard->value(), copy_page_);
  }

  Fl_Window *window_ = nullptr;
  Fl_Widget *copy_page_ = nullptr;
  Fl_Widget *finished_page_ = nullptr;
};

TEST_F(InstallRunTest, FailureOnTheFirstEntryLeavesTheBarEmptyAndOnlyCancel) {
  run({FAILS, PASSES});
  expect_failed_at(0);
}

TEST_F(InstallRunTest, FailureOnEntryKStopsThereWithEarlierEntriesHandled) {
  run({PASSES, PASSES, PASSES, FAILS, PASSES});
  expect_failed_at(3);
}

TEST_F(InstallRunTest, CompleteRunMovesToTheFinishedPageAndResetsTheBar) {
  run({PASSES, {"loose.png", "png"}});
  EXPECT_EQ(state.install_index, 2);
  EXPECT_EQ(state.wizard->value(), finished_page_);
  EXPECT_EQ(state.copy_progress->value(), 0);
  EXPECT_STREQ(state.copy_status_box->label(), "Files to be installed:");
  // A name without "/" is shown whole.
  EXPECT_STREQ(state.copy_file_box->label(), "loose.png");
}

// The values the bar shows each time the event loop comes round, when the
// window's drawing is flushed.
static std::vector<float> shown_values;
static void note_shown_value(void *) {
  shown_values.push_back(state.copy_progress->value());
}

// The window redraws between two slices of the run: with a slice of one
// entry, the event loop shows the bar at every step between empty and full.
TEST_F(InstallRunTest, TheBarIsShownAtEveryStepOfTheRun) {
  window_->wait_for_expose();
  install_slice_seconds = 0;
  std::vector<FixtureEntry> entries;
  for (int i = 0; i < 16; i++)
    entries.push_back({"pictures/p" + std::to_string(i) + ".png", "png"});
  shown_values.clear();
  Fl::add_check(note_shown_value);
  run(entries);
  Fl::remove_check(note_shown_value);
  install_slice_seconds = 0.01;
  ASSERT_EQ(state.wizard->value(), finished_page_) << get_last_error();
  std::set<float> between;
  for (float value : shown_values)
    if (value > 0 && value < 16)
      between.insert(value);
  EXPECT_EQ(between.size(), 15u);
}

TEST_F(InstallRunTest, FolderInUseIsRefusedWithTheButtonsLeftUsable) {
  payload_set({PASSES});
  make_dirs(path("lib"));
  // Another installer, in a child process that holds the lock until it is killed.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  fflush(NULL);
  pid_t other = fork();
  if (other == 0) {
    char taken = lock_arduino_folder(held(dir())) == 0 ? 'y' : 'n';
    if (write(ready[1], &taken, 1) == 1)
      pause();
    _exit(0);
  }
  close(ready[1]);
  char taken = 'n';
  if (read(ready[0], &taken, 1) == 1 && taken == 'y')
    on_install(NULL, NULL);
  close(ready[0]);
  kill(other, SIGKILL);
  waitpid(other, NULL, 0);
  ASSERT_EQ(taken, 'y');
  EXPECT_EQ(std::string(state.copy_file_box->label()),
            "Another installation into \"" + dir() +
                "\" is running.  Wait for it to finish, then try again.  The lock is held by "
                "process " +
                std::to_string(other) + " of user " + getpwuid(geteuid())->pw_name + ".");
  EXPECT_STREQ(state.copy_status_box->label(), "Click Install to begin");
  EXPECT_TRUE(state.install_button->active());
  EXPECT_TRUE(state.copy_back_button->active());
  EXPECT_TRUE(state.copy_cancel_button->active());
  EXPECT_FALSE(Fl::has_idle(install_step));

  // Once the other installer is done, Install works.
  run({PASSES});
  EXPECT_EQ(state.wizard->value(), finished_page_);
  EXPECT_STREQ(state.copy_file_box->label(), "a.png");
}

// The folder page checked a folder; before Install someone moved it away
// and put another folder at its path. Install refuses with the reason,
// writes into neither, and leaves the buttons usable.
TEST_F(InstallRunTest, FolderReplacedSinceItsCheckIsRefusedAndNothingIsWritten) {
  payload_set({{"pellixkit.txt", "1.27"}});
  std::string checked = path("arduino/");
  make_dirs(checked + "lib");
  snprintf(state.arduino_dir, sizeof state.arduino_dir, "%s", checked.c_str());
  snprintf(state.checked_dir, sizeof state.checked_dir, "%s", checked.c_str());
  ASSERT_EQ(held_folder_identity(held(checked), &state.checked_identity), 0);
  release_held();
  ASSERT_EQ(rename(path("arduino").c_str(), path("moved").c_str()), 0);
  make_dirs(checked + "lib");
  on_install(NULL, NULL);
  EXPECT_EQ(std::string(state.copy_file_box->label()),
            "\"" + checked +
                "\" is no longer the folder that was checked: it was moved or replaced since.  "
                "Nothing was installed; choose the folder again.");
  EXPECT_TRUE(state.install_button->active());
  EXPECT_TRUE(state.copy_cancel_button->active());
  EXPECT_FALSE(Fl::has_idle(install_step));
  EXPECT_EQ(tree_files(checked), (std::map<std::string, std::string>{{"lib/", ""}}));
  EXPECT_EQ(tree_files(path("moved/")), (std::map<std::string, std::string>{{"lib/", ""}}));
}
