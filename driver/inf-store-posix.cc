// inf-store-posix.cc -- POSIX stand-in for the system INF folder and the driver store
//
// Lists the simulated system's inf/ folder (INF names sorted byte-wise, so
// the order is the same on every run) and copies an INF into it as the next
// free "oemN.inf", answering with the existing copy when the same content
// is already there, as Windows does.

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "driver/setup_api.h"
#include "driver/simulated_windows.h"

// Size of the buffers that hold folder + "/" + name.
#define STORE_PATH_SIZE 1024

// @returns 0 if folder + "/" + name fits in `path` (STORE_PATH_SIZE bytes), else -1
static int join_path(char *path, const char *folder, const char *name) {
  int length = snprintf(path, STORE_PATH_SIZE, "%s/%s", folder, name);
  return length >= 0 && length < STORE_PATH_SIZE ? 0 : -1;
}

static int compare_names(const void *a, const void *b) {
  return strcmp(*(char *const *)a, *(char *const *)b);
}

static int has_inf_suffix(const char *name) {
  size_t length = strlen(name);
  return length > 4 && strcasecmp(name + length - 4, ".inf") == 0;
}

// Reads the names of the regular INF files in `folder`, sorted.
// @returns the count and the names in *names (allocated, free with
// free_names), or -1 with the error code recorded
static int read_inf_names(const char *folder, char ***names) {
  DIR *dir = opendir(folder);
  if (!dir) {
    simulated_fail(simulated_error_from_errno(errno));
    return -1;
  }
  int count = 0;
  int capacity = 0;
  char **list = NULL;
  struct dirent *entry;
  while ((entry = readdir(dir)) != NULL) {
    char path[STORE_PATH_SIZE];
    struct stat info;
    if (!has_inf_suffix(entry->d_name) || join_path(path, folder, entry->d_name) != 0 ||
        stat(path, &info) != 0 || !S_ISREG(info.st_mode))
      continue;
    if (count == capacity) {
      capacity = capacity ? capacity * 2 : 32;
      char **grown = (char **)realloc(list, capacity * sizeof(char *));
      if (!grown)
        break;
      list = grown;
    }
    if (!(list[count] = strdup(entry->d_name)))
      break;
    count++;
  }
  closedir(dir);
  if (entry) {
    for (int i = 0; i < count; i++)
      free(list[i]);
    free(list);
    simulated_fail(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
  if (count > 1)
    qsort(list, count, sizeof(char *), compare_names);
  *names = list;
  return count;
}

static void free_names(char **names, int count) {
  for (int i = 0; i < count; i++)
    free(names[i]);
  free(names);
}

BOOL SetupGetInfFileListA(const char *DirectoryPath, DWORD, char *ReturnBuffer,
                          DWORD ReturnBufferSize, DWORD *RequiredSize) {
  char folder[STORE_PATH_SIZE];
  char **names = NULL;
  if (DirectoryPath)
    return simulated_fail(ERROR_INVALID_PARAMETER);
  if (simulated_path(folder, sizeof folder, "inf") != 0)
    return 0;
  int count = read_inf_names(folder, &names);
  if (count < 0)
    return 0;
  size_t needed = 1;
  for (int i = 0; i < count; i++)
    needed += strlen(names[i]) + 1;
  if (RequiredSize)
    *RequiredSize = (DWORD)needed;
  if (ReturnBuffer && ReturnBufferSize < needed) {
    free_names(names, count);
    return simulated_fail(ERROR_INSUFFICIENT_BUFFER);
  }
  char *at = ReturnBuffer;
  for (int i = 0; at && i < count; i++)
    at = stpcpy(at, names[i]) + 1;
  if (at)
    *at = 0;
  free_names(names, count);
  return 1;
}

// @returns 1 if the files at `a` and `b` hold the same bytes, else 0
static int same_content(const char *a, const char *b) {
  FILE *first = fopen(a, "rb");
  FILE *second = fopen(b, "rb");
  int same = first && second;
  while (same) {
    int c = getc(first);
    same = c == getc(second);
    if (c == EOF)
      break;
  }
  if (first)
    fclose(first);
  if (second)
    fclose(second);
  return same;
}

// @returns 1 if `name` is "oem" + digits + ".inf" (case ignored), else 0
static int is_oem_name(const char *name) {
  if (strncasecmp(name, "oem", 3) != 0 || !has_inf_suffix(name))
    return 0;
  const char *digits = name + 3;
  size_t count = strspn(digits, "0123456789");
  return count > 0 && digits + count == name + strlen(name) - 4;
}

// Copies `source` to a new file `target`, failing when `target` exists;
// a copy that failed halfway is removed.
// @returns 0 if done, else the errno value
static int copy_new_file(const char *source, const char *target) {
  FILE *in = fopen(source, "rb");
  if (!in)
    return errno;
  int fd = open(target, O_WRONLY | O_CREAT | O_EXCL, 0644);
  FILE *out = fd >= 0 ? fdopen(fd, "wb") : NULL;
  int err = out ? 0 : errno;
  if (!out && fd >= 0) {
    close(fd);
    unlink(target);
  }
  char chunk[65536];
  size_t got;
  while (out && !err && (got = fread(chunk, 1, sizeof chunk, in)) > 0)
    if (fwrite(chunk, 1, got, out) != got)
      err = errno ? errno : EIO;
  if (out && !err && ferror(in))
    err = EIO;
  if (out && fclose(out) != 0 && !err)
    err = errno;
  if (out && err)
    unlink(target);
  fclose(in);
  return err;
}

// Puts "<folder>/<name>" into the caller's name buffer.
static BOOL answer_copy_name(const char *folder, const char *name, char *buffer, DWORD size,
                             DWORD *required) {
  char path[STORE_PATH_SIZE];
  if (join_path(path, folder, name) != 0)
    return simulated_fail(ERROR_FILENAME_EXCED_RANGE);
  size_t length = strlen(path);
  if (required)
    *required = (DWORD)length + 1;
  if (!buffer || length >= size)
    return simulated_fail(ERROR_INSUFFICIENT_BUFFER);
  memcpy(buffer, path, length + 1);
  return 1;
}

BOOL SetupCopyOEMInfA(const char *SourceInfFileName, const char *, DWORD, DWORD,
                      char *DestinationInfFileName, DWORD DestinationInfFileNameSize,
                      DWORD *RequiredSize, char **) {
  char folder[STORE_PATH_SIZE];
  char path[STORE_PATH_SIZE];
  char **names = NULL;
  if (!SourceInfFileName)
    return simulated_fail(ERROR_INVALID_PARAMETER);
  if (simulated_path(folder, sizeof folder, "inf") != 0)
    return 0;
  DWORD refused = simulated_refusal("refuse_copy");
  if (refused)
    return simulated_fail(refused);
  if (access(SourceInfFileName, R_OK) != 0)
    return simulated_fail(simulated_error_from_errno(errno));
  int count = read_inf_names(folder, &names);
  if (count < 0)
    return 0;
  int existing = -1;
  for (int i = 0; i < count && existing < 0; i++) {
    if (is_oem_name(names[i]) && join_path(path, folder, names[i]) == 0 &&
        same_content(path, SourceInfFileName))
      existing = i;
  }
  if (existing >= 0) {
    BOOL answered = answer_copy_name(folder, names[existing], DestinationInfFileName,
                                     DestinationInfFileNameSize, RequiredSize);
    free_names(names, count);
    return answered;
  }
  free_names(names, count);
  for (int n = 0;; n++) {
    char name[32];
    snprintf(name, sizeof name, "oem%d.inf", n);
    if (join_path(path, folder, name) != 0)
      return simulated_fail(ERROR_FILENAME_EXCED_RANGE);
    int err = copy_new_file(SourceInfFileName, path);
    if (err == 0)
      return answer_copy_name(folder, name, DestinationInfFileName, DestinationInfFileNameSize,
                              RequiredSize);
    if (err != EEXIST)
      return simulated_fail(simulated_error_from_errno(err));
  }
}
