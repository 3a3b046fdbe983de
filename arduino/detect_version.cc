// detect_version.cc -- which supported Arduino release a folder holds, and the supported list

#include "arduino/detect_version.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "arduino/criteria.h"
#include "core/detection_log.h"
#include "core/installer_state.h"
#include "install/folder_below.h"
#include "install/last_error.h"
#include "install/path_encoding.h"
#include "install/shown_path.h"
#include "install/version_marker.h"
#include "payload/payload.h"

// A release is supported exactly when the payload carries this file for it.
static const char CRITERIA_MARK[] = "/WINDOWS/directory_criteria.txt";

enum { MAX_TEXT_CHARS = SUPPORTED_TEXT_SIZE - 1 };

// @returns the length of the release directory name of payload entry
// `index` (the part of its name before CRITERIA_MARK), or -1 if the entry
// is not a criteria file
static int release_name_length(int index) {
  const char *name = payload.names[index];
  const char *mark = strstr(name, CRITERIA_MARK);
  return mark ? (int)(mark - name) : -1;
}

// Clears the detected release.
// @returns 0
static int no_release(void) {
  state.version_prefix[0] = '\0';
  state.version_prefix_len = 0;
  return 0;
}

// Tests the held folder `held` (chosen as `folder`) against every criteria
// file in payload order and the version marker.
// @returns 1 if a release was found and accepted (set as detected), else 0
static int detect_in_held_folder(const char *folder, const held_folder *held) {
  for (int i = 0; i < payload.count; i++) {
    int len = release_name_length(i);
    if (len < 0)
      continue;
    char release[VERSION_PREFIX_SIZE];
    snprintf(release, sizeof release, "%.*s", len, payload.names[i]);
    log_printf("  Checking Arduino %s:\n", release);
    if (!check_criteria(held, i)) {
      log_printf("    Does not match Arduino %s\n", release);
      continue;
    }
    log_printf("    Found Arduino %s\n", release);
    // The guard explains a refusal in the log itself.
    if (!check_version_marker(held))
      continue;
    memcpy(state.version_prefix, release, sizeof release);
    state.version_prefix_len = (int)strlen(release);
    snprintf(state.checked_dir, sizeof state.checked_dir, "%s", folder);
    return 1;
  }
  return no_release();
}

int detect_arduino_version(const char *folder) {
  clear_log();
  log_printf("Directory: %s\n", shown_path(folder));
  // Its files would read as other names than the ones shown: say why here,
  // where the user chooses the folder, rather than as a missing release.
  if (!path_encoding_usable(folder)) {
    log_printf("  %s\n", get_last_error());
    return no_release();
  }
  // Every file the check reads is reached from the folder held here, and
  // the run later holds the folder only if it is still this one.
  held_folder held;
  folder_identity identity = {0, 0};
  if (hold_arduino_folder(folder, NULL, &held) != 0 ||
      held_folder_identity(&held, &identity) != 0) {
    log_printf("  %s\n", get_last_error());
    release_arduino_folder(&held);
    return no_release();
  }
  int found = detect_in_held_folder(folder, &held);
  release_arduino_folder(&held);
  if (found)
    state.checked_identity = identity;
  return found;
}

static int compare_names(const void *a, const void *b) {
  return strcmp(*(char *const *)a, *(char *const *)b);
}

// Gathers the first names met in payload order, up to the list's room or
// the first failed allocation.
static void gather_supported_names(void) {
  for (int i = 0; i < payload.count && state.supported_version_count < MAX_SUPPORTED_VERSIONS;
       i++) {
    int len = release_name_length(i);
    if (len <= 0)
      continue;
    char *name = (char *)malloc((size_t)len + 1);
    if (!name)
      return;
    memcpy(name, payload.names[i], (size_t)len);
    name[len] = '\0';
    state.supported_versions[state.supported_version_count++] = name;
  }
}

// Joins the names by ", ", stopping at the first separator or name that
// would pass the text's room (so the text may end in ", ").
static void join_supported_names(void) {
  char *text = state.supported_versions_text;
  size_t used = 0;
  for (int i = 0; i < state.supported_version_count; i++) {
    const char *name = state.supported_versions[i];
    if (i > 0) {
      if (used + 2 > MAX_TEXT_CHARS)
        break;
      memcpy(text + used, ", ", 2);
      used += 2;
    }
    size_t len = strlen(name);
    if (used + len > MAX_TEXT_CHARS)
      break;
    memcpy(text + used, name, len);
    used += len;
  }
  text[used] = '\0';
}

// Builds the list and its text on first use. The count, not the text,
// tells whether it was built: a text cut to nothing must not make every
// call gather (and allocate) the names again.
static void build_supported_list(void) {
  if (state.supported_version_count > 0)
    return;
  gather_supported_names();
  qsort(state.supported_versions, (size_t)state.supported_version_count, sizeof(char *),
        compare_names);
  join_supported_names();
}

const char *supported_versions_text(void) {
  build_supported_list();
  return state.supported_versions_text;
}

const char *supported_version_name(int index) {
  build_supported_list();
  if (index < 0 || index >= state.supported_version_count)
    return "";
  return state.supported_versions[index];
}

int supported_version_count(void) {
  build_supported_list();
  return state.supported_version_count;
}
