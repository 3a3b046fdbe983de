// main.cc -- pellixkit-payload: turns a directory tree into the installer's payload table
//
//   pellixkit-payload generate TREE OUTDIR [LEVEL]
//       writes payload_content.zst (the content compressed with Zstandard at
//       LEVEL, default 19), payload_table.cc, payload_content.S and payload.d
//   pellixkit-payload list TREE              prints index, size and name per entry
//
// A tree that would give a broken table is refused: the reason goes to
// stderr and the exit status is 1.

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <zstd.h>

#include "install/last_error.h"
#include "payload/generator/atomic_output.h"
#include "payload/generator/content_assembly.h"
#include "payload/generator/content_packing.h"
#include "payload/generator/depfile.h"
#include "payload/generator/entry_flags.h"
#include "payload/generator/entry_order.h"
#include "payload/generator/generator_state.h"
#include "payload/generator/table_check.h"
#include "payload/generator/table_list.h"
#include "payload/generator/table_source.h"
#include "payload/generator/tree_scan.h"

// @returns 0 if gen holds the ordered, checked table of `tree`, -1 if not
static int build_table(const char *tree) {
  if (scan_tree(tree) != 0)
    return -1;
  order_entries();
  if (check_table() != 0)
    return -1;
  mark_entries();
  return 0;
}

enum {
  DEFAULT_LEVEL = 19, // with long-distance matching: the programs of a release
};

struct OutputFile {
  const char *file;
  int (*emit)(FILE *out);
};

// The packed content comes first: the table carries its sizes and checksum.
// The dependency file goes last: it only matters once the sources exist.
static const OutputFile outputs[] = {
    {packed_content_file, emit_packed_content},
    {"payload_table.cc", emit_table_source},
    {"payload_content.S", emit_content_assembly},
    {"payload.d", emit_depfile},
};

// @returns 0 with the level of `text` (null: the default) in gen.level, or -1
static int read_level(const char *text) {
  gen.level = DEFAULT_LEVEL;
  if (!text)
    return 0;
  char *end;
  long level = strtol(text, &end, 10);
  if (end == text || *end || level < 1 || level > ZSTD_maxCLevel()) {
    set_error("the level \"%s\" is not a Zstandard level from 1 to %d", text, ZSTD_maxCLevel());
    return -1;
  }
  gen.level = (int)level;
  return 0;
}

static int run_generate(char **args) {
  gen.out_dir = args[1];
  if (read_level(args[2]) != 0 || build_table(args[0]) != 0)
    return -1;
  if (mkdir(gen.out_dir, 0755) != 0 && errno != EEXIST) {
    set_error("cannot create \"%s\": %s", gen.out_dir, strerror(errno));
    return -1;
  }
  gen.out_path = realpath(gen.out_dir, NULL);
  if (!gen.out_path) {
    set_error("cannot find \"%s\": %s", gen.out_dir, strerror(errno));
    return -1;
  }
  for (const OutputFile &output : outputs) {
    if (write_output(gen.out_dir, output.file, output.emit) != 0)
      return -1;
  }
  return 0;
}

static int run_list(char **args) {
  if (build_table(args[0]) != 0)
    return -1;
  emit_table_list(stdout);
  if (fflush(stdout) != 0) {
    set_error("cannot write the list: %s", strerror(errno));
    return -1;
  }
  return 0;
}

struct Command {
  const char *name;
  int arg_count;           // arguments it needs
  int optional_count;      // arguments it may take after those
  int (*run)(char **args); // an optional argument left out is null
};

static const Command commands[] = {
    {"generate", 2, 1, run_generate},
    {"list", 1, 0, run_list},
};

int main(int argc, char **argv) {
  for (const Command &command : commands) {
    int given = argc - 2;
    if (given < command.arg_count || given > command.arg_count + command.optional_count ||
        strcmp(argv[1], command.name) != 0)
      continue;
    if (command.run(argv + 2) == 0)
      return 0;
    fprintf(stderr, "pellixkit-payload: %s\n", get_last_error());
    return 1;
  }
  fprintf(stderr, "usage: pellixkit-payload generate TREE OUTDIR [LEVEL]\n"
                  "       pellixkit-payload list TREE\n");
  return 2;
}
