// library_list.cc -- the optional libraries as the command line chooses them

#include "cli/library_list.h"

#include <string.h>

#include <string>
#include <vector>

#include "core/installer_state.h"
#include "install/last_error.h"
#include "libraries/library_select.h"
#include "payload/payload.h"

static const size_t DESCRIPTION_MAX = 1023; // the bytes of a description the wizard shows

struct ListedLibrary {
  std::string name; // the library's folder name below "libraries/"
  int chosen;       // 1 if it is to be installed
};

// Line n is element n - 1.
static std::vector<ListedLibrary> libraries;

static int list_count(void) {
  return (int)libraries.size();
}

static const char *list_name(int line) {
  return libraries[(size_t)line - 1].name.c_str();
}

static int list_chosen(int line) {
  return libraries[(size_t)line - 1].chosen;
}

static const LibraryChoice list_choice = {list_count, list_name, list_chosen};

static void add_library(const char *name) {
  libraries.push_back(ListedLibrary{name, 0});
}

void build_cli_library_list(void) {
  libraries.clear();
  state.library_cache_line = 0;
  state.library_choice = &list_choice;
  list_optional_libraries(add_library);
}

static void choose_all(int chosen) {
  for (ListedLibrary &library : libraries)
    library.chosen = chosen;
}

int choose_libraries(const char *wanted) {
  choose_all(0);
  if (strcmp(wanted, "all") == 0) {
    choose_all(1);
    return 0;
  }
  if (strcmp(wanted, "none") == 0)
    return 0;
  const char *start = wanted;
  for (;;) {
    const char *comma = strchr(start, ',');
    std::string name = comma ? std::string(start, comma) : std::string(start);
    int line = library_index(name.c_str());
    if (!line) {
      set_error("unknown library \"%s\" in --libraries", name.c_str());
      return -1;
    }
    libraries[(size_t)line - 1].chosen = 1;
    if (!comma)
      return 0;
    start = comma + 1;
  }
}

// @returns the first line of library `name`'s description, "" if it has none
static std::string description_line(const std::string &name) {
  int index = payload_find(("libraries/" + name + ".txt").c_str());
  if (index < 0)
    return "";
  size_t len = payload.sizes[index] < DESCRIPTION_MAX ? payload.sizes[index] : DESCRIPTION_MAX;
  std::string text((const char *)payload.data[index], len);
  return text.substr(0, text.find_first_of("\r\n"));
}

void print_libraries(FILE *out) {
  for (const ListedLibrary &library : libraries) {
    std::string line = description_line(library.name);
    fprintf(out, "%s%s%s\n", library.name.c_str(), line.empty() ? "" : "\t", line.c_str());
  }
}
