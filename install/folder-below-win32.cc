// folder-below-win32.cc -- folders below the Arduino folder opened one name at a time, and held
//
// The Arduino folder is opened once when a run takes it (following a link
// there, and checked to be the folder verified by its volume serial number
// and file ID), and each folder below it is opened with
// FILE_FLAG_OPEN_REPARSE_POINT, so that a symbolic link, junction or other
// reparse point is seen rather than followed. Every one stays open without
// delete sharing: while it is held, no folder of the path from the
// Arduino folder down can be renamed, deleted or replaced by a link, so
// the path names the folders that were checked. Files are opened the same
// way and their own handle tells what they are; a delete goes through that
// handle.

#include "install/folder_below.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <windows.h>

#include "install/last_error.h"

enum { MAX_HELD_FOLDERS = 64 }; // the folders below the root: 259 characters hold fewer

// Each folder below the root down to the one entered, held open.
struct open_folder {
  char path[PATH_BUFFER_SIZE];      // the deepest folder's full path, ending with "/"
  HANDLE root;                      // the held root they were reached from; null when none
  size_t root_len;                  // the length of the root's name at the start of path
  HANDLE handles[MAX_HELD_FOLDERS]; // each folder below the root
  size_t ends[MAX_HELD_FOLDERS];    // the length of path up to each one, its "/" included
  int count;                        // handles held
};

static open_folder slots[SLOT_COUNT];

// Folders are shared for reading and writing, never for deleting.
static const DWORD FOLDER_SHARING = FILE_SHARE_READ | FILE_SHARE_WRITE;

// What a held folder is opened for. Windows keeps the sharing of a handle
// only when it asks for more than attributes: listing the folder makes the
// missing delete sharing count, so the folder cannot be renamed or moved
// while it is held.
static const DWORD FOLDER_ACCESS = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES;

// Closes the folders of `held` after its first `keep`.
static void close_below(open_folder *held, int keep) {
  while (held->count > keep)
    CloseHandle(held->handles[--held->count]);
  held->path[keep > 0 ? held->ends[keep - 1] : held->root_len] = '\0';
}

void leave_folder(below_slot slot) {
  close_below(&slots[slot], 0);
  slots[slot].path[0] = '\0';
  slots[slot].root = NULL;
}

void release_arduino_folder(held_folder *folder) {
  for (int slot = 0; slot < SLOT_COUNT; slot++)
    leave_folder((below_slot)slot);
  if (folder->handle != -1)
    CloseHandle((HANDLE)folder->handle);
  folder->handle = -1;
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
  if (!folder && GetFileType(handle) != FILE_TYPE_DISK)
    return BELOW_FILE_SPECIAL;
  return !folder && info.nNumberOfLinks > 1 ? BELOW_FILE_SHARED : BELOW_FILE_OK;
}

// Opens the folder `path` (ending with "/"); `flags` add to the folder's.
static HANDLE open_folder_handle(const char *path, DWORD flags) {
  return CreateFileA(path, FOLDER_ACCESS, FOLDER_SHARING, NULL, OPEN_EXISTING,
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

// @returns the identity of the open folder `handle` in *id: 0, or -1 if unknown
static int identity_of(HANDLE handle, folder_identity *id) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info) ||
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return -1;
  *id = {info.dwVolumeSerialNumber,
         ((uint64_t)info.nFileIndexHigh << 32) | (uint64_t)info.nFileIndexLow};
  return 0;
}

int identify_folder(const char *path, folder_identity *id) {
  HANDLE folder = open_folder_handle(path, 0);
  if (folder == INVALID_HANDLE_VALUE)
    return -1;
  int known = identity_of(folder, id);
  CloseHandle(folder);
  return known;
}

int hold_arduino_folder(const char *path, const folder_identity *checked, held_folder *folder) {
  folder->handle = -1;
  snprintf(folder->name, sizeof folder->name, "%s", path);
  // Opened by its path this once, following a link, and held without
  // delete sharing: while the run lasts it can be neither renamed nor
  // moved, so its path keeps naming it.
  HANDLE opened = open_folder_handle(path, 0);
  folder_identity found;
  if (opened == INVALID_HANDLE_VALUE || identity_of(opened, &found) != 0) {
    if (opened != INVALID_HANDLE_VALUE)
      CloseHandle(opened);
    set_error("Directory \"%s\" does not exist!", path);
    return -1;
  }
  if (checked && (found.volume != checked->volume || found.file != checked->file)) {
    CloseHandle(opened);
    return folder_replaced(path);
  }
  folder->handle = (intptr_t)opened;
  return 0;
}

int enter_folder(below_slot slot, const held_folder *root, const char *folder, int create) {
  open_folder *held = &slots[slot];
  char path[PATH_BUFFER_SIZE];
  if (folder_path(path, root->name, folder) != 0)
    return -1;
  // Folders reached from another held folder are of no use here.
  if (held->root != (HANDLE)root->handle)
    leave_folder(slot);
  if (root->handle == -1) {
    set_error("Unable to open directory \"%s\": the Arduino folder is not held.", path);
    return -1;
  }
  held->root = (HANDLE)root->handle;
  held->root_len = strlen(root->name);
  // Keep the deepest held folder that the new one is in or below.
  int keep = held->count;
  while (keep > 0 && strncmp(path, held->path, held->ends[keep - 1]) != 0)
    keep--;
  close_below(held, keep);
  size_t root_len = held->root_len;
  if (keep == 0)
    snprintf(held->path, sizeof held->path, "%s", root->name);
  size_t done = keep > 0 ? held->ends[keep - 1] : root_len;
  folder_step step;
  int found;
  while ((found = next_folder_step(path, &done, root_len, &step)) > 0) {
    if (held->count == MAX_HELD_FOLDERS) {
      set_error("Unable to open directory \"%s\": it is too deep.", step.path);
      break;
    }
    HANDLE next = open_one(&step, create);
    if (next == NULL || next == INVALID_HANDLE_VALUE) {
      close_below(held, 0);
      return next == NULL ? 1 : -1;
    }
    held->handles[held->count] = next;
    held->ends[held->count++] = done;
    snprintf(held->path, sizeof held->path, "%s", step.path);
  }
  if (found == 0)
    return 0;
  close_below(held, 0);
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

below_file file_kind_below(const char *name) {
  HANDLE handle = open_file(SLOT_WRITES, name, FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE)
    return failed_open_kind(GetLastError());
  below_file kind = handle_kind(handle, 0);
  CloseHandle(handle);
  return kind;
}

below_file read_jar_below(const char *name, void **data, size_t *size, unsigned *mode) {
  HANDLE handle = open_file(SLOT_JAR, name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE)
    return failed_open_kind(GetLastError());
  below_file kind = handle_kind(handle, 0);
  LARGE_INTEGER length;
  if (kind == BELOW_FILE_OK && (!GetFileSizeEx(handle, &length) || length.QuadPart > 0x7fffffff))
    kind = BELOW_FILE_FAILED;
  char *bytes = kind == BELOW_FILE_OK ? (char *)malloc((size_t)length.QuadPart + 1) : NULL;
  DWORD done = 0;
  if (kind == BELOW_FILE_OK &&
      (!bytes || !ReadFile(handle, bytes, (DWORD)length.QuadPart, &done, NULL) ||
       done != (DWORD)length.QuadPart))
    kind = BELOW_FILE_FAILED;
  BY_HANDLE_FILE_INFORMATION info;
  if (kind == BELOW_FILE_OK && !GetFileInformationByHandle(handle, &info))
    kind = BELOW_FILE_FAILED;
  CloseHandle(handle);
  if (kind != BELOW_FILE_OK) {
    free(bytes);
    return kind;
  }
  *data = bytes;
  *size = done;
  // The attributes a file's mode stands for here: read-only, hidden, system.
  *mode = (unsigned)(info.dwFileAttributes &
                     (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  return BELOW_FILE_OK;
}

int replace_jar_below(const char *name, const void *data, size_t size, unsigned mode) {
  char jar[PATH_BUFFER_SIZE];
  char temp[PATH_BUFFER_SIZE];
  if (!path_below(SLOT_JAR, name, jar))
    return -1;
  // A name of our own beside the jar, created only if nothing has it.
  HANDLE handle = INVALID_HANDLE_VALUE;
  for (int attempt = 0; handle == INVALID_HANDLE_VALUE && attempt < 100; attempt++) {
    unsigned long tail = (GetCurrentProcessId() * 131ul + (unsigned long)attempt) & 0xfffffful;
    if (snprintf(temp, sizeof temp, "%s.%06lx", jar, tail) >= (int)sizeof temp)
      return -1;
    handle = CreateFileA(temp, GENERIC_WRITE, 0, NULL, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
      return -1;
  }
  if (handle == INVALID_HANDLE_VALUE)
    return -1;
  DWORD done = 0;
  int written =
      WriteFile(handle, data, (DWORD)size, &done, NULL) && done == size && FlushFileBuffers(handle);
  written = CloseHandle(handle) && written;
  // The rename replaces the jar's own name in the held folder.
  if (written && MoveFileExA(temp, jar, MOVEFILE_REPLACE_EXISTING)) {
    if (mode)
      SetFileAttributesA(jar, mode);
    return 0;
  }
  DeleteFileA(temp);
  return -1;
}
