// The libraries page: the list built from the payload, the details of the
// clicked library, the All and None toggles, and the list's keys.

#include <string.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Check_Browser.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Window.H>

#include <string>
#include <vector>

#include "app/accessible_tree.h"
#include "app/layout.h"
#include "app/pages.h"
#include "core/installer_state.h"
#include "libraries/library_list.h"
#include "libraries/library_page.h"
#include "tests/support/fixture_payload.h"
#include "tests/support/temp_dir.h"

// 220x56 picture.
static const std::string PICTURE = PELLIXKIT_SOURCE_DIR "/payload/demo/libraries/Bounce.png";

class LibraryPageTest : public TempDirTest {
protected:
  void SetUp() override {
    TempDirTest::SetUp();
    payload_set({
        {"1.6.1/libraries/Servo/Servo.h", "servo"},
        {"libraries/Alpha/Alpha.h", "a"},
        {"libraries/Alpha.txt", "Alpha drives things."},
        {"libraries/Alpha.png", file_bytes(PICTURE)},
        {"libraries/Beta/Beta.h", "b"},
        {"libraries/Beta.txt", std::string(1500, 'd')},
        {"libraries/Gamma/src/Gamma.h", "g"},
        {"libraries/Beta/extra/Beta2.h", "b2"},
    });
    window_ = new Fl_Window(WINDOW_RECT.w, WINDOW_RECT.h);
    build_libraries_page();
    window_->end();
    window_->show();
    // Drawn once, so the list knows which line stands where.
    window_->wait_for_expose();
    Fl::flush();
  }

  void TearDown() override {
    delete window_;
    TempDirTest::TearDown();
  }

  // Clicks `line` (from 1) in the middle of where the accessible tree says
  // it is drawn, as the toolkit hands the list a real click: selecting the
  // line flips its tick, then the callback runs.
  void click_tick(int line) {
    int x, y, w, h;
    ASSERT_EQ(accessible_item_box(state.library_browser, line, &x, &y, &w, &h), 1) << line;
    Fl::e_x = x + w / 2;
    Fl::e_y = y + h / 2;
    Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
    Fl::e_state = FL_BUTTON1;
    Fl::e_clicks = 0;
    LibraryList *list = (LibraryList *)state.library_browser;
    list->handle(FL_PUSH);
    Fl::e_state = 0;
    list->handle(FL_RELEASE);
  }

  // Toggles a round button as a click would.
  void click_button(Fl_Round_Button *button) {
    button->value(!button->value());
    button->do_callback();
  }

  // The key `key` with the modifiers `shift_state`, as the focused list
  // receives it. @returns 1 if the list used it
  int press(int key, int shift_state = 0) {
    Fl::e_keysym = key;
    Fl::e_state = shift_state;
    return ((LibraryList *)state.library_browser)->handle(FL_KEYBOARD);
  }

  // Each line's tick, as the accessible tree tells it.
  std::vector<int> ticks() const {
    std::vector<int> state_of;
    for (int line = 1; line <= accessible_items(state.library_browser); line++)
      state_of.push_back(
          (accessible_item_state(state.library_browser, line) & ACCESSIBLE_CHECKED) != 0);
    return state_of;
  }

  Fl_Window *window_ = nullptr;
};

TEST_F(LibraryPageTest, ListsEachLibraryOnceInPayloadOrderAllTicked) {
  ASSERT_EQ(state.library_browser->nitems(), 3);
  EXPECT_STREQ(state.library_browser->text(1), "Alpha");
  EXPECT_STREQ(state.library_browser->text(2), "Beta");
  EXPECT_STREQ(state.library_browser->text(3), "Gamma");
  EXPECT_EQ(ticks(), std::vector<int>({1, 1, 1}));
  EXPECT_EQ(state.library_all_button->value(), 1);
  EXPECT_EQ(state.library_none_button->value(), 0);
  EXPECT_EQ(library_selected("Beta"), 1);
  EXPECT_EQ(library_selected("Servo"), 0);
  EXPECT_EQ(library_selected("Alpha.txt"), 0);
}

TEST_F(LibraryPageTest, DetailsFollowThePictureHeight) {
  struct Row {
    int index;
    const char *name;
    int picture_h;
    size_t text_len;
  } rows[] = {
      {0, "Alpha", 56, strlen("Alpha drives things.")}, {1, "Beta", 0, 1023}, {2, "Gamma", 0, 0}};
  for (const Row &row : rows) {
    show_library(row.index);
    EXPECT_STREQ(state.library_name_box->label(), row.name);
    const LayoutRect &area = LIBRARY_DETAILS;
    EXPECT_EQ(state.library_image_box->y(), area.y) << row.name;
    EXPECT_EQ(state.library_image_box->h(), row.picture_h) << row.name;
    EXPECT_EQ(state.library_spacer_box->y(), area.y + row.picture_h) << row.name;
    EXPECT_EQ(state.library_text_box->y(), area.y + row.picture_h + LIBRARY_PICTURE_GAP)
        << row.name;
    // The description fills the rest of the details.
    EXPECT_EQ(state.library_text_box->y() + state.library_text_box->h(), area.y + area.h)
        << row.name;
    EXPECT_EQ(strlen(state.library_text_box->label()), row.text_len) << row.name;
  }
  // Past the list: nothing changes.
  show_library(4);
  EXPECT_STREQ(state.library_name_box->label(), "Gamma");
}

TEST_F(LibraryPageTest, TogglesFollowTheTicks) {
  click_tick(2);
  EXPECT_EQ(ticks(), std::vector<int>({1, 0, 1}));
  EXPECT_EQ(library_selected("Beta"), 0);
  EXPECT_EQ(state.library_all_button->value(), 0);
  EXPECT_EQ(state.library_none_button->value(), 0);
  EXPECT_STREQ(state.library_name_box->label(), "Beta");

  click_tick(1);
  click_tick(3);
  EXPECT_EQ(state.library_none_button->value(), 1);

  click_tick(3);
  EXPECT_EQ(state.library_none_button->value(), 0);
  EXPECT_EQ(state.library_all_button->value(), 0);
  EXPECT_STREQ(state.library_name_box->label(), "Gamma");
}

TEST_F(LibraryPageTest, AllAndNoneTickOnlyWhenSwitchedOn) {
  click_button(state.library_none_button);
  EXPECT_EQ(ticks(), std::vector<int>({0, 0, 0}));
  EXPECT_EQ(state.library_all_button->value(), 0);
  click_button(state.library_all_button);
  EXPECT_EQ(ticks(), std::vector<int>({1, 1, 1}));
  EXPECT_EQ(state.library_none_button->value(), 0);
  // Switching "All" off leaves every tick as it was.
  click_button(state.library_all_button);
  EXPECT_EQ(ticks(), std::vector<int>({1, 1, 1}));
  EXPECT_EQ(state.library_all_button->value(), 0);
  EXPECT_EQ(state.library_none_button->value(), 0);
}

// Each key as the list receives it with the focus: the current line and
// ticks after it, and the library whose details are shown.
TEST_F(LibraryPageTest, KeysMoveTheCurrentLineAndSpaceTicks) {
  ASSERT_TRUE(state.library_browser->take_focus());
  EXPECT_EQ(state.library_browser->value(), 1); // the focus makes the first line current
  struct Step {
    int key;
    int line;
    std::vector<int> ticks;
    const char *shown;
  } steps[] = {
      {FL_Up, 1, {1, 1, 1}, "Alpha"},   // already at the top
      {FL_Down, 2, {1, 1, 1}, "Beta"},  // moving leaves the ticks alone
      {' ', 2, {1, 0, 1}, "Beta"},      // Space clears the current line
      {FL_End, 3, {1, 0, 1}, "Gamma"},  // to the last line
      {FL_Down, 3, {1, 0, 1}, "Gamma"}, // already at the bottom
      {' ', 3, {1, 0, 0}, "Gamma"},     // and clears it
      {FL_Home, 1, {1, 0, 0}, "Alpha"}, // to the first line
      {' ', 1, {0, 0, 0}, "Alpha"},     // every tick cleared: "None" follows
  };
  for (const Step &step : steps) {
    EXPECT_EQ(press(step.key), 1) << step.key;
    EXPECT_EQ(state.library_browser->value(), step.line) << step.key;
    EXPECT_EQ(ticks(), step.ticks) << step.key;
    EXPECT_STREQ(state.library_name_box->label(), step.shown) << step.key;
  }
  EXPECT_EQ(state.library_none_button->value(), 1);
  // Other keys, and keys with Ctrl, are left to the page (Tab moves on).
  EXPECT_EQ(press(FL_Tab), 0);
  EXPECT_EQ(press(' ', FL_CTRL), 0);
  EXPECT_EQ(ticks(), std::vector<int>({0, 0, 0}));
}
