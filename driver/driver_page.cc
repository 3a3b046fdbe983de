// driver_page.cc -- behaviour of the USB serial driver wizard page

#include "driver/driver_page.h"

#include <stdio.h>

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Wizard.H>

#include "app/navigation.h"
#include "core/installer_state.h"
#include "driver/device_update.h"
#include "driver/driver_probe.h"
#include "driver/is_admin.h"
#include "install/last_error.h"

// What the page shows in one of the states it settles in after a check.
struct PageState {
  const char *text;       // status text
  int centred;            // centre the text (else keep the built top-left alignment)
  int next_active;        // "Next" active
  Fl_Callback *next;      // "Next" callback, null to keep the current one
  int offer;              // "Skip Driver Install" shown and active
  int update_shown;       // "Update Driver" shown
  int update_needs_admin; // "Update Driver" active for an administrator
};

enum { OFFER_ADMIN, OFFER_NO_RIGHTS, INSTALLED, INBOX };

static const PageState page_states[] = {
    // OFFER_ADMIN
    {"The USB Serial driver needs to be installed.\n\nJust click \"Next\" to install it.\n", 0, 1,
     on_install_driver, 1, 0, 0},
    // OFFER_NO_RIGHTS
    {"The USB Serial driver needs to be installed.\n\nYou must run this installer with "
     "Administrator access.  On Windows 7 or Vista, right click on this program and choose "
     "\"Run as administrator\".  On XP, right click and \"Run as...\" and select Administrator.",
     0, 0, NULL, 1, 0, 0},
    // INSTALLED
    {"USB Serial driver is installed.", 1, 1, on_next, 0, 1, 1},
    // INBOX
    {"Windows 10 USB Serial driver found.", 1, 1, on_next, 0, 1, 0},
};

static void show_page_state(const PageState *page, int admin) {
  state.driver_status_box->label(page->text);
  if (page->centred)
    state.driver_status_box->align(FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
  state.driver_status_box->redraw();
  state.driver_back_button->activate();
  state.driver_cancel_button->activate();
  if (page->next_active)
    state.driver_next_button->activate();
  else
    state.driver_next_button->deactivate();
  if (page->next)
    state.driver_next_button->callback(page->next);
  if (page->offer) {
    state.driver_skip_button->show();
    state.driver_skip_button->activate();
  } else {
    state.driver_skip_button->hide();
  }
  if (page->update_shown)
    state.driver_update_button->show();
  else
    state.driver_update_button->hide();
  if (page->update_needs_admin && admin)
    state.driver_update_button->activate();
  else
    state.driver_update_button->deactivate();
  focus_page();
}

void check_driver_page(void *) {
  if (!state.driver_installed && !state.driver_probe_done)
    detect_driver();
  int admin = is_admin();
  int shown = state.inbox_driver_found ? INBOX
              : state.driver_installed ? INSTALLED
              : admin                  ? OFFER_ADMIN
                                       : OFFER_NO_RIGHTS;
  show_page_state(&page_states[shown], admin);
}

void on_install_driver(Fl_Widget *, void *) {
  if (install_driver_infs() != 0) {
    // A copy, so a later message elsewhere cannot change what is shown here.
    state.driver_status_box->copy_label(get_last_error());
    state.driver_status_box->redraw();
    return;
  }
  state.driver_installed = 1;
  state.wizard->next();
  focus_page();
}

void on_skip_driver(Fl_Widget *, void *) {
  state.driver_next_button->activate();
  state.driver_back_button->activate();
  state.driver_cancel_button->activate();
  state.driver_next_button->callback(on_next);
  state.wizard->next();
  focus_page();
}

void on_update_driver(Fl_Widget *, void *) {
  char text[64];
  int updated = update_all_devices();
  snprintf(text, sizeof text, "USB Serial driver is installed.\n\n%d devices updated", updated);
  state.driver_status_box->copy_label(updated < 0 ? get_last_error() : text);
  state.driver_status_box->redraw();
}
