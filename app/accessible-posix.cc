// accessible-posix.cc -- no screen reader service on Linux: the tree in a file for the tests
//
// Where PELLIXKIT_ACCESSIBLE_TREE names a file, the main window's elements
// (accessible_tree.h) are written there whenever they change, looked at
// every TREE_SECONDS (a timer, so that a change made just before the loop
// waits is seen without another event): one element a line, its role and
// its state bits in hexadecimal and its name, tab-separated (tabs and line
// ends in a name become spaces). The file is written anew beside itself
// and renamed over it, so a reader never meets half of it and no link is
// followed. The GUI scripts read a button's state from it instead of from
// its pixels. Without the variable nothing is written.

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include "app/accessible.h"
#include "app/accessible_tree.h"
#include "core/installer_state.h"

enum {
  TREE_TEXT_SIZE = 8192, // the file's text: more than any page's elements need
  NAME_SHOWN = 120,      // the bytes of a name written at the most
};
static const double TREE_SECONDS = 0.02; // how often the elements are looked at

static const char *tree_file;                // PELLIXKIT_ACCESSIBLE_TREE, or null
static char written[TREE_TEXT_SIZE];         // the text the file holds
static char temporary[PATH_BUFFER_SIZE + 8]; // the name it is written under first

// Appends one element's line to `text`, which holds `used` bytes.
// @returns the bytes it holds then
static size_t add_element(char *text, size_t used, Fl_Widget *element) {
  char *name = accessible_name(element);
  char shown[NAME_SHOWN + 1] = "";
  if (name)
    snprintf(shown, sizeof shown, "%s", name);
  free(name);
  for (char *c = shown; *c; c++)
    if (*c == '\t' || *c == '\n' || *c == '\r')
      *c = ' ';
  int added = snprintf(text + used, TREE_TEXT_SIZE - used, "%x\t%x\t%s\n", accessible_role(element),
                       accessible_state(element), shown);
  if (added < 0 || (size_t)added >= TREE_TEXT_SIZE - used)
    return used;
  return used + (size_t)added;
}

static void write_tree(void *) {
  Fl::repeat_timeout(TREE_SECONDS, write_tree);
  Fl_Widget *elements[ACCESSIBLE_MAX_ELEMENTS];
  int count = accessible_elements(state.main_window, elements, ACCESSIBLE_MAX_ELEMENTS);
  char text[TREE_TEXT_SIZE] = "";
  size_t used = 0;
  for (int i = 0; i < count; i++)
    used = add_element(text, used, elements[i]);
  if (strcmp(text, written) == 0)
    return;
  // A new file of its own: never one that stands at the name already (a
  // link, or another name of someone's file).
  unlink(temporary);
  int out = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0)
    return;
  int failed = write(out, text, used) != (ssize_t)used;
  failed |= close(out) != 0;
  if (failed || rename(temporary, tree_file) != 0) {
    unlink(temporary);
    return;
  }
  memcpy(written, text, used + 1);
}

void accessible_window(Fl_Window *window) {
  if (window != state.main_window || tree_file)
    return;
  const char *file = getenv("PELLIXKIT_ACCESSIBLE_TREE");
  if (!file || !*file || strlen(file) >= PATH_BUFFER_SIZE)
    return;
  tree_file = file;
  snprintf(temporary, sizeof temporary, "%s.new", file);
  // Written once as the window shows, even when empty, then as it changes.
  written[0] = '\1';
  Fl::add_timeout(0, write_tree);
}
