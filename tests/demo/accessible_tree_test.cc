// What a screen reader is told of the wizard built over the demo payload:
// each page's elements with their roles, names and states, the values,
// the lists' lines, names as drawn, and what the default actions and
// focus requests do.

// The test framework comes before FLTK, whose X11 headers define names
// such as None that clash with it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Browser.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>
#include <FL/Fl_Window.H>
#include <FL/Fl_Wizard.H>

#include <string>

#include "app/accessible_tree.h"
#include "app/install_run.h"
#include "app/startup.h"
#include "core/installer_state.h"
#include "tests/support/temp_dir.h"

// From FL/x.H, whose X11 macros clash with the test framework.
void fl_open_display();

// A heap string from the tree as a std::string ("(none)" for null).
static std::string take(char *text) {
  std::string taken = text ? text : "(none)";
  free(text);
  return taken;
}

// One element as a line: role, name (cut at 24 characters) and the state
// letters U(navailable), C(hecked), D(efault), F(ocusable), R(ead-only).
static std::string describe(Fl_Widget *widget) {
  static const struct {
    int role;
    const char *word;
  } roles[] = {{ACCESSIBLE_STATIC_TEXT, "text"},      {ACCESSIBLE_TEXT, "edit"},
               {ACCESSIBLE_PUSH_BUTTON, "button"},    {ACCESSIBLE_RADIO_BUTTON, "radio"},
               {ACCESSIBLE_COMBO_BOX, "combo"},       {ACCESSIBLE_LIST, "list"},
               {ACCESSIBLE_PROGRESS_BAR, "progress"}, {ACCESSIBLE_GRAPHIC, "picture"}};
  std::string line = "?";
  for (const auto &row : roles)
    if (row.role == accessible_role(widget))
      line = row.word;
  line += " \"" + take(accessible_name(widget)).substr(0, 24) + "\" ";
  int state = accessible_state(widget);
  static const struct {
    int bit;
    char letter;
  } letters[] = {{ACCESSIBLE_UNAVAILABLE, 'U'},
                 {ACCESSIBLE_CHECKED, 'C'},
                 {ACCESSIBLE_DEFAULT, 'D'},
                 {ACCESSIBLE_FOCUSABLE, 'F'},
                 {ACCESSIBLE_READONLY, 'R'}};
  for (const auto &row : letters)
    if (state & row.bit)
      line += row.letter;
  return line + "\n";
}

class AccessibleTreeTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    fl_open_display();
    home_ = make_temp_folder("pellixkit-accessible-");
    ASSERT_NE(home_, "");
    setenv("HOME", home_.c_str(), 1);
    build_main_window();
    state.main_window->show();
  }

  static void TearDownTestSuite() { remove_tree(home_); }

  // The shown page's elements, one line each.
  static std::string page(Fl_Widget *shown) {
    state.wizard->value(shown);
    Fl_Widget *elements[ACCESSIBLE_MAX_ELEMENTS];
    int count = accessible_elements(state.main_window, elements, ACCESSIBLE_MAX_ELEMENTS);
    std::string lines;
    for (int i = 0; i < count; i++)
      lines += describe(elements[i]);
    return lines;
  }

  static Fl_Widget *wizard_page(int index) { return state.wizard->child(index); }

  static std::string home_; // HOME while the window lives
};

std::string AccessibleTreeTest::home_;

TEST_F(AccessibleTreeTest, EveryPageIsToldItsTextsAndControlsInOrder) {
  struct Row {
    int page;
    const char *elements;
  } rows[] = {
      {0, "text \"Pellixkit\" R\n"
          "text \"Version 1.27\" R\n"
          "text \"for Arduino\" R\n"
          "text \"1.0.6, 1.6.3, 1.6.5-r5, \" R\n"
          "text \"This installer adds file\" R\n"
          "button \"Back\" U\n"
          "button \"Next\" DF\n"
          "button \"Cancel\" F\n"},
      {1, "text \"Virtual Serial Driver\" R\n"
          "text \"Install support for USB \" R\n"
          "text \"Checking if the USB Seri\" R\n"
          "button \"Back\" U\n"
          "button \"Next\" UD\n"
          "button \"Cancel\" U\n"},
      {2, "text \"Select Arduino Folder\" R\n"
          "text \"Choose Arduino location \" R\n"
          "combo \"Arduino folder\" F\n"
          "list \"Folders in it\" F\n"
          "text \"No Arduino folder found \" R\n"
          "button \"Back\" F\n"
          "button \"Next\" UD\n"
          "button \"?\" F\n"
          "button \"Cancel\" F\n"},
      {3, "text \"Libraries to Install\" R\n"
          "text \"Choose additional librar\" R\n"
          "radio \"All\" CF\n"
          "radio \"None\" F\n"
          "list \"Optional libraries\" F\n"
          "text \"AccelStepper\" R\n"
          "text \"AccelStepper drives step\" R\n"
          "button \"Back\" F\n"
          "button \"Next\" DF\n"
          "button \"Cancel\" F\n"},
      {4, "text \"Copy Files To Arduino Fo\" R\n"
          "text \"Click install to begin\" R\n"
          "text \"Click Install to begin\" R\n"
          "progress \"Install progress\" \n"
          "text \"\" R\n"
          "button \"Back\" F\n"
          "button \"Install\" DF\n"
          "button \"Cancel\" F\n"},
      {5, "picture \"Pellixkit 1.27 is instal\" R\n"
          "text \"Finished\" R\n"
          "text \"All files were installed\" R\n"
          "button \"Back\" U\n"
          "button \"Next\" U\n"
          "button \"Done\" DF\n"},
  };
  for (const Row &row : rows)
    EXPECT_EQ(page(wizard_page(row.page)), row.elements) << "page " << row.page;
  EXPECT_EQ(take(accessible_title(state.main_window)), "Finished");
  state.wizard->value(state.welcome_page);
  EXPECT_EQ(take(accessible_title(state.main_window)), "Pellixkit");
}

TEST_F(AccessibleTreeTest, FinishedPageSaysWhetherTheDriverIsInstalled) {
  struct Case {
    int installed;    // state.driver_installed when the run ends
    const char *text; // the line the finished page reads
  } cases[] = {{0, "USB serial driver: skipped"}, {1, "USB serial driver: installed"}};
  for (const Case &c : cases) {
    state.driver_installed = c.installed;
    state.wizard->value(wizard_page(4));
    install_finish(NULL);
    EXPECT_EQ(state.wizard->value(), wizard_page(5));
    EXPECT_NE(page(wizard_page(5)).find("text \"" + std::string(c.text).substr(0, 24) + "\" R\n"),
              std::string::npos)
        << page(wizard_page(5));
    EXPECT_STREQ(state.finished_driver_box->label(), c.text);
  }
  state.driver_installed = 0;
}

TEST_F(AccessibleTreeTest, ValuesAreThePercentTheFolderAndTheWholeText) {
  state.copy_progress->value(state.copy_progress->maximum() * 0.427f);
  EXPECT_EQ(take(accessible_value(state.copy_progress)), "42%");
  state.copy_progress->value(0);
  EXPECT_EQ(take(accessible_value(state.copy_progress)), "0%");
  // The path menu doubles "&" and "@" so they are drawn; the value is the folder.
  Fl_Choice choice(0, 0, 10, 10);
  choice.add("x", 0, NULL);
  choice.replace(0, "C:/R&&D @@home/");
  choice.value(0);
  EXPECT_EQ(take(accessible_value(&choice)), "C:/R&D @home/");
  state.copy_failure_text->text("Error after writing to file \"a\".\nAdvice.");
  EXPECT_EQ(take(accessible_value(state.copy_failure_view)),
            "Error after writing to file \"a\".\nAdvice.");
  EXPECT_EQ(take(accessible_value(state.install_button)), "(none)");
  // A label's shortcut marker is not drawn, a doubled "&" is drawn once.
  Fl_Button button(0, 0, 10, 10, "&Save && exit");
  EXPECT_EQ(take(accessible_name(&button)), "Save & exit");
}

TEST_F(AccessibleTreeTest, LibraryLinesAreCheckButtonsTheirActionsTickAsAClickDoes) {
  Fl_Widget *list = state.library_browser;
  ASSERT_EQ(accessible_items(list), state.library_browser->nitems());
  EXPECT_EQ(accessible_item_role(list), ACCESSIBLE_CHECK_BUTTON);
  EXPECT_EQ(take(accessible_item_name(list, 2)), "Bounce");
  EXPECT_TRUE(accessible_item_state(list, 2) & ACCESSIBLE_CHECKED);
  EXPECT_STREQ(accessible_action(list, 2), "Uncheck");
  EXPECT_STREQ(accessible_action(list, 0), NULL);

  state.wizard->value(state.libraries_page);
  accessible_do_action(list, 2);
  EXPECT_FALSE(state.library_browser->checked(2));
  EXPECT_EQ(accessible_current_item(list), 2);
  EXPECT_STREQ(state.library_name_box->label(), "Bounce"); // its details, as a click shows
  EXPECT_EQ(state.library_all_button->value(), 0);
  int bits = accessible_item_state(list, 2);
  EXPECT_EQ(bits & (ACCESSIBLE_CHECKED | ACCESSIBLE_SELECTED), ACCESSIBLE_SELECTED);
  // Line 2 lies inside the list, one line's height below line 1.
  int x, y, w, h, x1, y1, w1, h1;
  ASSERT_TRUE(accessible_item_box(list, 2, &x, &y, &w, &h));
  ASSERT_TRUE(accessible_item_box(list, 1, &x1, &y1, &w1, &h1));
  EXPECT_GT(x, list->x());
  EXPECT_LE(x + w, list->x() + list->w());
  EXPECT_GT(y1, list->y());
  EXPECT_EQ(h, state.library_browser->textsize() + 2);
  EXPECT_EQ(y - y1, h);

  // "All" switches on, ticking every line; the focus request makes line 3 current.
  accessible_do_action(state.library_all_button, 0);
  EXPECT_EQ(state.library_browser->nchecked(), state.library_browser->nitems());
  accessible_take_focus(list, 3);
  EXPECT_EQ(Fl::focus(), list);
  EXPECT_EQ(accessible_current_item(list), 3);
  EXPECT_TRUE(accessible_item_state(list, 3) & ACCESSIBLE_FOCUSED);
  EXPECT_TRUE(accessible_state(list) & ACCESSIBLE_FOCUSED);
}

TEST_F(AccessibleTreeTest, InactiveOrHiddenButtonsHaveNoAction) {
  state.wizard->value(wizard_page(5));
  Fl_Group *finished = wizard_page(5)->as_group();
  Fl_Widget *back = finished->child(finished->children() - 3);
  EXPECT_STREQ(take(accessible_name(back)).c_str(), "Back");
  EXPECT_STREQ(accessible_action(back, 0), NULL);
  EXPECT_STREQ(accessible_action(state.driver_skip_button, 0), NULL); // hidden
  EXPECT_STREQ(accessible_action(finished->child(finished->children() - 1), 0), "Press");
}
