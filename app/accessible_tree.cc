// accessible_tree.cc -- the wizard's windows as a screen reader is told of them

#include "app/accessible_tree.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>
#include <FL/Fl_Window.H>
#include <FL/Fl_Wizard.H>

#include "core/installer_state.h"
#include "libraries/library_list.h"

// Widgets without a label of their own that are told a name, or a
// description: the text the page shows for them.
struct AccessibleText {
  Fl_Widget *(*widget)(void);    // the widget, from the state
  const char *name;              // its name, or null for its label's
  Fl_Box *(*described_by)(void); // the box whose label describes it, or null
};

// Read through a function so that each lookup gets the box the state holds at that moment, not the
// one it held when the table was built.
static Fl_Box *folder_reason(void) {
  return state.folder_reason_box;
}

// An entry with a null name only adds a description, and the widget keeps its label as its name.
// The first entry whose widget matches is used, so a second entry for the same widget would go
// unseen.
static const AccessibleText accessible_texts[] = {
    {[]() -> Fl_Widget * { return (Fl_Widget *)state.path_choice; }, "Arduino folder", NULL},
    {[]() -> Fl_Widget * { return (Fl_Widget *)state.folder_browser; }, "Folders in it",
     folder_reason},
    {[]() -> Fl_Widget * { return (Fl_Widget *)state.folder_next_button; }, NULL, folder_reason},
    {[]() -> Fl_Widget * { return (Fl_Widget *)state.library_browser; }, "Optional libraries",
     NULL},
    {[]() -> Fl_Widget * { return (Fl_Widget *)state.copy_progress; }, "Install progress", NULL},
    {[]() -> Fl_Widget * { return (Fl_Widget *)state.finished_picture_box; },
     "Pellixkit 1.27 is installed. Start Arduino, then choose your Pellix board in Tools > Board.",
     NULL},
};

// @returns the told text of `widget`, or null
static const AccessibleText *told_text(Fl_Widget *widget) {
  // The null test matters: without it a null widget would match an entry whose state pointer is
  // still null.
  for (const AccessibleText &text : accessible_texts)
    if (widget && text.widget() == widget)
      return &text;
  return NULL;
}

// The group whose children are told: the main window's shown page, or the
// window itself.
static Fl_Group *shown_group(Fl_Window *window) {
  // as_group() gives null for a page that is no group, which is why accessible_elements tests the
  // group before it reads the children.
  if (window == state.main_window && state.wizard && state.wizard->value())
    return state.wizard->value()->as_group();
  return window;
}

// Windows clients number an element by its place in this array plus one. Hidden children and those
// without a role are skipped, so numbers shift when a widget appears or goes. Only direct children
// are looked at, and those past `max` are dropped.
int accessible_elements(Fl_Window *window, Fl_Widget **elements, int max) {
  Fl_Group *group = shown_group(window);
  int count = 0;
  for (int i = 0; group && i < group->children() && count < max; i++) {
    Fl_Widget *child = group->child(i);
    if (child->visible() && accessible_role(child) != ACCESSIBLE_NONE)
      elements[count++] = child;
  }
  return count;
}

int accessible_role(Fl_Widget *widget) {
  if (dynamic_cast<Fl_Box *>(widget)) {
    if (widget->label())
      return ACCESSIBLE_STATIC_TEXT;
    // A box without a label counts only if the table names it, as it does the finished picture.
    // Other such boxes get no role and so stay out of the elements.
    const AccessibleText *text = told_text(widget);
    return text && text->name ? ACCESSIBLE_GRAPHIC : ACCESSIBLE_NONE;
  }
  // Tested before Fl_Button, its base class, or radio buttons would be told as push buttons.
  if (dynamic_cast<Fl_Round_Button *>(widget))
    return ACCESSIBLE_RADIO_BUTTON;
  if (dynamic_cast<Fl_Button *>(widget))
    return ACCESSIBLE_PUSH_BUTTON;
  if (dynamic_cast<Fl_Choice *>(widget))
    return ACCESSIBLE_COMBO_BOX;
  // Both classes are named because Fl_Check_Browser does not derive from Fl_Browser.
  if (dynamic_cast<Fl_Check_Browser *>(widget) || dynamic_cast<Fl_Browser *>(widget))
    return ACCESSIBLE_LIST;
  if (dynamic_cast<Fl_Progress *>(widget))
    return ACCESSIBLE_PROGRESS_BAR;
  if (dynamic_cast<Fl_Text_Display *>(widget))
    return ACCESSIBLE_TEXT;
  return ACCESSIBLE_NONE;
}

// `text` as FLTK draws it: a single `marker` starts a shortcut or symbol
// and is not drawn, a doubled one is drawn once. @returns a heap string
static char *as_drawn(const char *text, char marker) {
  // Dropping markers only shortens the text, so the source's length is enough.
  char *drawn = (char *)malloc(strlen(text) + 1);
  char *out = drawn;
  for (; *text; text++) {
    // Steps over the marker and copies whatever follows: with '&', "&Next" gives "Next" and "A &&
    // B" gives "A & B". A marker at the very end stops the loop here, before text++ could step
    // past the terminator.
    if (*text == marker && *++text == '\0')
      break;
    *out++ = *text;
  }
  *out = '\0';
  return drawn;
}

// The table's name wins over the label. The result is a heap string the caller frees, or null when
// there is neither.
char *accessible_name(Fl_Widget *widget) {
  const AccessibleText *text = told_text(widget);
  if (text && text->name)
    return strdup(text->name);
  const char *label = widget->label();
  return label ? as_drawn(label, '&') : NULL;
}

char *accessible_description(Fl_Widget *widget) {
  const AccessibleText *text = told_text(widget);
  Fl_Box *box = text && text->described_by ? text->described_by() : NULL;
  return box && box->label() ? strdup(box->label()) : NULL;
}

int accessible_state(Fl_Widget *widget) {
  int role = accessible_role(widget);
  int bits = 0;
  if (role == ACCESSIBLE_STATIC_TEXT || role == ACCESSIBLE_TEXT || role == ACCESSIBLE_GRAPHIC)
    bits |= ACCESSIBLE_READONLY;
  // active_r() also looks at the parents, so a widget in a deactivated group is unavailable, and
  // an unavailable widget is never focusable.
  if (!widget->active_r())
    bits |= ACCESSIBLE_UNAVAILABLE;
  else if (role != ACCESSIBLE_STATIC_TEXT && role != ACCESSIBLE_PROGRESS_BAR &&
           role != ACCESSIBLE_GRAPHIC)
    bits |= ACCESSIBLE_FOCUSABLE;
  if (Fl::focus() == widget)
    bits |= ACCESSIBLE_FOCUSED;
  if (role == ACCESSIBLE_RADIO_BUTTON && ((Fl_Button *)widget)->value())
    bits |= ACCESSIBLE_CHECKED;
  if (dynamic_cast<Fl_Return_Button *>(widget))
    bits |= ACCESSIBLE_DEFAULT;
  return bits;
}

char *accessible_value(Fl_Widget *widget) {
  if (Fl_Progress *bar = dynamic_cast<Fl_Progress *>(widget)) {
    float range = bar->maximum() - bar->minimum();
    // Cut down to a whole percentage: from 0 to 200, a value of 199 gives 99. An empty range gives
    // 0 instead of dividing by zero. As the text changes only with the whole number, smaller moves
    // send no value event on Windows.
    int percent = range > 0 ? (int)((bar->value() - bar->minimum()) * 100 / range) : 0;
    char text[8];
    snprintf(text, sizeof text, "%d%%", percent);
    return strdup(text);
  }
  if (Fl_Choice *choice = dynamic_cast<Fl_Choice *>(widget)) {
    // Menus draw a doubled "&" or "@" once (the path menu doubles them).
    const char *text = choice->text();
    if (!text)
      return NULL;
    // One pass for each marker: "R&&D @@home" becomes "R&D @@home", then "R&D @home".
    char *once = as_drawn(text, '&');
    char *drawn = as_drawn(once, '@');
    free(once);
    return drawn;
  }
  if (Fl_Text_Display *view = dynamic_cast<Fl_Text_Display *>(widget))
    return view->buffer() ? view->buffer()->text() : NULL;
  return NULL;
}

// The first static text with a non-empty name serves as the title, so the order of a page's
// children decides it. The window's own label is used only when there is none.
char *accessible_title(Fl_Window *window) {
  Fl_Widget *elements[ACCESSIBLE_MAX_ELEMENTS];
  int count = accessible_elements(window, elements, ACCESSIBLE_MAX_ELEMENTS);
  for (int i = 0; i < count; i++) {
    if (accessible_role(elements[i]) != ACCESSIBLE_STATIC_TEXT)
      continue;
    char *name = accessible_name(elements[i]);
    if (name && *name)
      return name;
    free(name);
  }
  return window->label() ? strdup(window->label()) : NULL;
}

int accessible_items(Fl_Widget *list) {
  if (Fl_Check_Browser *checks = dynamic_cast<Fl_Check_Browser *>(list))
    return checks->nitems();
  if (Fl_Browser *browser = dynamic_cast<Fl_Browser *>(list))
    return browser->size();
  // With no lines, other widgets fail the range checks in accessible_item_name and
  // accessible_action.
  return 0;
}

int accessible_item_role(Fl_Widget *list) {
  return dynamic_cast<Fl_Check_Browser *>(list) ? ACCESSIBLE_CHECK_BUTTON : ACCESSIBLE_LIST_ITEM;
}

char *accessible_item_name(Fl_Widget *list, int line) {
  if (line < 1 || line > accessible_items(list))
    return NULL;
  if (Fl_Check_Browser *checks = dynamic_cast<Fl_Check_Browser *>(list))
    return strdup(checks->text(line));
  const char *text = ((Fl_Browser *)list)->text(line);
  return text ? strdup(text) : NULL;
}

// Lines count from 1, so 0 means that no line is current.
int accessible_current_item(Fl_Widget *list) {
  if (Fl_Check_Browser *checks = dynamic_cast<Fl_Check_Browser *>(list))
    return checks->value();
  if (Fl_Browser *browser = dynamic_cast<Fl_Browser *>(list))
    return browser->value();
  return 0;
}

// The line must be in range already, as it is not checked here: a 0 would equal "no current line"
// and come back as selected.
int accessible_item_state(Fl_Widget *list, int line) {
  int bits =
      list->active_r() ? ACCESSIBLE_SELECTABLE | ACCESSIBLE_FOCUSABLE : ACCESSIBLE_UNAVAILABLE;
  if (line == accessible_current_item(list)) {
    bits |= ACCESSIBLE_SELECTED;
    if (Fl::focus() == list)
      bits |= ACCESSIBLE_FOCUSED;
  }
  Fl_Check_Browser *checks = dynamic_cast<Fl_Check_Browser *>(list);
  if (checks && checks->checked(line))
    bits |= ACCESSIBLE_CHECKED;
  return bits;
}

// For lists that are no LibraryList the outputs stay untouched, so accLocation can fill in the
// list's own box beforehand and keep it.
int accessible_item_box(Fl_Widget *list, int line, int *x, int *y, int *w, int *h) {
  LibraryList *libraries = dynamic_cast<LibraryList *>(list);
  return libraries ? libraries->line_box(line, x, y, w, h) : 0;
}

const char *accessible_action(Fl_Widget *widget, int line) {
  if (!widget->visible_r() || !widget->active_r())
    return NULL;
  if (Fl_Button *button = dynamic_cast<Fl_Button *>(widget)) {
    if (button->type() == FL_NORMAL_BUTTON)
      return "Press";
    return button->value() ? "Uncheck" : "Check";
  }
  if (line < 1 || line > accessible_items(widget))
    return NULL;
  if (LibraryList *libraries = dynamic_cast<LibraryList *>(widget))
    return libraries->checked(line) ? "Uncheck" : "Check";
  if (dynamic_cast<Fl_Browser *>(widget))
    return "Select";
  return NULL;
}

void accessible_do_action(Fl_Widget *widget, int line) {
  // Asked again because on Windows the request was posted: the widget may have been hidden or
  // deactivated since. It must still exist, as it is read here.
  if (!accessible_action(widget, line))
    return;
  if (Fl_Button *button = dynamic_cast<Fl_Button *>(widget)) {
    if (button->type() == FL_TOGGLE_BUTTON)
      button->value(!button->value());
    else if (button->type() == FL_RADIO_BUTTON)
      button->setonly();
    // Setting a value from code runs no callback in FLTK, so it is called here, after the new
    // value is in place.
    button->do_callback();
  } else if (LibraryList *libraries = dynamic_cast<LibraryList *>(widget)) {
    libraries->toggle(line);
  } else if (Fl_Browser *browser = dynamic_cast<Fl_Browser *>(widget)) {
    browser->value(line);
    Fl::event_clicks(0); // a single click: select, never open
    browser->do_callback();
  }
}

void accessible_take_focus(Fl_Widget *widget, int line) {
  // Focus comes first; if the widget refuses it, the current line stays as it was.
  if (!widget->visible_r() || !widget->take_focus())
    return;
  LibraryList *libraries = dynamic_cast<LibraryList *>(widget);
  if (libraries && line >= 1 && line <= libraries->nitems() && line != libraries->value()) {
    libraries->make_current(line);
    libraries->do_callback();
  }
}
