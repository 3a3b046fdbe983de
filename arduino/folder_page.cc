// folder_page.cc -- the folder chooser page: browse folders, test each selection
//
// arduino_dir, the folder the install goes to, is the folder listed or one
// picked from the list; every change of it is tested at once and "Next"
// follows the result, so "Next" always matches the detected release.

#include "arduino/folder_page.h"

#include <stdio.h>
#include <string.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_File_Browser.H>
#include <FL/filename.H>

#include "arduino/detect_version.h"
#include "core/installer_state.h"

static const char ALL_DRIVES[] = "[All Drives]";

void test_selected_folder(void) {
  if (detect_arduino_version(state.arduino_dir))
    state.folder_next_button->activate();
  else
    state.folder_next_button->deactivate();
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
    escape_menu_label(label, folder);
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
