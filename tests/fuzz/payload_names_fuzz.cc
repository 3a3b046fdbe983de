// payload_names_fuzz.cc -- fuzz target: the payload generator's checks of entry names
//
// Each input line is a file of a payload tree: "NAME" for a regular file,
// "NAME<TAB>TARGET" for a symbolic link to the file TARGET of the tree. The
// names go through the generator's own steps: the name check, the groups,
// the table order, the table check and the generated table source.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "payload/generator/entry_groups.h"
#include "payload/generator/entry_order.h"
#include "payload/generator/generator_state.h"
#include "payload/generator/name_check.h"
#include "payload/generator/table_check.h"
#include "payload/generator/table_source.h"

static FILE *sink;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  sink = fopen("/dev/null", "w");
  return sink ? 0 : 1;
}

static void add_line(const std::string &line) {
  size_t tab = line.find('\t');
  std::string name = line.substr(0, tab);
  if (check_entry_name(name.c_str()) != 0)
    return;
  if (tab == std::string::npos) {
    add_table_file(name.c_str(), "/dev/null", NULL, (uint32_t)name.size());
    return;
  }
  std::string target = line.substr(tab + 1);
  if (check_entry_name(target.c_str()) != 0)
    return;
  // As the tree scan does: a link inside an alias folder becomes an alias.
  if (in_alias_folder(name.c_str()))
    add_table_file(name.c_str(), NULL, target.c_str(), 0);
  else
    add_table_file(name.c_str(), "/dev/null", NULL, 0);
}

static void free_table(void) {
  for (int i = 0; i < gen.count; i++) {
    free(gen.entries[i].name);
    free(gen.entries[i].source);
    free(gen.entries[i].target);
  }
  free(gen.entries);
  gen.entries = NULL;
  gen.count = gen.capacity = 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text((const char *)data, size);
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    add_line(text.substr(start, end - start));
    start = end + 1;
  }
  order_entries();
  if (check_table() == 0)
    emit_table_source(sink);
  free_table();
  return 0;
}
