// The wizard as built at start-up over the demo payload: every page's
// widgets in order with their geometry, texts and states; navigation; the
// help window.

// The test framework comes before FLTK, whose X11 headers define names
// such as None that clash with it.
#include <gtest/gtest.h>

#include <ctype.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Browser.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>
#include <FL/Fl_Window.H>
#include <FL/Fl_Wizard.H>
#include <FL/fl_draw.H>

#include <string>

#include "app/help_window.h"
#include "app/install_run.h"
#include "app/layout.h"
#include "app/navigation.h"
#include "app/pages.h"
#include "app/startup.h"
#include "core/installer_state.h"
#include "driver/driver_page.h"
#include "install/version_marker.h"
#include "payload/payload.h"
#include "tests/support/temp_dir.h"

// From FL/x.H, whose X11 macros clash with the test framework.
void fl_open_display();

enum Shown { ACTIVE, INACTIVE, HIDDEN, HIDDEN_ACTIVE };
enum Place { AT, CENTRED_ON };

// One widget of a page, in the page's order: creation order, with the
// controls (every widget but the boxes) then put in reading order among
// their places, the order Tab follows. Each stands where app/layout.h
// says. A label box made to fit its text has a font-dependent size (its
// place's width and height are 0), and a centred one is checked for its
// centre.
struct WidgetRow {
  int page;
  int child;
  Place place;
  LayoutRect rect;
  const char *label; // null: not checked
  Shown shown;
  bool image; // carries a picture
};

// clang-format off
static const WidgetRow ROWS[] = {
  // welcome
  {0, 0, AT, WELCOME_PICTURE, NULL, ACTIVE, true},
  {0, 1, AT, WELCOME_BACKGROUND, NULL, ACTIVE, false},
  {0, 2, AT, FOOTER_RULE, NULL, ACTIVE, false},
  {0, 3, AT, WELCOME_RULE, NULL, ACTIVE, false},
  {0, 4, CENTRED_ON, WELCOME_NAME, "Pellixkit", ACTIVE, false},
  {0, 5, CENTRED_ON, WELCOME_VERSION, "Version 1.27", ACTIVE, false},
  {0, 6, AT, WELCOME_LOGO, NULL, ACTIVE, true},
  {0, 7, CENTRED_ON, WELCOME_FOR, "for Arduino", ACTIVE, false},
  {0, 8, CENTRED_ON, WELCOME_RELEASES, "1.0.6, 1.6.3, 1.6.5-r5, 1.6.6, 1.6.7", ACTIVE, false},
  {0, 9, AT, WELCOME_TEXT, "This installer adds files to your Arduino software so you can "
                                 "build and run sketches on Pellix.", ACTIVE, false},
  {0, 10, AT, BACK_BUTTON, "Back", INACTIVE, false},
  {0, 11, AT, NEXT_BUTTON, "Next", ACTIVE, false},
  {0, 12, AT, CANCEL_BUTTON, "Cancel", ACTIVE, false},
  // driver
  {1, 0, AT, HEADER_BACKGROUND, NULL, ACTIVE, false},
  {1, 1, AT, HEADER_TITLE, "Virtual Serial Driver", ACTIVE, false},
  {1, 2, AT, HEADER_SUBTITLE, "Install support for USB Serial", ACTIVE, false},
  {1, 3, AT, HEADER_ICON, NULL, ACTIVE, true},
  {1, 4, AT, HEADER_RULE, NULL, ACTIVE, false},
  {1, 5, AT, DRIVER_STATUS, NULL, ACTIVE, false},
  {1, 6, AT, FOOTER_RULE, NULL, ACTIVE, false},
  {1, 7, AT, DRIVER_UPDATE_BUTTON, "Update Driver", HIDDEN, false},
  {1, 8, AT, DRIVER_SKIP_BUTTON, "Skip Driver Install", HIDDEN, false},
  {1, 9, AT, BACK_BUTTON, "Back", INACTIVE, false},
  {1, 10, AT, NEXT_BUTTON, "Next", INACTIVE, false},
  {1, 11, AT, CANCEL_BUTTON, "Cancel", INACTIVE, false},
  // folder
  {2, 1, AT, HEADER_TITLE, "Select Arduino Folder", ACTIVE, false},
  {2, 2, AT, HEADER_SUBTITLE, "Choose Arduino location to install Pellixkit", ACTIVE, false},
  {2, 5, AT, PATH_MENU, NULL, ACTIVE, false},
  {2, 6, AT, FOLDER_BROWSER, NULL, ACTIVE, false},
  {2, 7, AT, FOLDER_REASON, "No Arduino folder found in the usual places: choose yours above.", ACTIVE, false},
  {2, 8, AT, FOOTER_RULE, NULL, ACTIVE, false},
  {2, 9, AT, BACK_BUTTON, "Back", ACTIVE, false},
  {2, 10, AT, NEXT_BUTTON, "Next", INACTIVE, false},
  {2, 11, AT, HELP_BUTTON, "?", ACTIVE, false},
  {2, 12, AT, CANCEL_BUTTON, "Cancel", ACTIVE, false},
  // libraries
  {3, 1, AT, HEADER_TITLE, "Libraries to Install", ACTIVE, false},
  {3, 2, AT, HEADER_SUBTITLE, "Choose additional libraries install", ACTIVE, false},
  {3, 5, AT, LIBRARY_ALL_BUTTON, "All", ACTIVE, false},
  {3, 6, AT, LIBRARY_NONE_BUTTON, "None", ACTIVE, false},
  {3, 7, AT, LIBRARY_LIST, NULL, ACTIVE, false},
  {3, 8, AT, LIBRARY_NAME, NULL, ACTIVE, false},
  {3, 12, AT, FOOTER_RULE, NULL, ACTIVE, false},
  {3, 13, AT, BACK_BUTTON, "Back", ACTIVE, false},
  {3, 14, AT, NEXT_BUTTON, "Next", ACTIVE, false},
  {3, 15, AT, CANCEL_BUTTON, "Cancel", ACTIVE, false},
  // copy
  {4, 1, AT, HEADER_TITLE, "Copy Files To Arduino Folder", ACTIVE, false},
  {4, 2, AT, HEADER_SUBTITLE, "Click install to begin", ACTIVE, false},
  {4, 5, AT, FOOTER_RULE, NULL, ACTIVE, false},
  {4, 6, AT, COPY_STATUS, "Click Install to begin", ACTIVE, false},
  {4, 7, AT, COPY_PROGRESS, NULL, ACTIVE, false},
  {4, 8, AT, COPY_FILE_BOX, "", ACTIVE, false},
  {4, 9, AT, COPY_FILE_BOX, NULL, HIDDEN_ACTIVE, false},
  {4, 10, AT, BACK_BUTTON, "Back", ACTIVE, false},
  {4, 11, AT, NEXT_BUTTON, "Install", ACTIVE, false},
  {4, 12, AT, CANCEL_BUTTON, "Cancel", ACTIVE, false},
  // finished
  {5, 0, AT, FINISHED_PICTURE, NULL, ACTIVE, true},
  {5, 2, AT, HEADER_TITLE, "Finished", ACTIVE, false},
  {5, 3, AT, HEADER_SUBTITLE, "All files were installed", ACTIVE, false},
  {5, 4, AT, HEADER_ICON, NULL, ACTIVE, true},
  {5, 7, AT, FINISHED_DRIVER, "", ACTIVE, false},
  {5, 8, AT, BACK_BUTTON, "Back", INACTIVE, false},
  {5, 9, AT, NEXT_BUTTON, "Next", INACTIVE, false},
  {5, 10, AT, CANCEL_BUTTON, "Done", ACTIVE, false},
};
// clang-format on

// `label` as FLTK draws it: a "&" marks the next letter, drawn underlined,
// and "&&" is drawn as one "&".
static std::string drawn(const char *label) {
  std::string text;
  for (const char *c = label ? label : ""; *c; c++) {
    if (*c == '&' && *++c == '\0')
      break;
    text += *c;
  }
  return text;
}

// One window for the whole file, built as start-up builds it, with a home
// folder that holds no Arduino.
class PagesTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    fl_open_display(); // ends the process when there is no display: before the folder is made
    home_ = make_temp_folder("pellixkit-pages-");
    ASSERT_NE(home_, "");
    setenv("HOME", home_.c_str(), 1);
    build_main_window();
    state.main_window->show();
  }

  static void TearDownTestSuite() { remove_tree(home_); }

  // Waits for the window to be mapped, handles what is pending and draws
  // what changed.
  static void settle() {
    state.main_window->wait_for_expose();
    Fl::check();
    Fl::flush();
  }

  static Fl_Widget *widget(int page, int child) {
    return ((Fl_Group *)state.wizard->child(page))->child(child);
  }

  static std::string home_; // HOME while the window lives
};

std::string PagesTest::home_;

TEST_F(PagesTest, WindowIsAFixedSizeWizardOfSixPages) {
  EXPECT_STREQ(state.main_window->label(), "Pellixkit 1.27 Installer");
  EXPECT_EQ(state.main_window->w(), WINDOW_RECT.w);
  EXPECT_EQ(state.main_window->h(), WINDOW_RECT.h);
  EXPECT_EQ(state.main_window->resizable(), nullptr);
  ASSERT_EQ(state.main_window->children(), 1);
  EXPECT_EQ(state.main_window->child(0), state.wizard);
  EXPECT_EQ(state.wizard->children(), 6);
  EXPECT_EQ(state.wizard->value(), state.welcome_page);
}

TEST_F(PagesTest, EveryPageHoldsItsWidgetsInOrder) {
  for (const WidgetRow &row : ROWS) {
    std::string where = "page " + std::to_string(row.page) + " child " + std::to_string(row.child);
    Fl_Widget *w = widget(row.page, row.child);
    ASSERT_NE(w, nullptr) << where;
    if (row.place == CENTRED_ON) {
      EXPECT_LE(abs(w->x() + (w->w() - 1) / 2 - row.rect.x), 1) << where;
    } else {
      EXPECT_EQ(w->x(), row.rect.x) << where;
    }
    EXPECT_EQ(w->y(), row.rect.y) << where;
    if (row.rect.w != 0) {
      EXPECT_EQ(w->w(), row.rect.w) << where;
    }
    if (row.rect.h != 0) {
      EXPECT_EQ(w->h(), row.rect.h) << where;
    }
    if (row.label) {
      EXPECT_EQ(drawn(w->label()), row.label) << where;
    }
    EXPECT_EQ(w->active() != 0, row.shown == ACTIVE || row.shown == HIDDEN_ACTIVE) << where;
    EXPECT_EQ(w->visible() != 0, row.shown == ACTIVE || row.shown == INACTIVE) << where;
    if (row.image) {
      EXPECT_TRUE(w->image() && w->image()->w() > 0) << where;
    }
  }
}

// Each button's underlined letter is its Alt shortcut, and no page has two
// buttons on one letter.
TEST_F(PagesTest, ButtonsHaveAltMnemonicsOfTheirUnderlinedLetter) {
  for (int page = 0; page < state.wizard->children(); page++) {
    Fl_Group *group = state.wizard->child(page)->as_group();
    std::string letters;
    for (int i = 0; i < group->children(); i++) {
      Fl_Button *button = dynamic_cast<Fl_Button *>(group->child(i));
      if (!button || drawn(button->label()) == "?")
        continue;
      const char *mark = strchr(button->label(), '&');
      ASSERT_NE(mark, nullptr) << button->label();
      char letter = (char)tolower((unsigned char)mark[1]);
      EXPECT_EQ(button->shortcut(), FL_ALT | letter) << button->label();
      EXPECT_EQ(letters.find(letter), std::string::npos) << "page " << page << ": " << letter;
      letters += letter;
    }
  }
}

TEST_F(PagesTest, StoredWidgetsAreThoseOfTheirPages) {
  EXPECT_EQ(state.driver_status_box, widget(1, 5));
  EXPECT_EQ(state.driver_next_button, widget(1, 10));
  EXPECT_EQ(state.folder_next_button, widget(2, 10));
  EXPECT_EQ(state.folder_reason_box, widget(2, 7));
  EXPECT_EQ(state.library_browser, widget(3, 7));
  EXPECT_EQ(state.copy_status_box, widget(4, 6));
  EXPECT_EQ(state.copy_failure_view, widget(4, 9));
  EXPECT_EQ(state.install_button, widget(4, 11));
  EXPECT_EQ(state.copy_progress->maximum(), (float)payload.count);
  EXPECT_EQ(state.copy_progress->value(), 0);
  // The status label keeps the width measured for its longest text.
  EXPECT_GT(state.copy_status_box->w(), 200);
}

TEST_F(PagesTest, LibrariesAreListedAllTickedWithTheFirstShown) {
  ASSERT_GT(state.library_browser->nitems(), 0);
  EXPECT_EQ(state.library_browser->nchecked(), state.library_browser->nitems());
  EXPECT_EQ(state.library_all_button->value(), 1);
  EXPECT_EQ(state.library_none_button->value(), 0);
  EXPECT_STREQ(state.library_name_box->label(), state.library_browser->text(1));
}

TEST_F(PagesTest, NextAndBackRunTheDriverLogicOnlyWhenEnteringTheDriverPage) {
  Fl::remove_timeout(check_driver_page);
  state.wizard->value(state.welcome_page);
  on_next(NULL, NULL);
  EXPECT_EQ(state.wizard->value(), state.wizard->child(1));
  EXPECT_TRUE(Fl::has_timeout(check_driver_page));
  Fl::remove_timeout(check_driver_page);

  state.wizard->value(state.libraries_page);
  on_back(NULL, NULL);
  EXPECT_EQ(state.wizard->value(), state.folder_page);
  EXPECT_FALSE(Fl::has_timeout(check_driver_page));
  on_back(NULL, NULL);
  EXPECT_EQ(state.wizard->value(), state.wizard->child(1));
  EXPECT_TRUE(Fl::has_timeout(check_driver_page));
  Fl::remove_timeout(check_driver_page);
  state.wizard->value(state.welcome_page);
}

TEST_F(PagesTest, HelpWindowIsBuiltOnceAndFollowsTheLog) {
  show_help(NULL, NULL);
  Fl_Window *first = state.help_window;
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->label(), "Pellixkit Help");
  EXPECT_EQ(first->w(), HELP_WINDOW.w);
  EXPECT_EQ(first->h(), HELP_WINDOW.h);
  EXPECT_TRUE(first->shown());
  EXPECT_STREQ(first->child(2)->label(), "1.0.6, 1.6.3, 1.6.5-r5, 1.6.6, 1.6.7");
  // The view shows the log itself, so it follows every new folder test.
  EXPECT_EQ(((Fl_Text_Display *)first->child(4))->buffer(), state.detection_log);
  show_help(NULL, NULL);
  EXPECT_EQ(state.help_window, first);
  hide_help(NULL, NULL);
  EXPECT_FALSE(first->visible());
  show_help(NULL, NULL);
  EXPECT_TRUE(first->visible());
  hide_help(NULL, NULL);
}

// The longest failure text: a message of the most the error buffer holds,
// in words and in one long path, with every paragraph of advice.
TEST_F(PagesTest, FailureTextIsReadableInWholeWithinItsPlace) {
  static const std::string LONG_WORDS =
      "Unable to write file " + std::string(200, 'p') + ": " + std::string(300, 'w');
  static const std::string WORDS = "Unable to write a file in this folder, because ";
  std::string words;
  while (words.size() + WORDS.size() < LAST_ERROR_SIZE)
    words += WORDS;
  for (const std::string &message : {LONG_WORDS, words}) {
    snprintf(state.last_error, sizeof state.last_error, "%s", message.c_str());
    state.antivirus_hint = 1;
    state.wizard->value(state.wizard->child(4));
    install_failed(NULL);
    settle();
    Fl_Text_Display *view = state.copy_failure_view;
    std::string advice = install_advice();
    char *text = state.copy_failure_text->text();
    EXPECT_EQ(std::string(text), advice);
    free(text);
    EXPECT_TRUE(view->visible());
    EXPECT_FALSE(state.copy_file_box->visible());

    // Drawn as labels were, the text needs more than the box: the view
    // scrolls instead, and draws nothing outside the box.
    fl_font(FL_HELVETICA, 12);
    int w = view->w(), h = 0;
    fl_measure(advice.c_str(), w, h, 0);
    EXPECT_GT(h, view->h()) << "the text fits the box: this test shows nothing";
    EXPECT_EQ(view->x(), COPY_FILE_BOX.x);
    EXPECT_EQ(view->y(), COPY_FILE_BOX.y);
    EXPECT_EQ(view->w(), COPY_FILE_BOX.w);
    EXPECT_EQ(view->h(), COPY_FILE_BOX.h);
    EXPECT_LE(view->y() + view->h(), FOOTER_RULE.y) << "the footer rule";
    bool scrollbar = false;
    for (int i = 0; i < view->children(); i++)
      scrollbar |= view->child(i)->visible() && view->child(i)->h() > view->child(i)->w();
    EXPECT_TRUE(scrollbar);

    // Every line can be brought into the view; none is wider than it.
    int x = 0, y = 0;
    EXPECT_TRUE(view->position_to_xy(0, &x, &y));
    view->insert_position(state.copy_failure_text->length());
    view->show_insert_position();
    settle();
    EXPECT_TRUE(view->position_to_xy(state.copy_failure_text->length() - 1, &x, &y));
    EXPECT_LE(y + fl_height(), view->y() + view->h());
    EXPECT_LE(x, view->x() + view->w());
    view->scroll(0, 0);
  }
  state.wizard->value(state.welcome_page);
}

TEST_F(PagesTest, CancelEndsTheProcessWithStatusZero) {
  EXPECT_EXIT(on_cancel(NULL, NULL), ::testing::ExitedWithCode(0), "");
}
