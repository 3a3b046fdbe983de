// depfile.cc -- write payload.d in the form gcc -MD writes

#include "payload/generator/depfile.h"

#include <stdlib.h>
#include <string.h>

#include "install/last_error.h"
#include "payload/generator/generator_state.h"

// Escapes as gcc does: a space or '#' gets a backslash, and so does every
// backslash right before it; '$' is doubled for make.
static int write_path(FILE *out, const char *path) {
  if (strchr(path, '\n')) {
    set_error("cannot name \"%s\" in the dependency file: it contains a line feed", path);
    return -1;
  }
  for (const char *at = path; *at; at++) {
    if (*at == ' ' || *at == '#') {
      for (const char *back = at - 1; back >= path && *back == '\\'; back--)
        fputc('\\', out);
      fputc('\\', out);
    } else if (*at == '$') {
      fputc('$', out);
    }
    fputc(*at, out);
  }
  return 0;
}

int emit_depfile(FILE *out) {
  static const char *const outputs[] = {"payload_table.cc", "payload_content.S",
                                        "payload_content.zst"};
  for (const char *output : outputs) {
    char *path = format_string("%s/%s", gen.out_dir, output);
    int result = write_path(out, path);
    free(path);
    if (result != 0)
      return -1;
    fputc(' ', out);
  }
  fputc(':', out);
  for (int i = 0; i < gen.dep_count; i++) {
    fputs(" \\\n ", out);
    if (write_path(out, gen.deps[i]) != 0)
      return -1;
  }
  fputc('\n', out);
  return 0;
}
