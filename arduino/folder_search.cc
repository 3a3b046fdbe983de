// folder_search.cc -- propose an Arduino folder at start-up

#include "arduino/folder_search.h"

#include <stdio.h>
#include <string.h>

#include "arduino/detect_version.h"
#include "arduino/shell_folders.h"
#include "core/installer_state.h"
#include "install/file_writer.h"
#include "install/folder_below.h"
#include "install/name_match.h"
#include "install/shown_path.h"
#include "install/version_marker.h"

// Candidates are built here; the result of propose_arduino_folder may be
// this buffer, so callers copy it at once.
static char proposal_buffer[PATH_BUFFER_SIZE];
// The first candidate refused for the newer Pellixkit it holds, or "".
static char refused_buffer[PATH_BUFFER_SIZE];

void normalize_dir(char *buffer) {
  for (char *p = buffer; *p; p++) {
    if (*p == '\\')
      *p = '/';
  }
  if (ends_with(buffer, "/"))
    return;
  size_t len = strlen(buffer);
  if (len + 1 >= PATH_BUFFER_SIZE)
    return;
  buffer[len] = '/';
  buffer[len + 1] = '\0';
}

// Writes the subfolder for `release` ("arduino/" when null) after the base
// of `base_len` characters and tests it. A candidate that does not fit is
// not tried: cut, it would name some other folder.
// @returns 1 if the candidate is a recognised Arduino folder, else 0
static int try_candidate(char *buffer, size_t base_len, const char *release) {
  size_t room = PATH_BUFFER_SIZE - base_len;
  int len = release ? snprintf(buffer + base_len, room, "arduino-%s/", release)
                    : snprintf(buffer + base_len, room, "arduino/");
  if (len < 0 || (size_t)len >= room || !dir_exists(buffer))
    return 0;
  if (detect_arduino_version(buffer)) {
    // "arduino/" finds a folder named "Arduino" too: shown as it is named.
    folder_name_as_on_disk(buffer);
    return 1;
  }
  if (refused_buffer[0])
    return 0;
  held_folder held;
  if (hold_arduino_folder(buffer, NULL, &held) == 0 && !check_version_marker(&held))
    snprintf(refused_buffer, sizeof refused_buffer, "%s", buffer);
  release_arduino_folder(&held);
  return 0;
}

char *find_arduino_in(char *buffer) {
  normalize_dir(buffer);
  size_t base_len = strlen(buffer);
  if (try_candidate(buffer, base_len, NULL))
    return buffer;
  for (int i = 0; i < supported_version_count(); i++) {
    if (try_candidate(buffer, base_len, supported_version_name(i)))
      return buffer;
  }
  buffer[base_len] = '\0';
  return NULL;
}

// Downloads sits beside Documents: the path up to the first "Documents",
// then "Downloads" in its place (the same length, so it always fits).
// @returns 1 if `buffer` holds the Downloads folder, 0 if there is none
static int downloads_path(int csidl, char *buffer) {
  if (!shell_folder_path(csidl, buffer))
    return 0;
  char *documents = strstr(buffer, "Documents");
  if (!documents)
    return 0;
  strcpy(documents, "Downloads");
  return 1;
}

// @returns 1: the drive root is always a base
static int drive_root_path(int, char *buffer) {
  snprintf(buffer, PATH_BUFFER_SIZE, "%s", system_drive_root);
  return 1;
}

struct SearchBase {
  int (*path)(int csidl, char *buffer); // fills the buffer, 1 if there is a base
  int csidl;
};

// Where the Arduino software is usually installed or unpacked, in order.
static const SearchBase search_bases[] = {
    {shell_folder_path, CSIDL_PROGRAM_FILESX86},
    {shell_folder_path, CSIDL_PROGRAM_FILES},
    {downloads_path, CSIDL_PERSONAL},
    {shell_folder_path, CSIDL_DESKTOPDIRECTORY},
    {shell_folder_path, CSIDL_PERSONAL},
    {drive_root_path, 0},
};

const char *propose_arduino_folder(void) {
  refused_buffer[0] = '\0';
  for (const SearchBase &base : search_bases) {
    if (base.path(base.csidl, proposal_buffer) && find_arduino_in(proposal_buffer))
      return proposal_buffer;
  }
  // The only Arduino holds a newer Pellixkit: shown, its test says so.
  if (refused_buffer[0])
    return refused_buffer;
  // Nothing found: offer Documents as a place to start browsing.
  if (!shell_folder_path(CSIDL_PERSONAL, proposal_buffer))
    return system_drive_root;
  normalize_dir(proposal_buffer);
  if (!ends_with(proposal_buffer, "/") || !dir_exists(proposal_buffer))
    return system_drive_root;
  return proposal_buffer;
}
