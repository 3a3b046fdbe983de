// pages.cc -- the six wizard pages, each built in its own function, in order
//
// Widgets are created in drawing order; each page's controls are then put
// in reading order, which Tab follows. Every label is a literal or a buffer
// that lives as long as the process.

#include "app/pages.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Browser.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_File_Browser.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>
#include <stdio.h>
#include <stdlib.h>

#include "app/help_window.h"
#include "app/install_run.h"
#include "app/layout.h"
#include "app/make_label.h"
#include "app/navigation.h"
#include "app/png_image.h"
#include "app/system_colors.h"
#include "app/wizard_page.h"
#include "arduino/detect_version.h"
#include "arduino/folder_page.h"
#include "arduino/folder_search.h"
#include "core/installer_state.h"
#include "driver/driver_page.h"
#include "libraries/library_list.h"
#include "libraries/library_page.h"
#include "payload/payload.h"

// The size of the one-line notes added to the fixed pages, in the room they leave.
enum { REASON_SIZE = 11 };

static Fl_Group *begin_page(void) {
  return new WizardPage(LAYOUT_XYWH(WINDOW_RECT));
}

// Orders two widgets as they are read: top to bottom, then left to right.
static int reading_order(const void *a, const void *b) {
  const Fl_Widget *first = *(Fl_Widget *const *)a;
  const Fl_Widget *second = *(Fl_Widget *const *)b;
  if (first->y() != second->y())
    return first->y() - second->y();
  return first->x() - second->x();
}

// Ends the page with its controls (every widget but the boxes) in reading
// order among the places they hold: Tab and Shift+Tab follow the order of
// the children, and the controls do not overlap, so drawing them in
// another order changes nothing.
static void end_page(Fl_Group *page) {
  page->end();
  enum { MAX_CONTROLS = 16 };
  Fl_Widget *controls[MAX_CONTROLS];
  int places[MAX_CONTROLS];
  int count = 0;
  for (int i = 0; i < page->children() && count < MAX_CONTROLS; i++) {
    if (dynamic_cast<Fl_Box *>(page->child(i)))
      continue;
    places[count] = i;
    controls[count++] = page->child(i);
  }
  qsort(controls, count, sizeof controls[0], reading_order);
  for (int i = 0; i < count; i++)
    page->remove(*controls[i]);
  for (int i = 0; i < count; i++)
    page->insert(*controls[i], places[i]);
}

// A box showing the picture of the payload entry `name`; a missing or
// broken picture leaves the box empty. The picture lives for the process.
static Fl_Box *picture_box(const LayoutRect &place, Fl_Boxtype type, const char *name) {
  Fl_Box *box = make_box(LAYOUT_XYWH(place), type);
  box->image(new png_image(payload_find(name)));
  return box;
}

static void footer_rule(void) {
  make_box(LAYOUT_XYWH(FOOTER_RULE), FL_THIN_DOWN_BOX);
}

static Fl_Button *bottom_button(const LayoutRect &place, const char *label, Fl_Callback *callback) {
  Fl_Button *button = new Fl_Button(LAYOUT_XYWH(place));
  set_mnemonic_label(button, label);
  if (callback)
    button->callback(callback);
  return button;
}

// The page's default button: Enter presses it while it is active, and the
// return arrow drawn beside its label shows which one it is.
static Fl_Button *default_button(const LayoutRect &place, const char *label,
                                 Fl_Callback *callback) {
  Fl_Button *button = new Fl_Return_Button(LAYOUT_XYWH(place));
  set_mnemonic_label(button, label);
  button->callback(callback);
  return button;
}

// The header of pages 2 to 6: white title area, title, subtitle, icon, rule.
static void page_header(const char *title, const char *subtitle) {
  make_window_box(LAYOUT_XYWH(HEADER_BACKGROUND), FL_FLAT_BOX);
  make_window_label(HEADER_TITLE.x, HEADER_TITLE.y, FL_HELVETICA_BOLD, 16, 0, title);
  make_window_label(HEADER_SUBTITLE.x, HEADER_SUBTITLE.y, FL_HELVETICA, 16, 0, subtitle);
  make_box(LAYOUT_XYWH(HEADER_ICON), FL_FLAT_BOX)->image(state.header_icon);
  make_box(LAYOUT_XYWH(HEADER_RULE), FL_THIN_DOWN_BOX);
}

void build_welcome_page(void) {
  state.welcome_page = begin_page();
  picture_box(WELCOME_PICTURE, FL_FLAT_BOX, "screenshot.png");
  make_window_box(LAYOUT_XYWH(WELCOME_BACKGROUND), FL_FLAT_BOX);
  footer_rule();
  make_box(LAYOUT_XYWH(WELCOME_RULE), FL_THIN_DOWN_BOX);
  make_window_label(WELCOME_NAME.x, WELCOME_NAME.y, FL_HELVETICA_BOLD, 30, 1, "Pellixkit");
  make_window_label(WELCOME_VERSION.x, WELCOME_VERSION.y, FL_HELVETICA, 12, 1, "Version 1.27");
  picture_box(WELCOME_LOGO, FL_THIN_DOWN_BOX, "pellix_main.png");
  make_window_label(WELCOME_FOR.x, WELCOME_FOR.y, FL_HELVETICA, 12, 1, "for Arduino");
  make_window_label(WELCOME_RELEASES.x, WELCOME_RELEASES.y, FL_HELVETICA, 12, 1,
                    supported_versions_text());
  Fl_Box *text = make_box(LAYOUT_XYWH(WELCOME_TEXT), FL_NO_BOX);
  text->labelfont(FL_HELVETICA);
  text->labelsize(14);
  text->labelcolor(WINDOW_TEXT_COLOR);
  text->align(MULTILINE_ALIGN);
  text->label("This installer adds files to your Arduino software so you can build and run "
              "sketches on Pellix.");
  bottom_button(BACK_BUTTON, "&Back", on_back)->deactivate();
  default_button(NEXT_BUTTON, "&Next", on_next);
  bottom_button(CANCEL_BUTTON, "&Cancel", on_cancel);
  end_page(state.welcome_page);
}

void build_driver_page(void) {
  Fl_Group *page = begin_page();
  page_header("Virtual Serial Driver", "Install support for USB Serial");
  state.driver_status_box = make_window_box(LAYOUT_XYWH(DRIVER_STATUS), FL_THIN_DOWN_BOX);
  state.driver_status_box->align(MULTILINE_ALIGN);
  state.driver_status_box->label(
      "Checking if the USB Serial driver is already installed.\n\nThis may take a few "
      "moments....\n\nOk, let be honest, on a slow netbook this can take 15+ minutes.  It may "
      "seem like this program has crashed, but Windows will eventually finish scanning its "
      "registry.  Please be patient, maybe go get a cup of coffee... eventually this will "
      "finish!");
  footer_rule();
  state.driver_back_button = bottom_button(BACK_BUTTON, "&Back", on_back);
  state.driver_back_button->deactivate();
  state.driver_cancel_button = bottom_button(CANCEL_BUTTON, "&Cancel", on_cancel);
  state.driver_cancel_button->deactivate();
  state.driver_next_button = default_button(NEXT_BUTTON, "&Next", on_next);
  state.driver_next_button->deactivate();
  state.driver_skip_button = new Fl_Button(LAYOUT_XYWH(DRIVER_SKIP_BUTTON));
  set_mnemonic_label(state.driver_skip_button, "&Skip Driver Install");
  state.driver_skip_button->callback(on_skip_driver);
  state.driver_update_button = new Fl_Button(LAYOUT_XYWH(DRIVER_UPDATE_BUTTON));
  set_mnemonic_label(state.driver_update_button, "&Update Driver");
  state.driver_update_button->callback(on_update_driver);
  // Shown by the driver page logic once it knows what to offer.
  state.driver_skip_button->deactivate();
  state.driver_skip_button->hide();
  state.driver_update_button->deactivate();
  state.driver_update_button->hide();
  end_page(page);
}

void build_folder_page(void) {
  state.folder_page = begin_page();
  page_header("Select Arduino Folder", "Choose Arduino location to install Pellixkit");
  snprintf(state.browse_dir, sizeof state.browse_dir, "%s", propose_arduino_folder());
  snprintf(state.arduino_dir, sizeof state.arduino_dir, "%s", state.browse_dir);
  state.path_choice = new Fl_Choice(LAYOUT_XYWH(PATH_MENU));
  rebuild_path_menu();
  state.folder_browser = new Fl_File_Browser(LAYOUT_XYWH(FOLDER_BROWSER));
  state.folder_browser->type(FL_HOLD_BROWSER);
  state.folder_browser->filetype(Fl_File_Browser::DIRECTORIES);
  list_browse_dir();
  state.folder_browser->callback(on_folder_browser);
  // Why Next is usable or not, in the gap between the list and the footer
  // rule, read after the list.
  state.folder_reason_box = make_box(LAYOUT_XYWH(FOLDER_REASON), FL_NO_BOX);
  state.folder_reason_box->labelsize(REASON_SIZE);
  state.folder_reason_box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  footer_rule();
  bottom_button(BACK_BUTTON, "&Back", on_back);
  bottom_button(CANCEL_BUTTON, "&Cancel", on_cancel);
  state.folder_next_button = default_button(NEXT_BUTTON, "&Next", on_next);
  Fl_Button *help = new Fl_Button(LAYOUT_XYWH(HELP_BUTTON), "?");
  help->callback(show_help);
  test_proposed_folder();
  end_page(state.folder_page);
}

void build_libraries_page(void) {
  state.libraries_page = begin_page();
  page_header("Libraries to Install", "Choose additional libraries install");
  state.library_all_button = new Fl_Round_Button(LAYOUT_XYWH(LIBRARY_ALL_BUTTON));
  set_mnemonic_label(state.library_all_button, "&All");
  state.library_all_button->callback(on_all_libraries);
  state.library_none_button = new Fl_Round_Button(LAYOUT_XYWH(LIBRARY_NONE_BUTTON));
  set_mnemonic_label(state.library_none_button, "N&one");
  state.library_none_button->callback(on_no_libraries);
  state.library_browser = new LibraryList(LAYOUT_XYWH(LIBRARY_LIST));
  build_library_list();
  state.library_browser->when(FL_WHEN_CHANGED);
  state.library_browser->callback(on_library_check);
  state.library_name_box = make_box(LAYOUT_XYWH(LIBRARY_NAME), FL_NO_BOX);
  state.library_name_box->labelsize(16);
  // Placed within LIBRARY_DETAILS by show_library, for the library's picture.
  state.library_image_box = make_box(LAYOUT_XYWH(LIBRARY_DETAILS), FL_NO_BOX);
  state.library_spacer_box = make_box(LAYOUT_XYWH(LIBRARY_DETAILS), FL_NO_BOX);
  state.library_text_box = make_box(LAYOUT_XYWH(LIBRARY_DETAILS), FL_NO_BOX);
  state.library_text_box->align(MULTILINE_ALIGN);
  show_library(0);
  footer_rule();
  bottom_button(BACK_BUTTON, "&Back", on_back);
  bottom_button(CANCEL_BUTTON, "&Cancel", on_cancel);
  default_button(NEXT_BUTTON, "&Next", on_next);
  end_page(state.libraries_page);
}

void build_copy_page(void) {
  Fl_Group *page = begin_page();
  page_header("Copy Files To Arduino Folder", "Click install to begin");
  footer_rule();
  // Measured for the longest status text, so every later status fits.
  state.copy_status_box = make_label(COPY_STATUS.x, COPY_STATUS.y, FL_HELVETICA, 16, 0,
                                     "Files to be installed:............");
  state.copy_status_box->label("Click Install to begin");
  state.copy_progress = new Fl_Progress(LAYOUT_XYWH(COPY_PROGRESS));
  state.copy_progress->minimum(0);
  state.copy_progress->maximum((float)payload.count);
  state.copy_progress->value(0);
  // The highlight colour (Windows' COLOR_HIGHLIGHT), distinct from the window colour.
  state.copy_progress->selection_color(FL_SELECTION_COLOR);
  state.copy_file_box = make_box(LAYOUT_XYWH(COPY_FILE_BOX), FL_NO_BOX);
  state.copy_file_box->labelfont(FL_HELVETICA);
  state.copy_file_box->labelsize(12);
  state.copy_file_box->align(MULTILINE_ALIGN);
  state.copy_file_box->label("");
  // The failure text runs longer than the box holds: a read-only view that
  // wraps and scrolls takes the box's place when a run fails.
  state.copy_failure_text = new Fl_Text_Buffer();
  state.copy_failure_view = new Fl_Text_Display(LAYOUT_XYWH(COPY_FILE_BOX));
  state.copy_failure_view->box(FL_FLAT_BOX);
  state.copy_failure_view->color(FL_BACKGROUND_COLOR);
  state.copy_failure_view->textfont(FL_HELVETICA);
  state.copy_failure_view->textsize(12);
  state.copy_failure_view->buffer(state.copy_failure_text);
  state.copy_failure_view->wrap_mode(Fl_Text_Display::WRAP_AT_BOUNDS, 0);
  state.copy_failure_view->hide();
  state.copy_back_button = bottom_button(BACK_BUTTON, "&Back", on_back);
  state.install_button = default_button(NEXT_BUTTON, "&Install", on_install);
  state.copy_cancel_button = bottom_button(CANCEL_BUTTON, "&Cancel", on_cancel);
  end_page(page);
}

void build_finished_page(void) {
  Fl_Group *page = begin_page();
  state.finished_picture_box = picture_box(FINISHED_PICTURE, FL_NO_BOX, "final.png");
  page_header("Finished", "All files were installed");
  footer_rule();
  // The driver's outcome, left of the buttons, labelled when the page is entered.
  state.finished_driver_box = make_box(LAYOUT_XYWH(FINISHED_DRIVER), FL_NO_BOX);
  state.finished_driver_box->labelsize(REASON_SIZE);
  state.finished_driver_box->align(MULTILINE_ALIGN);
  bottom_button(BACK_BUTTON, "&Back", on_back)->deactivate();
  bottom_button(NEXT_BUTTON, "&Next", NULL)->deactivate();
  default_button(CANCEL_BUTTON, "&Done", on_cancel);
  end_page(page);
}

void build_pages(void) {
  build_welcome_page();
  state.header_icon = new png_image(payload_find("pellix_icon.png"));
  build_driver_page();
  build_folder_page();
  build_libraries_page();
  build_copy_page();
  build_finished_page();
}
