// library_page.cc -- the libraries page: its list, one library's details, the All and None toggles

#include <stdio.h>
#include <string.h>

#include <FL/Fl_Box.H>
#include <FL/Fl_Check_Browser.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Round_Button.H>

#include "app/layout.h"
#include "app/png_image.h"
#include "core/installer_state.h"
#include "libraries/library_page.h"
#include "payload/payload.h"

enum { DESCRIPTION_MAX = 1023 };

static int browser_count(void) {
  return state.library_browser->nitems();
}

static const char *browser_name(int line) {
  return state.library_browser->text(line);
}

static int browser_chosen(int line) {
  return state.library_browser->checked(line) ? 1 : 0;
}

const LibraryChoice browser_library_choice = {browser_count, browser_name, browser_chosen};

static void add_to_browser(const char *name) {
  // The browser keeps its own copy of the text, so the caller may reuse its name buffer.
  state.library_browser->add(name);
}

void build_library_list(void) {
  // Must come before the listing, which looks names up through this choice to skip libraries
  // already added.
  state.library_choice = &browser_library_choice;
  list_optional_libraries(add_to_browser);
  state.library_browser->check_all();
  state.library_none_button->clear();
  state.library_all_button->value(1);
}

static void update_toggles(void) {
  int ticked = state.library_browser->nchecked();
  state.library_none_button->value(ticked == 0);
  // With 3 of 5 lines ticked both buttons are off; with an empty list both are on.
  state.library_all_button->value(ticked >= state.library_browser->nitems());
}

// Shows the picture at the top of the details and moves the description
// below it.
static void show_picture(int index) {
  png_image *picture = new png_image(index);
  int h = picture->h();
  state.library_image_box->image(picture);
  delete state.library_image;
  state.library_image = picture;
  const LayoutRect &area = LIBRARY_DETAILS;
  state.library_image_box->resize(area.x, area.y, area.w, h);
  state.library_spacer_box->resize(area.x, area.y + h, area.w, LIBRARY_PICTURE_GAP);
  state.library_text_box->resize(area.x, area.y + h + LIBRARY_PICTURE_GAP, area.w,
                                 area.h - h - LIBRARY_PICTURE_GAP);
  state.libraries_page->redraw();
}

static void show_description(int index) {
  size_t len = index < 0 ? 0 : payload.sizes[index];
  if (len > DESCRIPTION_MAX)
    len = DESCRIPTION_MAX;
  char *text = new char[len + 1];
  if (len)
    memcpy(text, payload.data[index], len);
  text[len] = '\0';
  // The label keeps the pointer, not a copy, so the text stays in state until the next one
  // replaces it.
  state.library_text_box->label(text);
  delete[] state.library_text;
  state.library_text = text;
}

void show_library(int index) {
  int lines = state.library_browser->nitems();
  // An index equal to the number of lines is accepted and shows an empty name; -1, from a browser
  // with no current line, changes nothing.
  if (index < 0 || index > lines)
    return;
  const char *name = index < lines ? state.library_browser->text(index + 1) : "";
  char entry[1024];
  snprintf(entry, sizeof entry, "libraries/%s.png", name);
  int picture = payload_find(entry);
  snprintf(entry, sizeof entry, "libraries/%s.txt", name);
  int description = payload_find(entry);
  state.library_name_box->label(name);
  show_picture(picture);
  show_description(description);
  update_toggles();
}

void on_library_check(Fl_Widget *, void *) {
  update_toggles();
  show_library(state.library_browser->value() - 1);
}

void on_all_libraries(Fl_Widget *, void *) {
  if (!state.library_all_button->value())
    return;
  // check_all does not run the list's callback, so the other button is cleared here.
  state.library_none_button->value(0);
  state.library_browser->check_all();
}

void on_no_libraries(Fl_Widget *, void *) {
  if (!state.library_none_button->value())
    return;
  state.library_all_button->value(0);
  state.library_browser->check_none();
}
