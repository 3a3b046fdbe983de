// jar_batch.cc -- gather class entries for one jar and write them with one rewrite

#include "install/jar_batch.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <zip.h>

#include "core/installer_state.h"
#include "install/folder_below.h"
#include "install/install_events.h"
#include "install/jar_patch.h"
#include "install/last_error.h"
#include "install/work_times.h"

// Gathers members in one open archive kept in state, then writes them with one rewrite. The first
// jar_batch_add opens the archive, later ones extend it and the member list, and jar_batch_write
// or jar_batch_discard ends the batch. A non-null state.jar_batch is what marks a batch as open;
// the list's memory is kept for the next one.
int jar_batch_pending(void) {
  return state.jar_batch != NULL;
}

int jar_batch_is_for(const held_folder *root, const char *jar) {
  // The root is compared by address, not by folder name.
  return state.jar_batch && root == state.jar_batch_root && strcmp(jar, state.jar_batch_jar) == 0;
}

// Makes room for one more member in the list.
// @returns 0 if there is room, -1 if not (reason in last_error)
static int make_room(const char *member) {
  if (state.jar_batch_count < state.jar_batch_capacity)
    return 0;
  // Capacity goes 64, 128, 256; a failed realloc leaves the old list and its count usable.
  int capacity = state.jar_batch_capacity ? 2 * state.jar_batch_capacity : 64;
  void *grown = realloc(state.jar_batch_members, (size_t)capacity * sizeof(JarBatchMember));
  if (!grown) {
    set_error("Unable to write to \"%s\", adding object \"%s\": out of memory.",
              state.jar_batch_jar, member);
    return -1;
  }
  state.jar_batch_members = (JarBatchMember *)grown;
  state.jar_batch_capacity = capacity;
  return 0;
}

int jar_batch_add(const held_folder *root, const char *member, int index, const char *jar) {
  if (install_change_planned(INSTALL_PUT_MEMBER, root->name, jar, member, index))
    return 0;
  work_timer timer(WORK_JARS);
  if (!state.jar_batch) {
    // open_jar refuses the names that do not fit these buffers.
    zip_t *archive = open_jar(root, jar);
    if (!archive)
      return -1;
    state.jar_batch = archive;
    state.jar_batch_root = root;
    // Copied because the caller's text may be a location value that the next lookup overwrites.
    snprintf(state.jar_batch_jar, sizeof state.jar_batch_jar, "%s", jar);
    state.jar_batch_count = 0;
  }
  // Room comes first, so a member never enters the archive without a list entry to report it from.
  if (make_room(member) < 0)
    return -1;
  int replaces = put_member(state.jar_batch, state.jar_batch_jar, member, index);
  if (replaces < 0)
    return -1;
  state.jar_batch_members[state.jar_batch_count++] = {index, member, replaces};
  return 0;
}

int jar_batch_write(int *first) {
  if (!state.jar_batch)
    return 0;
  work_timer timer(WORK_JARS);
  zip_t *archive = state.jar_batch;
  // Cleared before the archive is freed, which happens on success and failure alike, so no later
  // call can reach it.
  state.jar_batch = NULL;
  if (state.jar_batch_count == 0) {
    // Every member was refused: there is nothing to write.
    discard_jar(archive);
    return 0;
  }
  const JarBatchMember *head = &state.jar_batch_members[0];
  // The head member only words the failure message; the archive carries every change.
  if (write_jar(archive, state.jar_batch_jar, head->member, head->replaces) < 0) {
    *first = head->index;
    return -1;
  }
  for (int i = 0; i < state.jar_batch_count; i++) {
    const JarBatchMember *written = &state.jar_batch_members[i];
    install_change_made(written->replaces ? INSTALL_MEMBER_REPLACED : INSTALL_MEMBER_ADDED,
                        state.jar_batch_root->name, state.jar_batch_jar, written->member,
                        written->index);
  }
  return 0;
}

void jar_batch_discard(void) {
  if (state.jar_batch)
    discard_jar(state.jar_batch);
  state.jar_batch = NULL;
}
