// library_select.cc -- the list of optional libraries and whether each is ticked
//
// The libraries page's check browser is the only record of the user's
// choice: one line per library, its tick the choice.

#include "libraries/library_select.h"

#include <stdio.h>
#include <string.h>

#include <FL/Fl_Check_Browser.H>
#include <FL/Fl_Round_Button.H>

#include "core/installer_state.h"
#include "install/name_match.h"
#include "payload/payload.h"

static const char LIBRARY_PREFIX[] = "libraries/";

void build_library_list(void) {
  char name[LIBRARY_NAME_SIZE];
  for (int i = 0; i < payload.count; i++) {
    const char *rest = skip_prefix(payload.names[i], LIBRARY_PREFIX);
    if (!rest)
      continue;
    // Descriptions and pictures lie directly in "libraries/" and have no "/".
    const char *slash = strchr(rest, '/');
    size_t len = slash ? (size_t)(slash - rest) : 0;
    if (len == 0 || len >= sizeof name)
      continue;
    memcpy(name, rest, len);
    name[len] = '\0';
    if (!library_index(name))
      state.library_browser->add(name);
  }
  state.library_browser->check_all();
  state.library_none_button->clear();
  state.library_all_button->value(1);
}

int library_index(const char *name) {
  if (state.library_cache_line && strcmp(state.library_cache_name, name) == 0)
    return state.library_cache_line;
  int lines = state.library_browser->nitems();
  for (int line = 1; line <= lines; line++) {
    const char *text = state.library_browser->text(line);
    if (strcmp(text, name) != 0)
      continue;
    snprintf(state.library_cache_name, sizeof state.library_cache_name, "%s", text);
    state.library_cache_line = line;
    return line;
  }
  return 0;
}

int library_selected(const char *name) {
  int line = library_index(name);
  if (!line)
    return 0;
  return state.library_browser->checked(line) ? 1 : 0;
}
