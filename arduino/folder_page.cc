// folder_page.cc -- the folder chooser page: browse folders, test each selection
//
// arduino_dir, the folder the install goes to, is the folder listed or one
// picked from the list; every change of it is tested at once and "Next"
// follows the result, so "Next" always matches the detected release.

#include "arduino/folder_page.h"

#include <stdio.h>
#include <string.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_File_Browser.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/filename.H>

#include "arduino/detect_version.h"
#include "core/installer_state.h"
#include "install/folder_below.h"
#include "install/shown_path.h"
#include "install/version_marker.h"

static const char ALL_DRIVES[] = "[All Drives]";

// What the latest test found, for the reason line.
enum FolderFinding {
  FOUND_RELEASE,   // a supported release, accepted
  FOUND_NEWER,     // a newer Pellixkit, which is never downgraded
  FOUND_NOTHING,   // the search at start-up found no Arduino folder
  FOUND_NO_ARDUINO // a folder of no supported release
};

static const char *const reason_formats[] = {
    "Arduino %s found: Next installs Pellixkit 1.27 here.",
    "A newer Pellixkit is installed here, and it is not replaced.",
    "No Arduino folder found in the usual places: choose yours above.",
    "Not a supported Arduino folder: the ? button shows why.",
};

static char reason_text[160]; // the reason line's text

// @returns 1 if `dir` holds a newer Pellixkit's marker; the detection log
// keeps the account the folder's test gave
static int holds_newer_pellixkit(const char *dir) {
  int length = state.detection_log->length();
  held_folder held;
  int newer = hold_arduino_folder(dir, NULL, &held) == 0 && !check_version_marker(&held);
  release_arduino_folder(&held);
  state.detection_log->remove(length, state.detection_log->length());
  return newer;
}

// Tests arduino_dir, sets Next and the reason line.
static void test_folder(int proposed) {
  int found = detect_arduino_version(state.arduino_dir);
  if (found)
    state.folder_next_button->activate();
  else
    state.folder_next_button->deactivate();
  FolderFinding finding = found                                      ? FOUND_RELEASE
                          : holds_newer_pellixkit(state.arduino_dir) ? FOUND_NEWER
                          : proposed                                 ? FOUND_NOTHING
                                                                     : FOUND_NO_ARDUINO;
  snprintf(reason_text, sizeof reason_text, reason_formats[finding], state.version_prefix);
  if (state.folder_reason_box) {
    state.folder_reason_box->label(reason_text);
    state.folder_reason_box->redraw();
  }
}

void test_selected_folder(void) {
  test_folder(0);
}

void test_proposed_folder(void) {
  test_folder(1);
}

const char *folder_reason(void) {
  return reason_text;
}

void list_browse_dir(void) {
  state.folder_browser->load(state.browse_dir, fl_casenumericsort);
  filter_browser();
}

void on_folder_browser(Fl_Widget *, void *) {
  int double_click = Fl::event_clicks() > 0;
  const char *text = state.folder_browser->text(state.folder_browser->value());
  if (!text)
    return;
  snprintf(state.arduino_dir, sizeof state.arduino_dir, "%s", state.browse_dir);
  if (strcmp(text, "../") == 0)
    parent_dir(state.arduino_dir);
  else
    bounded_append(state.arduino_dir, sizeof state.arduino_dir, text);
  if (double_click) {
    Fl::event_clicks(-1); // a further click starts a new count
    snprintf(state.browse_dir, sizeof state.browse_dir, "%s", state.arduino_dir);
    list_browse_dir();
    state.folder_browser->redraw();
    rebuild_path_menu();
  }
  test_selected_folder();
}

void filter_browser(void) {
  int lines = state.folder_browser->size();
  for (int line = 1; line <= lines;) {
    const char *text = state.folder_browser->text(line);
    int hidden = (text[0] == '$' || text[0] == '.') && strcmp(text, "../") != 0 &&
                 strncmp(text, ".arduino-", 9) != 0;
    if (!hidden) {
      line++;
      continue;
    }
    state.folder_browser->remove(line); // the next line moves up to this number
    lines--;
  }
}

// Writes `text` into `label`, a buffer twice its size, in the form a menu draws as
// `text` itself: menus read "&" as a shortcut marker and "@" as the start of
// a symbol, and draw "&&" and "@@" as one "&" and one "@".
static void escape_menu_label(char *label, const char *text) {
  for (; *text; text++) {
    if (*text == '&' || *text == '@')
      *label++ = *text;
    *label++ = *text;
  }
  *label = '\0';
}

// Undoes escape_menu_label: the folder text of `label` into `text`, a buffer
// of `size` bytes, cut to fit.
static void unescape_menu_label(char *text, size_t size, const char *label) {
  size_t used = 0;
  for (; *label && used + 1 < size; label++) {
    if ((*label == '&' || *label == '@') && label[1] == *label)
      label++;
    text[used++] = *label;
  }
  text[used] = '\0';
}

void on_path_menu(Fl_Widget *, void *) {
  const char *label = state.path_choice->text();
  if (!label || strcmp(label, ALL_DRIVES) == 0)
    label = "";
  unescape_menu_label(state.browse_dir, sizeof state.browse_dir, label);
  unshown_path(state.browse_dir);
  snprintf(state.arduino_dir, sizeof state.arduino_dir, "%s", state.browse_dir);
  list_browse_dir();
  test_selected_folder();
}

void rebuild_path_menu(void) {
  char folder[PATH_BUFFER_SIZE];
  char label[2 * PATH_BUFFER_SIZE];
  state.path_choice->clear();
  snprintf(folder, sizeof folder, "%s", state.browse_dir);
  for (;;) {
    escape_menu_label(label, shown_path(folder));
    // add() would read "/" as a submenu separator, "\\" as an escape and a
    // leading "_" as a divider; replace() keeps the label as it is given.
    int item = state.path_choice->add("", 0, on_path_menu, NULL, 0);
    state.path_choice->replace(item, label[0] ? label : ALL_DRIVES);
    if (!folder[0]) {
      state.path_choice->value(0);
      return;
    }
    parent_dir(folder);
  }
}

void parent_dir(char *dir) {
  size_t len = strlen(dir);
  if (len == 0)
    return;
  if (dir[len - 1] == '/' || dir[len - 1] == '\\')
    len--;
  while (len > 0 && dir[len - 1] != '/' && dir[len - 1] != '\\')
    len--;
  dir[len] = '\0';
}

void bounded_append(char *dst, size_t size, const char *src) {
  if (!dst || !src)
    return;
  size_t len = strlen(dst);
  if (len + 1 >= size)
    return;
  snprintf(dst + len, size - len, "%s", src);
}
