// accessible_tree.h -- the wizard's windows as a screen reader is told of them
//
// A window's elements are the visible widgets of its shown page (of the
// window itself for the help window), each with a role, a name as a
// sighted user reads it, states and a value; the two lists (the folder
// browser and the library check list) have their lines as items. Roles and
// states carry the numbers of Microsoft Active Accessibility, which the
// Windows server hands on unchanged.

#ifndef PELLIXKIT_APP_ACCESSIBLE_TREE_H
#define PELLIXKIT_APP_ACCESSIBLE_TREE_H

class Fl_Widget;
class Fl_Window;

// Roles: MSAA's ROLE_SYSTEM_ numbers.
enum AccessibleRole {
  ACCESSIBLE_NONE = 0,            // not told: backgrounds, rules, pictures
  ACCESSIBLE_CLIENT = 0x0a,       // the window's client area
  ACCESSIBLE_LIST = 0x21,         // a list of lines
  ACCESSIBLE_LIST_ITEM = 0x22,    // a line of the folder list
  ACCESSIBLE_GRAPHIC = 0x28,      // a picture that carries text: the finished page's
  ACCESSIBLE_STATIC_TEXT = 0x29,  // a text of a page
  ACCESSIBLE_TEXT = 0x2a,         // a read-only text with its content as value
  ACCESSIBLE_PUSH_BUTTON = 0x2b,  // a button
  ACCESSIBLE_CHECK_BUTTON = 0x2c, // a line of the library list
  ACCESSIBLE_RADIO_BUTTON = 0x2d, // "All" and "None"
  ACCESSIBLE_COMBO_BOX = 0x2e,    // the path menu
  ACCESSIBLE_PROGRESS_BAR = 0x30, // the install's progress
};

// States: MSAA's STATE_SYSTEM_ bits.
enum AccessibleState {
  ACCESSIBLE_UNAVAILABLE = 0x1,     // inactive
  ACCESSIBLE_SELECTED = 0x2,        // the current line of a list
  ACCESSIBLE_FOCUSED = 0x4,         // has the keyboard focus
  ACCESSIBLE_CHECKED = 0x10,        // ticked, or a radio button that is on
  ACCESSIBLE_READONLY = 0x40,       // a text that cannot be edited
  ACCESSIBLE_DEFAULT = 0x100,       // the page's default button (Enter)
  ACCESSIBLE_FOCUSABLE = 0x100000,  // can take the keyboard focus
  ACCESSIBLE_SELECTABLE = 0x200000, // a line that can be made current
};

enum { ACCESSIBLE_MAX_ELEMENTS = 32 }; // more than any page holds

// The widgets of `window` a screen reader is told of, in the page's order
// (reading order for the controls), at most `max`.
// @returns how many were put into `elements`
int accessible_elements(Fl_Window *window, Fl_Widget **elements, int max);

// @returns the role of `widget`, ACCESSIBLE_NONE for one not told
int accessible_role(Fl_Widget *widget);

// The name of `widget`: its label as drawn ("&" shortcut markers left
// out); for the path menu, the folder list and the finished page's
// picture, which have no label, a name of their own; null for the others.
// @returns a heap string (free()) or null
char *accessible_name(Fl_Widget *widget);

// The description of `widget`: for the folder page's Next and folder list,
// the page's reason line (why Next is usable or not); null for the others.
// @returns a heap string (free()) or null
char *accessible_description(Fl_Widget *widget);

// @returns the AccessibleState bits of `widget`
int accessible_state(Fl_Widget *widget);

// The value of `widget`: the progress in percent ("42%"), the path menu's
// folder, a read-only text's whole content; null for the others.
// @returns a heap string (free()) or null
char *accessible_value(Fl_Widget *widget);

// The title of what `window` shows: its page's first text, else the
// window's label. @returns a heap string (free()) or null
char *accessible_title(Fl_Window *window);

// @returns the number of lines of the list `list`, 0 for another widget
int accessible_items(Fl_Widget *list);

// @returns the role of the lines of `list`
int accessible_item_role(Fl_Widget *list);

// @returns line `line` (from 1) of `list` as a heap string (free()), or null
char *accessible_item_name(Fl_Widget *list, int line);

// @returns the AccessibleState bits of line `line` (from 1) of `list`
int accessible_item_state(Fl_Widget *list, int line);

// The line that is current in `list`. @returns it (from 1), or 0
int accessible_current_item(Fl_Widget *list);

// Where line `line` of `list` is drawn, in window coordinates.
// @returns 1 if known and in view, 0 if not
int accessible_item_box(Fl_Widget *list, int line, int *x, int *y, int *w, int *h);

// The name of what the default action of `widget` (of its line `line`
// when it is a list, else 0) does, or null when it has none.
// @returns a literal
const char *accessible_action(Fl_Widget *widget, int line);

// Does what a click does to `widget` (to its line `line` for a list, else
// 0): presses a button, flips a toggle, ticks or clears a library, selects
// a folder. Nothing when the widget is hidden, inactive or has no action.
// Runs callbacks: call it from the event loop, never inside a screen
// reader's call.
void accessible_do_action(Fl_Widget *widget, int line);

// Gives `widget` the keyboard focus and, for a list with `line` nonzero,
// makes that line current, as far as it can take it.
void accessible_take_focus(Fl_Widget *widget, int line);

#endif
