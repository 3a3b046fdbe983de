// folder-below-posix.cc -- folders below the Arduino folder opened with openat2, or one name at a
// time
//
// A folder is held open as an O_PATH descriptor; what lies in it is
// reached with openat, mkdirat, fstatat and unlinkat relative to that
// descriptor, so renaming a folder of the path and putting a link in its
// place changes nothing for the install. openat2 reaches a folder from the
// root in one call and refuses any symbolic link on the way; where it is
// missing, or fails, the folders are opened one by one with O_NOFOLLOW,
// which also names the link met or makes a missing folder.

#include "install/folder_below.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "core/installer_state.h"
#include "install/last_error.h"

// How a folder below the root is opened: only for looking into, and never
// a link at its own name.
#define FOLDER_FLAGS (O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)

// A folder held open below a root.
struct open_folder {
  char root[PATH_BUFFER_SIZE]; // the root, ending with "/"; "" when none is open
  char path[PATH_BUFFER_SIZE]; // the folder's full path, ending with "/"
  int root_fd;                 // the root, reached through a link if it is one; -1 when none
  int fd;                      // the folder; -1 when none
};

static open_folder slots[SLOT_COUNT] = {{"", "", -1, -1}, {"", "", -1, -1}};
static int no_openat2; // the kernel has no openat2: walk at once

void leave_folder(below_slot slot) {
  open_folder *held = &slots[slot];
  if (held->fd >= 0)
    close(held->fd);
  if (held->root_fd >= 0)
    close(held->root_fd);
  *held = {"", "", -1, -1};
}

// Opens the folder `name` of `dir` without following a link, creating it
// first when it is missing and `create`. `path` (its full path) and
// `rel` (below the root) name it in the messages.
// @returns its descriptor; -2 if it is missing and not `create`; -1 if it
// cannot be opened (reason in last_error)
static int open_one(int dir, const char *name, int create, const char *path, const char *rel) {
  int fd = openat(dir, name, FOLDER_FLAGS);
  if (fd >= 0)
    return fd;
  if (errno == ENOENT) {
    if (!create)
      return -2;
    if (mkdirat(dir, name, 0777) != 0 && errno != EEXIST) {
      set_error("Unable to create directory \"%s\".", path);
      return -1;
    }
    fd = openat(dir, name, FOLDER_FLAGS);
    if (fd >= 0)
      return fd;
    if (errno == ENOENT) {
      set_error("Could not create directory \"%s\"!", path);
      return -1;
    }
  }
  struct stat info;
  if (fstatat(dir, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
    return refuse_link(rel);
  set_error("Unable to %s directory \"%s\".", create ? "create" : "open", path);
  return -1;
}

// Opens the folders of path after its first `done` characters one by one,
// from `start` (the folder those characters name).
// @returns the last one's descriptor; -2 if one is missing and not
// `create`; -1 if one cannot be opened (reason in last_error)
static int walk(int start, const char *path, size_t done, size_t root_len, int create) {
  int fd = fcntl(start, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    set_error("Unable to open directory \"%s\".", path);
    return -1;
  }
  folder_step step;
  int found;
  while ((found = next_folder_step(path, &done, root_len, &step)) > 0) {
    int next = open_one(fd, step.name, create, step.path, step.rel);
    close(fd);
    if (next < 0)
      return next;
    fd = next;
  }
  if (found == 0)
    return fd;
  close(fd);
  return -1;
}

// Opens root + folder in one call, refusing any link on the way.
// @returns its descriptor, or -1 if openat2 did not open it
static int open_beneath(int root_fd, const char *folder) {
  if (no_openat2)
    return -1;
  struct open_how how = {};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
  int fd = (int)syscall(SYS_openat2, root_fd, folder[0] ? folder : ".", &how, sizeof how);
  if (fd < 0 && errno == ENOSYS)
    no_openat2 = 1;
  return fd;
}

int enter_folder(below_slot slot, const char *root, const char *folder, int create) {
  open_folder *held = &slots[slot];
  char path[PATH_BUFFER_SIZE];
  if (folder_path(path, root, folder) != 0)
    return -1;
  if (held->fd >= 0 && strcmp(held->path, path) == 0)
    return 0;
  if (held->root_fd < 0 || strcmp(held->root, root) != 0) {
    leave_folder(slot);
    int root_fd = open(root, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root_fd < 0) {
      set_error("Directory \"%s\" does not exist!", root);
      return -1;
    }
    held->root_fd = root_fd;
    snprintf(held->root, sizeof held->root, "%s", root);
  }
  size_t root_len = strlen(root);
  size_t held_len = held->fd >= 0 ? strlen(held->path) : 0;
  int fd;
  if (held_len > 0 && strncmp(path, held->path, held_len) == 0) {
    // Entries come sorted by name: the next folder is mostly below this one.
    fd = walk(held->fd, path, held_len, root_len, create);
  } else {
    fd = open_beneath(held->root_fd, folder);
    if (fd < 0)
      fd = walk(held->root_fd, path, root_len, root_len, create);
  }
  if (held->fd >= 0)
    close(held->fd);
  held->fd = fd >= 0 ? fd : -1;
  snprintf(held->path, sizeof held->path, "%s", fd >= 0 ? path : "");
  if (fd == -2)
    return 1;
  return fd >= 0 ? 0 : -1;
}

// @returns what the open file `fd` is: a plain file with one name, or not
static below_file opened_file_kind(int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    return BELOW_FILE_FAILED;
  return info.st_nlink > 1 ? BELOW_FILE_SHARED : BELOW_FILE_OK;
}

below_file open_file_for_writing(const char *name, intptr_t *file) {
  int dir = slots[SLOT_WRITES].fd;
  // A new file needs no look: nothing else can have it yet.
  int fd = openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno != EEXIST)
      return BELOW_FILE_FAILED;
    // Emptied only once known to be a plain file with no other names.
    fd = openat(dir, name, O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
      return errno == ELOOP ? BELOW_FILE_LINK : BELOW_FILE_FAILED;
    // Anything else that is no link (a FIFO) is written into as it always
    // was: it holds no content that another name would show.
    struct stat info;
    below_file kind = fstat(fd, &info) == 0 ? BELOW_FILE_OK : BELOW_FILE_FAILED;
    if (kind == BELOW_FILE_OK && S_ISREG(info.st_mode))
      kind = info.st_nlink > 1       ? BELOW_FILE_SHARED
             : ftruncate(fd, 0) == 0 ? BELOW_FILE_OK
                                     : BELOW_FILE_FAILED;
    if (kind != BELOW_FILE_OK) {
      close(fd);
      return kind;
    }
  }
  *file = fd;
  return BELOW_FILE_OK;
}

// @returns what is at `name` in `dir`, not following a link
static below_file file_kind_at(int dir, const char *name) {
  struct stat info;
  if (fstatat(dir, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? BELOW_FILE_ABSENT : BELOW_FILE_FAILED;
  if (S_ISLNK(info.st_mode))
    return BELOW_FILE_LINK;
  if (!S_ISREG(info.st_mode))
    return BELOW_FILE_FAILED;
  return info.st_nlink > 1 ? BELOW_FILE_SHARED : BELOW_FILE_OK;
}

below_file delete_file_below(const char *name) {
  int dir = slots[SLOT_WRITES].fd;
  below_file kind = file_kind_at(dir, name);
  if (kind != BELOW_FILE_OK)
    return kind;
  // Should the name change between the look and here, unlinkat removes
  // only that name in this folder: a link's target keeps its content.
  return unlinkat(dir, name, 0) == 0 ? BELOW_FILE_OK : BELOW_FILE_FAILED;
}

below_file read_file_below(const char *name, char *buffer, size_t size) {
  int fd = openat(slots[SLOT_WRITES].fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return errno == ENOENT  ? BELOW_FILE_ABSENT
           : errno == ELOOP ? BELOW_FILE_LINK
                            : BELOW_FILE_FAILED;
  below_file kind = opened_file_kind(fd);
  size_t done = 0;
  // Reading a file that has other names changes nothing.
  while (kind != BELOW_FILE_FAILED && done + 1 < size) {
    ssize_t n = read(fd, buffer + done, size - 1 - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      kind = BELOW_FILE_FAILED;
    if (n <= 0)
      break;
    done += (size_t)n;
  }
  buffer[done] = '\0';
  close(fd);
  return kind == BELOW_FILE_FAILED ? kind : BELOW_FILE_OK;
}

below_file check_jar_below(const char *name, char *path) {
  const open_folder *held = &slots[SLOT_JAR];
  below_file kind = file_kind_at(held->fd, name);
  if (kind != BELOW_FILE_OK)
    return kind;
  // Through /proc the path reaches the folder held open, wherever its
  // path now leads; the library's rewrite and rename stay in it.
  char fd_folder[32];
  snprintf(fd_folder, sizeof fd_folder, "/proc/self/fd/%d/", held->fd);
  const char *folder = access(fd_folder, F_OK) == 0 ? fd_folder : held->path;
  if (snprintf(path, PATH_BUFFER_SIZE, "%s%s", folder, name) >= PATH_BUFFER_SIZE)
    return BELOW_FILE_FAILED;
  return BELOW_FILE_OK;
}
