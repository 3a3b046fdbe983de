// file_writer.cc -- write payload entries below a root folder, creating directories within it

#include "install/file_writer.h"

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "core/installer_state.h"
#include "core/portable.h"
#include "core/system_error.h"
#include "install/entry_copy.h"
#include "install/folder_below.h"
#include "install/install_events.h"
#include "install/last_error.h"
#include "install/work_times.h"
#include "payload/payload.h"

enum { MAX_PATH_CHARS = PATH_BUFFER_SIZE - 1 };

int dir_exists(const char *path) {
  struct stat info;
  if (!path[0] || stat(path, &info) != 0)
    return 0;
  return S_ISDIR(info.st_mode) ? 1 : 0;
}

int make_dir_within(const char *path, const held_folder *root) {
  size_t root_len = strlen(root->name);
  if (strncmp(path, root->name, root_len) != 0) {
    set_error("Trying to create directory \"%s\", but not within \"%s\"", path, root->name);
    return -1;
  }
  // A cut path would create the wrong directory, so a path that does not
  // fit is refused rather than shortened.
  if (strlen(path) > MAX_PATH_CHARS) {
    set_error("Unable to create directory \"%s\": the path is longer than %d characters.", path,
              MAX_PATH_CHARS);
    return -1;
  }
  char folder[PATH_BUFFER_SIZE];
  const char *last_slash = strrchr(path + root_len, '/');
  size_t folder_len = last_slash ? (size_t)(last_slash - path) + 1 - root_len : 0;
  snprintf(folder, sizeof folder, "%.*s", (int)folder_len, path + root_len);
  if (enter_folder(SLOT_WRITES, root, folder, 1) != 0)
    return -1;
  if (path[root_len + folder_len] == '\0')
    return 0;
  set_error("Could not create directory \"%s\"!", path);
  return -1;
}

// What each failed copy says, before the file's name.
static const char *const COPY_FAILURES[] = {
    NULL,                          // ENTRY_COPIED
    "Error while writing to file", // ENTRY_NOT_WRITTEN
    "Error closing file",          // ENTRY_NOT_CLOSED
};

// make_dir_within, timed as a walk.
static int walk_to(const char *folder, const held_folder *root) {
  work_timer timer(WORK_WALKS);
  return make_dir_within(folder, root);
}

// open_file_for_writing, timed as a create.
static below_file create_file(const char *name, intptr_t *file) {
  work_timer timer(WORK_CREATES);
  return open_file_for_writing(name, file);
}

// Opens the file `name` of `folder` (a full path below the held `root`) for writing, making its
// folders first.
// @returns the open file's kind (BELOW_FILE_OK with the file in *file)
static below_file open_entry_file(const held_folder *root, const char *folder, const char *name,
                                  intptr_t *file) {
  if (walk_to(folder, root) != 0)
    return BELOW_FILE_ABSENT;
  below_file opened = create_file(name, file);
  if (opened != BELOW_FILE_FAILED)
    return opened;
  // The folder held open may have gone since it was made: walking from
  // the held root makes it again or names what stands in its way.
  take_system_error();
  leave_folder(SLOT_WRITES);
  if (walk_to(folder, root) != 0)
    return BELOW_FILE_ABSENT;
  return create_file(name, file);
}

int write_entry(const held_folder *root, const char *subdir, const char *rel, int index) {
  if (install_change_planned(INSTALL_WRITE_FILE, root->name, subdir, rel, index))
    return 0;
  // root and subdir end with a separator, which may be "\\" on Windows;
  // rel's folders are separated by "/".
  const char *slash = strrchr(rel, '/');
  const char *file_name = slash ? slash + 1 : rel;
  char folder[PATH_BUFFER_SIZE]; // root + subdir + the folders of rel
  int folder_len =
      snprintf(folder, sizeof folder, "%s%s%.*s", root->name, subdir, (int)(file_name - rel), rel);
  if (folder_len < 0 || (size_t)folder_len + strlen(file_name) > MAX_PATH_CHARS) {
    set_error("Unable to write file \"%s%s\": its full path is longer than %d characters.", subdir,
              rel, MAX_PATH_CHARS);
    return -1;
  }
  intptr_t file;
  below_file opened = open_entry_file(root, folder, file_name, &file);
  if (opened == BELOW_FILE_ABSENT)
    return -1;                  // the folders said why
  char entry[PATH_BUFFER_SIZE]; // subdir + rel: shorter than folder + file_name
  snprintf(entry, sizeof entry, "%s%s", subdir, rel);
  if (opened != BELOW_FILE_OK)
    return refuse_found(opened, entry, "Unable to write file");
  entry_copy_result copied = copy_entry_to_file(index, file, entry);
  if (copied != ENTRY_COPIED) {
    set_error("%s \"%s\".%s", COPY_FAILURES[copied], entry, take_system_error());
    return -1;
  }
  install_change_made(INSTALL_WRITE_FILE, root->name, subdir, rel, index);
  return 0;
}
