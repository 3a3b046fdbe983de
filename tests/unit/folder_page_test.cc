// The folder chooser driven through its callbacks: selecting, entering,
// the path menu, hidden folders, and Next following each test.

// The test framework comes before FLTK's device header, whose X11 headers
// define names such as None that clash with it.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Device.H>
#include <FL/Fl_File_Browser.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <string>
#include <vector>

#include "app/accessible_tree.h"
#include "app/layout.h"
#include "app/pages.h"
#include "arduino/folder_page.h"
#include "core/detection_log.h"
#include "core/installer_state.h"
#include "install/shown_path.h"
#include "tests/support/fixture_payload.h"
#include "tests/support/temp_dir.h"

// The driver the recorder below builds on.
#if FL_API_VERSION >= 10400
#include <FL/Fl_Graphics_Driver.H>
// FLTK 1.4 keeps its screen drivers out of its headers: this one draws
// nothing and takes its text measures from the current one, the screen's.
class ScreenDriver : public Fl_Graphics_Driver {
public:
  ScreenDriver() : screen_(fl_graphics_driver) {}
  void draw(const char *, int, int, int) override {}
  void font(Fl_Font face, Fl_Fontsize size) override {
    Fl_Graphics_Driver::font(face, size);
    screen_->font(face, size);
  }
  double width(const char *str, int n) override { return screen_->width(str, n); }
  double width(unsigned int c) override { return screen_->width(c); }
  int height() override { return screen_->height(); }
  int descent() override { return screen_->descent(); }

private:
  Fl_Graphics_Driver *screen_; // measures the text
};
#elif defined(_WIN32)
typedef Fl_GDI_Graphics_Driver ScreenDriver;
#else
typedef Fl_Xlib_Graphics_Driver ScreenDriver;
#endif

// Keeps the text the menu draws: what is left of a label once "&" markers
// are taken out (an underline is drawn as "_") and "@" symbols are cut off
// to be drawn as shapes.
class TextRecorder : public ScreenDriver {
public:
  using ScreenDriver::draw;
  void draw(const char *str, int n, int x, int y) override {
    text.append(str, n);
    ScreenDriver::draw(str, n, x, y);
  }
  std::string text;
};

struct RecordingSurface : Fl_Surface_Device {
  explicit RecordingSurface(Fl_Graphics_Driver *driver) : Fl_Surface_Device(driver) {}
};

// The path menu's own drawing of its chosen item, which FLTK keeps
// protected: called through a pointer to the member.
struct ClosedMenu : Fl_Choice {
  static void draw_closed(Fl_Choice *menu) {
    void (Fl_Choice::*draw_menu)() = &ClosedMenu::draw;
    (menu->*draw_menu)();
  }
};

// A folder as the path menu shows it: with backslashes on Windows.
static std::string shown(const std::string &path) {
  return shown_path(path.c_str());
}

class FolderPageTest : public TempDirTest {
protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // A folder is "Arduino 1.6.7" when it holds lib/version.txt reading 1.6.7.
    payload_set({{"1.6.7/WINDOWS/directory_criteria.txt", "version:lib/version.txt\n"}});
    create_detection_log();
    for (const char *sub :
         {"arduino-ok/lib/", "other/", ".git/", "$Recycle.Bin/", ".arduino-15/", "a&b_c/"})
      make_dirs(path(sub));
    write_file("arduino-ok/lib/version.txt", "1.6.7\n");
    write_file("a&b_c/lib/version.txt", "1.6.7\n");

    // The page as the wizard builds it, then browsing dir().
    window_ = new Fl_Window(WINDOW_RECT.w, WINDOW_RECT.h);
    build_folder_page();
    window_->end();
    browse(dir());
  }

  void TearDown() override {
    delete window_;
    state.folder_reason_box = NULL;
    delete state.detection_log;
    TempDirTest::TearDown();
  }

  void browse(const std::string &folder) {
    snprintf(state.browse_dir, sizeof state.browse_dir, "%s", folder.c_str());
    snprintf(state.arduino_dir, sizeof state.arduino_dir, "%s", folder.c_str());
    list_browse_dir();
    rebuild_path_menu();
  }

  std::vector<std::string> lines() const {
    std::vector<std::string> texts;
    for (int line = 1; line <= state.folder_browser->size(); line++)
      texts.push_back(state.folder_browser->text(line));
    return texts;
  }

  int line_of(const std::string &text) const {
    for (int line = 1; line <= state.folder_browser->size(); line++)
      if (text == state.folder_browser->text(line))
        return line;
    return 0;
  }

  // Clicks (once or twice) on the line reading `text`.
  void click(const std::string &text, bool twice) {
    int line = line_of(text);
    ASSERT_NE(line, 0) << text;
    state.folder_browser->value(line);
    Fl::event_clicks(twice ? 1 : 0);
    on_folder_browser(state.folder_browser, NULL);
  }

  // @returns the text drawn for path menu item `index`, as an item of the
  // opened menu and as the chosen item in the closed menu, when both agree;
  // else both, to show the difference
  std::string drawn_item(int index) {
    window_->show();
    window_->make_current();
    Fl_Surface_Device *display = Fl_Surface_Device::surface();
    TextRecorder recorder;
    RecordingSurface surface(&recorder);
    surface.set_current();
    Fl_Choice *menu = state.path_choice;
    menu->menu()[index].draw(menu->x(), menu->y(), menu->w(), menu->h(), menu, 0);
    std::string opened = recorder.text;
    recorder.text.clear();
    int chosen = state.path_choice->value();
    state.path_choice->value(index);
    ClosedMenu::draw_closed(state.path_choice);
    state.path_choice->value(chosen);
    display->set_current();
    return opened == recorder.text ? opened : opened + " | closed: " + recorder.text;
  }

  // Browses a folder named `name` in dir() and checks that the menu draws
  // it as it is and that choosing it lists that very folder.
  void check_path_menu_with_folder(const char *name) {
    std::string folder = dir() + name + "/";
    make_dirs(folder + "sub");
    browse(folder + "sub/");
    EXPECT_EQ(drawn_item(0), shown(folder + "sub/")) << name;
    EXPECT_EQ(drawn_item(1), shown(folder)) << name;

    state.path_choice->value(1);
    on_path_menu(state.path_choice, NULL);
    EXPECT_EQ(state.browse_dir, folder) << name;
    EXPECT_EQ(state.arduino_dir, folder) << name;
    EXPECT_NE(line_of("sub/"), 0) << name;
  }

  // @returns the top folder of dir(): "/", or its drive as in "C:/"
  std::string root() const { return dir().substr(0, dir().find('/') + 1); }

  std::string parent() const {
    std::string above = dir().substr(0, dir().size() - 1);
    return above.substr(0, above.rfind('/') + 1);
  }

  Fl_Window *window_ = nullptr;
};

TEST_F(FolderPageTest, HiddenFoldersAreNotListed) {
  std::vector<std::string> expected = {"../", ".arduino-15/", "a&b_c/", "arduino-ok/", "other/"};
  EXPECT_EQ(lines(), expected);
}

TEST_F(FolderPageTest, SingleClickSelectsAndTestsWithoutLeavingTheList) {
  click("arduino-ok/", false);
  EXPECT_EQ(state.arduino_dir, dir() + "arduino-ok/");
  EXPECT_EQ(state.browse_dir, dir());
  EXPECT_TRUE(state.folder_next_button->active());
  EXPECT_EQ(detection_log_text().rfind("Directory: " + shown(dir() + "arduino-ok/") + "\n", 0), 0u);

  click("other/", false);
  EXPECT_EQ(state.arduino_dir, dir() + "other/");
  EXPECT_FALSE(state.folder_next_button->active());

  click("../", false);
  EXPECT_EQ(state.arduino_dir, parent());
  EXPECT_EQ(state.browse_dir, dir());
}

// The line below the list says what the chosen folder is, in the room it
// has, and is what a screen reader hears for Next and the list; the
// detection log keeps the test's account alone.
TEST_F(FolderPageTest, ReasonLineSaysWhatTheChosenFolderIs) {
  make_dirs(path("newer/lib/"));
  write_file("newer/lib/version.txt", "1.6.7\n");
  write_file("newer/lib/pellixkit.txt", "1.28\n");
  browse(dir());
  test_proposed_folder();
  EXPECT_STREQ(folder_reason(), "No Arduino folder found in the usual places: choose yours above.");
  struct Case {
    const char *line;   // the line clicked
    const char *reason; // what the reason line says
  } cases[] = {
      {"arduino-ok/", "Arduino 1.6.7 found: Next installs Pellixkit 1.27 here."},
      {"newer/", "A newer Pellixkit is installed here, and it is not replaced."},
      {"other/", "Not a supported Arduino folder: the ? button shows why."},
  };
  fl_font(FL_HELVETICA, state.folder_reason_box->labelsize());
  for (const Case &c : cases) {
    click(c.line, false);
    EXPECT_STREQ(state.folder_reason_box->label(), c.reason) << c.line;
    EXPECT_LE(fl_width(c.reason), state.folder_reason_box->w()) << c.line;
    for (Fl_Widget *described :
         {(Fl_Widget *)state.folder_next_button, (Fl_Widget *)state.folder_browser}) {
      char *description = accessible_description(described);
      EXPECT_STREQ(description, c.reason) << c.line;
      free(description);
    }
  }
  click("newer/", false);
  std::string log = detection_log_text();
  EXPECT_EQ(log.find("Pellixkit 1.28 is installed"), log.rfind("Pellixkit 1.28 is installed"))
      << log;
  EXPECT_NE(log.find("Pellixkit 1.28 is installed"), std::string::npos) << log;
}

TEST_F(FolderPageTest, DoubleClickEntersTheFolderWhichStaysSelected) {
  click("arduino-ok/", true);
  EXPECT_EQ(Fl::event_clicks(), -1);
  EXPECT_EQ(state.browse_dir, dir() + "arduino-ok/");
  EXPECT_EQ(state.arduino_dir, dir() + "arduino-ok/");
  EXPECT_TRUE(state.folder_next_button->active());
  EXPECT_NE(line_of("lib/"), 0);
  EXPECT_EQ(state.path_choice->text(0), shown(state.browse_dir));
  EXPECT_EQ(state.path_choice->text(), shown(state.browse_dir));

  click("../", true);
  EXPECT_EQ(state.browse_dir, dir());
  EXPECT_NE(line_of("arduino-ok/"), 0);
}

TEST_F(FolderPageTest, PathMenuListsEveryFolderAboveThenTheDrives) {
  browse(dir() + "other/");
  std::vector<std::string> items;
  for (int i = 0; i < state.path_choice->size() - 1; i++)
    items.push_back(drawn_item(i));
  ASSERT_GE(items.size(), 4u);
  EXPECT_EQ(items[0], shown(dir() + "other/"));
  EXPECT_EQ(items[1], shown(dir()));
  EXPECT_EQ(items[items.size() - 2], shown(root()));
  EXPECT_EQ(items.back(), "[All Drives]");
  EXPECT_EQ(state.path_choice->value(), 0);

  // Choosing a higher folder lists it; the menu keeps the deeper folder
  // until the next double-click.
  state.path_choice->value(1);
  on_path_menu(state.path_choice, NULL);
  EXPECT_EQ(state.browse_dir, dir());
  EXPECT_EQ(state.arduino_dir, dir());
  EXPECT_NE(line_of("other/"), 0);
  EXPECT_EQ(drawn_item(0), shown(dir() + "other/"));
}

// Whatever a folder's name holds, the menu draws it as it is, and choosing
// it lists that very folder.
TEST_F(FolderPageTest, PathMenuShowsAndBrowsesEveryFolderNameAsItIs) {
  static const char *const NAMES[] = {"R&D_x",
                                      "me@corp",
                                      "@home",
                                      "end@",
                                      "&",
                                      "&&",
                                      "a@@b",
                                      "_lead",
                                      "two  spaces",
                                      "na\u00efve \u2713",
                                      "x&y@z_w",
                                      "Jos\u00e9",
                                      "\u5f20\u4f1f",
                                      "\u03a9mega & R@D",
                                      "a&b_c"};
  for (const char *name : NAMES)
    check_path_menu_with_folder(name);
  // The fixture's "a&b_c", the last, holds an Arduino: choosing it tests that folder.
  EXPECT_TRUE(state.folder_next_button->active());
}

TEST_F(FolderPageTest, PathMenuShowsAFolderNameWithABackslash) {
#ifdef _WIN32
  GTEST_SKIP() << "a backslash separates folders on Windows: no name holds one";
#endif
  check_path_menu_with_folder("b\\s");
}

TEST_F(FolderPageTest, AllDrivesListsTheMountedFileSystems) {
  state.path_choice->value(state.path_choice->size() - 2);
  on_path_menu(state.path_choice, NULL);
  EXPECT_STREQ(state.browse_dir, "");
  EXPECT_STREQ(state.arduino_dir, "");
  EXPECT_NE(line_of(root()), 0);
  EXPECT_FALSE(state.folder_next_button->active());
  click(root(), false);
  EXPECT_EQ(state.arduino_dir, root());
}

TEST(FolderText, ParentDirAndBoundedAppend) {
  struct Row {
    const char *before, *after;
  } rows[] = {{"C:/a/b/", "C:/a/"}, {"C:/a/b", "C:/a/"}, {"C:/", ""}, {"", ""}, {"/", ""},
              {"/home/", "/"},      {"C:\\a\\", "C:\\"}};
  for (const Row &row : rows) {
    char text[PATH_BUFFER_SIZE];
    snprintf(text, sizeof text, "%s", row.before);
    parent_dir(text);
    EXPECT_STREQ(text, row.after) << row.before;
  }
  char small[8] = "abc";
  bounded_append(small, sizeof small, "defghij");
  EXPECT_STREQ(small, "abcdefg");
  bounded_append(small, sizeof small, "x");
  EXPECT_STREQ(small, "abcdefg");
  bounded_append(small, sizeof small, NULL);
  EXPECT_STREQ(small, "abcdefg");
}
