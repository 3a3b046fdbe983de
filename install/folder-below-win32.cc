// folder-below-win32.cc -- folders below the Arduino folder opened one name at a time, and held
//
// Each folder from the root down is opened with FILE_FLAG_OPEN_REPARSE_POINT,
// so that a symbolic link, junction or other reparse point is seen rather
// than followed, and stays open without delete sharing: while it is held,
// no folder of the path can be renamed, deleted or replaced by a link, so
// the path names the folders that were checked. Files are opened the same
// way and their own handle tells what they are; a delete goes through that
// handle.

#include "install/folder_below.h"

#include <stdio.h>
#include <string.h>

#include <windows.h>

#include "install/last_error.h"

enum { MAX_HELD_FOLDERS = 64 }; // the root and the folders below it: 259 characters hold fewer

// The root and each folder below it down to the one entered, held open.
struct open_folder {
  char root[PATH_BUFFER_SIZE];      // the root, ending with "/"; "" when none is open
  char path[PATH_BUFFER_SIZE];      // the deepest folder's full path, ending with "/"
  HANDLE handles[MAX_HELD_FOLDERS]; // the root, then each folder below it
  size_t ends[MAX_HELD_FOLDERS];    // the length of path up to each one, its "/" included
  int count;                        // handles held
};

static open_folder slots[SLOT_COUNT];

// Folders are shared for reading and writing, never for deleting.
static const DWORD FOLDER_SHARING = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Closes the folders of `held` after its first `keep`.
static void close_below(open_folder *held, int keep) {
  while (held->count > keep)
    CloseHandle(held->handles[--held->count]);
  held->path[keep > 0 ? held->ends[keep - 1] : 0] = '\0';
}

void leave_folder(below_slot slot) {
  close_below(&slots[slot], 0);
  slots[slot].root[0] = '\0';
}

// @returns what the open `handle` is: BELOW_FILE_OK for a folder when
// `folder`, else for a file with one name; BELOW_FILE_SHARED for a file with
// more; BELOW_FILE_LINK for any reparse point; else BELOW_FILE_FAILED
static below_file handle_kind(HANDLE handle, int folder) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info))
    return BELOW_FILE_FAILED;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
    return BELOW_FILE_LINK;
  int is_folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (is_folder != folder)
    return BELOW_FILE_FAILED;
  return !folder && info.nNumberOfLinks > 1 ? BELOW_FILE_SHARED : BELOW_FILE_OK;
}

// Opens the folder `path` (ending with "/"); `flags` add to the folder's.
static HANDLE open_folder_handle(const char *path, DWORD flags) {
  return CreateFileA(path, FILE_READ_ATTRIBUTES, FOLDER_SHARING, NULL, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | flags, NULL);
}

// Opens the folder of `step` without following a link, creating it first
// when it is missing and `create`.
// @returns its handle; null if it is missing and not `create`;
// INVALID_HANDLE_VALUE if it cannot be opened (reason in last_error)
static HANDLE open_one(const folder_step *step, int create) {
  HANDLE folder = open_folder_handle(step->path, FILE_FLAG_OPEN_REPARSE_POINT);
  if (folder == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      if (!create)
        return NULL;
      if (!CreateDirectoryA(step->path, NULL) && GetLastError() != ERROR_ALREADY_EXISTS) {
        set_error("Unable to create directory \"%s\".", step->path);
        return INVALID_HANDLE_VALUE;
      }
      folder = open_folder_handle(step->path, FILE_FLAG_OPEN_REPARSE_POINT);
      if (folder == INVALID_HANDLE_VALUE) {
        set_error("Could not create directory \"%s\"!", step->path);
        return INVALID_HANDLE_VALUE;
      }
    }
  }
  below_file kind = folder == INVALID_HANDLE_VALUE ? BELOW_FILE_FAILED : handle_kind(folder, 1);
  if (kind == BELOW_FILE_OK)
    return folder;
  if (folder != INVALID_HANDLE_VALUE)
    CloseHandle(folder);
  if (kind == BELOW_FILE_LINK)
    refuse_link(step->rel);
  else
    set_error("Unable to %s directory \"%s\".", create ? "create" : "open", step->path);
  return INVALID_HANDLE_VALUE;
}

// Opens the root `root` of `held`, following a link, when it holds another.
// @returns 0 if it is open, -1 if not (reason in last_error)
static int open_root(open_folder *held, const char *root) {
  if (held->count > 0 && strcmp(held->root, root) == 0)
    return 0;
  close_below(held, 0);
  HANDLE folder = open_folder_handle(root, 0);
  if (folder == INVALID_HANDLE_VALUE || handle_kind(folder, 1) != BELOW_FILE_OK) {
    if (folder != INVALID_HANDLE_VALUE)
      CloseHandle(folder);
    set_error("Directory \"%s\" does not exist!", root);
    return -1;
  }
  snprintf(held->root, sizeof held->root, "%s", root);
  snprintf(held->path, sizeof held->path, "%s", root);
  held->handles[0] = folder;
  held->ends[0] = strlen(root);
  held->count = 1;
  return 0;
}

int enter_folder(below_slot slot, const char *root, const char *folder, int create) {
  open_folder *held = &slots[slot];
  char path[PATH_BUFFER_SIZE];
  if (folder_path(path, root, folder) != 0)
    return -1;
  if (open_root(held, root) != 0)
    return -1;
  // Keep the deepest held folder that the new one is in or below.
  int keep = held->count;
  while (keep > 1 && strncmp(path, held->path, held->ends[keep - 1]) != 0)
    keep--;
  close_below(held, keep);
  size_t done = held->ends[keep - 1];
  folder_step step;
  int found;
  while ((found = next_folder_step(path, &done, strlen(root), &step)) > 0) {
    if (held->count == MAX_HELD_FOLDERS) {
      set_error("Unable to open directory \"%s\": it is too deep.", step.path);
      break;
    }
    HANDLE next = open_one(&step, create);
    if (next == NULL || next == INVALID_HANDLE_VALUE) {
      close_below(held, 1);
      return next == NULL ? 1 : -1;
    }
    held->handles[held->count] = next;
    held->ends[held->count++] = done;
    snprintf(held->path, sizeof held->path, "%s", step.path);
  }
  if (found == 0)
    return 0;
  close_below(held, 1);
  return -1;
}

// @returns the full path of the file `name` of the folder entered in
// `slot` in `path`, or null when it does not fit
static const char *path_below(below_slot slot, const char *name, char *path) {
  if (snprintf(path, PATH_BUFFER_SIZE, "%s%s", slots[slot].path, name) >= PATH_BUFFER_SIZE)
    return NULL;
  return path;
}

// Opens the file `name` of the folder entered in `slot`, a link as itself.
// @returns its handle, or INVALID_HANDLE_VALUE with the system's error code
static HANDLE open_file(below_slot slot, const char *name, DWORD access, DWORD sharing,
                        DWORD disposition) {
  char path[PATH_BUFFER_SIZE];
  if (!path_below(slot, name, path)) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileA(path, access, sharing, NULL, disposition,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
}

// @returns what an open of a file that failed with `error` found
static below_file failed_open_kind(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? BELOW_FILE_ABSENT
                                                                        : BELOW_FILE_FAILED;
}

below_file open_file_for_writing(const char *name, intptr_t *file) {
  HANDLE handle = open_file(SLOT_WRITES, name, GENERIC_WRITE | FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ, OPEN_ALWAYS);
  if (handle == INVALID_HANDLE_VALUE)
    return BELOW_FILE_FAILED;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    // Emptied only once known to be a plain file with no other names.
    below_file kind = handle_kind(handle, 0);
    if (kind == BELOW_FILE_OK && !SetEndOfFile(handle))
      kind = BELOW_FILE_FAILED;
    if (kind != BELOW_FILE_OK) {
      CloseHandle(handle);
      return kind;
    }
  }
  *file = (intptr_t)handle;
  return BELOW_FILE_OK;
}

below_file delete_file_below(const char *name) {
  HANDLE handle = open_file(SLOT_WRITES, name, DELETE | FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE)
    return failed_open_kind(GetLastError());
  below_file kind = handle_kind(handle, 0);
  FILE_DISPOSITION_INFO disposition = {TRUE};
  if (kind == BELOW_FILE_OK &&
      !SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition))
    kind = BELOW_FILE_FAILED;
  CloseHandle(handle);
  return kind;
}

below_file read_file_below(const char *name, char *buffer, size_t size) {
  HANDLE handle = open_file(SLOT_WRITES, name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE)
    return failed_open_kind(GetLastError());
  below_file kind = handle_kind(handle, 0);
  DWORD done = 0;
  // Reading a file that has other names changes nothing.
  if (kind == BELOW_FILE_OK || kind == BELOW_FILE_SHARED)
    kind =
        ReadFile(handle, buffer, (DWORD)size - 1, &done, NULL) ? BELOW_FILE_OK : BELOW_FILE_FAILED;
  buffer[done] = '\0';
  CloseHandle(handle);
  return kind;
}

below_file check_jar_below(const char *name, char *path) {
  HANDLE handle = open_file(SLOT_JAR, name, FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE)
    return failed_open_kind(GetLastError());
  below_file kind = handle_kind(handle, 0);
  CloseHandle(handle);
  // The jar's folders stay held, so the library's rewrite and rename
  // happen in the folder checked.
  if (kind == BELOW_FILE_OK && !path_below(SLOT_JAR, name, path))
    kind = BELOW_FILE_FAILED;
  return kind;
}
