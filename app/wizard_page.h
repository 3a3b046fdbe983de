// wizard_page.h -- a page of the wizard: Tab, Enter and the focus mark as Windows has them

#ifndef PELLIXKIT_APP_WIZARD_PAGE_H
#define PELLIXKIT_APP_WIZARD_PAGE_H

#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

// The group of one page's widgets.
// Tab and Shift+Tab move the focus through the page's usable controls in
// their order and wrap at either end; Enter presses the focused push
// button, and otherwise is left to the page's default button; the focused
// control carries a solid frame besides FLTK's dotted one.
class WizardPage : public Fl_Group {
public:
  WizardPage(int x, int y, int w, int h);
  int handle(int event) override;

protected:
  void draw() override;
};

// A window of its own with a page's keys and focus frame: the help window.
class PageWindow : public Fl_Window {
public:
  PageWindow(int w, int h);
  int handle(int event) override;

protected:
  void draw() override;
};

// Handles Tab, Shift+Tab and Enter in `group` as WizardPage does.
// @returns 1 if the key was taken, 0 if not
int page_keys(Fl_Group *group);

// Draws the focus frame on `group`'s child that has the focus, if any.
void draw_focus_frame(Fl_Group *group);

#endif
