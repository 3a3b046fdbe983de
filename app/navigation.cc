// navigation.cc -- the wizard's Back, Next, Cancel and Done buttons

#include "app/navigation.h"

#include <stdlib.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/Fl_Wizard.H>

#include "app/help_window.h"
#include "app/install_run.h"
#include "core/installer_state.h"
#include "driver/driver_page.h"

// Moves the wizard between pages and ends the program. The driver page can be entered from the
// welcome page or back from the folder page, so on_next and on_back each arm check_driver_page
// before they turn the page, and both finish with focus_page.
void on_next(Fl_Widget *, void *) {
  if (state.wizard->value() == (Fl_Widget *)state.welcome_page)
    Fl::add_timeout(DRIVER_CHECK_DELAY, check_driver_page);
  // Noted before next(), which changes value().
  int to_copy_page = state.wizard->value() == (Fl_Widget *)state.libraries_page;
  state.wizard->next();
  if (to_copy_page)
    show_install_space();
  focus_page();
}

void on_back(Fl_Widget *, void *) {
  if (state.wizard->value() == (Fl_Widget *)state.folder_page)
    Fl::add_timeout(DRIVER_CHECK_DELAY, check_driver_page);
  state.wizard->prev();
  focus_page();
}

void focus_page(void) {
  // A window not shown has no keyboard focus to give.
  if (!state.main_window || !state.main_window->shown())
    return;
  Fl_Group *page = state.wizard->value()->as_group();
  if (!page)
    return;
  // An inactive default button refuses take_focus(), so the search goes on to the second loop.
  for (int i = 0; i < page->children(); i++) {
    Fl_Widget *child = page->child(i);
    if (dynamic_cast<Fl_Return_Button *>(child) && child->visible() && child->take_focus())
      return;
  }
  for (int i = 0; i < page->children(); i++) {
    Fl_Widget *child = page->child(i);
    if (!dynamic_cast<Fl_Box *>(child) && child->visible() && child->take_focus())
      return;
  }
}

void on_cancel(Fl_Widget *, void *) {
  hide_help(NULL, NULL);
  exit(0);
}

void on_window_close(Fl_Widget *, void *) {
  // Ending the process mid-run would leave the folder half installed.
  Fl_Button *cancel = state.copy_cancel_button;
  // A finished run leaves this button inactive, but its page is then hidden, so visible_r() is 0
  // and closing still works.
  if (cancel->visible_r() && !cancel->active())
    return;
  on_cancel(NULL, NULL);
}
