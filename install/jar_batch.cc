// jar_batch.cc -- gather class entries for one jar and write them with one rewrite

#include "install/jar_batch.h"

#include <stdio.h>
#include <string.h>

#include <zip.h>

#include "core/installer_state.h"
#include "install/jar_patch.h"
#include "install/last_error.h"

int jar_batch_pending(void) {
  return state.jar_batch != NULL;
}

// Writes root + jar into `path` (PATH_BUFFER_SIZE bytes).
// @returns 1 if it fits, else 0
static int jar_path(const char *root, const char *jar, char *path) {
  return snprintf(path, PATH_BUFFER_SIZE, "%s%s", root, jar) < PATH_BUFFER_SIZE;
}

int jar_batch_is_for(const char *root, const char *jar) {
  char path[PATH_BUFFER_SIZE];
  return state.jar_batch && jar_path(root, jar, path) && strcmp(path, state.jar_batch_path) == 0;
}

int jar_batch_add(const char *root, const char *member, int index, const char *jar) {
  if (!state.jar_batch) {
    // open_jar refuses the names that do not fit these buffers.
    zip_t *archive = open_jar(root, jar);
    if (!archive)
      return -1;
    state.jar_batch = archive;
    jar_path(root, jar, state.jar_batch_path);
    snprintf(state.jar_batch_jar, sizeof state.jar_batch_jar, "%s", jar);
    state.jar_batch_first_member = NULL;
  }
  int replaces = put_member(state.jar_batch, state.jar_batch_jar, member, index);
  if (replaces < 0)
    return -1;
  if (!state.jar_batch_first_member) {
    state.jar_batch_first = index;
    state.jar_batch_first_member = member;
    state.jar_batch_first_replaces = replaces;
  }
  return 0;
}

int jar_batch_write(int *first) {
  if (!state.jar_batch)
    return 0;
  zip_t *archive = state.jar_batch;
  state.jar_batch = NULL;
  if (!state.jar_batch_first_member) {
    // Every member was refused: there is nothing to write.
    zip_discard(archive);
    return 0;
  }
  if (write_jar(archive, state.jar_batch_jar, state.jar_batch_first_member,
                state.jar_batch_first_replaces) == 0)
    return 0;
  *first = state.jar_batch_first;
  return -1;
}

void jar_batch_discard(void) {
  if (state.jar_batch)
    zip_discard(state.jar_batch);
  state.jar_batch = NULL;
}
