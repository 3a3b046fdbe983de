// folder-below-posix.cc -- folders below the Arduino folder opened one name at a time, and held
//
// The Arduino folder and each folder below it are held open as O_PATH
// descriptors, each opened by its own name with O_NOFOLLOW from the one
// above it; what lies in them is reached with openat, mkdirat, fstatat,
// unlinkat and renameat relative to those descriptors, so renaming the
// Arduino folder or a folder below it and putting a link in its place
// changes nothing for the install, and no path of the folder is used after
// the hold. Nothing here needs /proc.

#include "install/folder_below.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "core/installer_state.h"
#include "core/system_error.h"
#include "install/last_error.h"

// How a folder below the root is opened: only for looking into, and never
// a link at its own name.
#define FOLDER_FLAGS (O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)

void close_folder(intptr_t folder) {
  close((int)folder);
}

// @returns the identity of the open folder `fd` in *id: 0, or -1 if unknown
static int identity_of(int fd, folder_identity *id) {
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode))
    return -1;
  *id = {(uint64_t)info.st_dev, (uint64_t)info.st_ino};
  return 0;
}

int held_folder_identity(const held_folder *folder, folder_identity *id) {
  return folder->handle < 0 ? -1 : identity_of((int)folder->handle, id);
}

int hold_arduino_folder(const char *path, const folder_identity *checked, held_folder *folder) {
  folder->handle = -1;
  snprintf(folder->name, sizeof folder->name, "%s", path);
  // The only open by the folder's path: a link there is followed this once.
  int fd = open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
  folder_identity found;
  if (fd < 0 || identity_of(fd, &found) != 0) {
    if (fd >= 0)
      close(fd);
    set_error("Directory \"%s\" does not exist!", path);
    return -1;
  }
  if (checked && (found.volume != checked->volume || found.file != checked->file)) {
    close(fd);
    return folder_replaced(path);
  }
  folder->handle = fd;
  return 0;
}

int open_folder_step(intptr_t parent, const folder_step *step, int create, intptr_t *folder) {
  int dir = (int)parent;
  int fd = openat(dir, step->name, FOLDER_FLAGS);
  if (fd < 0 && errno == ENOENT) {
    if (!create)
      return 1;
    if (mkdirat(dir, step->name, 0777) != 0 && errno != EEXIST) {
      keep_system_error();
      set_error("Unable to create directory \"%s\".%s", step->path, take_system_error());
      return -1;
    }
    fd = openat(dir, step->name, FOLDER_FLAGS);
    if (fd < 0 && errno == ENOENT) {
      set_error("Could not create directory \"%s\"!", step->path);
      return -1;
    }
  }
  if (fd >= 0) {
    *folder = fd;
    return 0;
  }
  struct stat info;
  if (fstatat(dir, step->name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
    return refuse_link(step->rel);
  set_error("Unable to %s directory \"%s\".", create ? "create" : "open", step->path);
  return -1;
}

// @returns what `info` describes: a plain file with one name, or not
static below_file kind_of(const struct stat *info) {
  if (S_ISLNK(info->st_mode))
    return BELOW_FILE_LINK;
  if (S_ISFIFO(info->st_mode) || S_ISCHR(info->st_mode) || S_ISBLK(info->st_mode) ||
      S_ISSOCK(info->st_mode))
    return BELOW_FILE_SPECIAL;
  if (!S_ISREG(info->st_mode))
    return BELOW_FILE_FAILED;
  return info->st_nlink > 1 ? BELOW_FILE_SHARED : BELOW_FILE_OK;
}

// @returns what the open file `fd` is, with its status in *info
static below_file opened_file_kind(int fd, struct stat *info) {
  return fstat(fd, info) == 0 ? kind_of(info) : BELOW_FILE_FAILED;
}

// @returns what is at `name` in `dir`, not following a link, with its
// size in *size when that is given
static below_file file_kind_at(int dir, const char *name, uint64_t *size) {
  struct stat info;
  if (fstatat(dir, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? BELOW_FILE_ABSENT : BELOW_FILE_FAILED;
  if (size)
    *size = (uint64_t)info.st_size;
  return kind_of(&info);
}

below_file file_kind_below(const char *name, uint64_t *size, int) {
  return file_kind_at((int)slot_folder(SLOT_WRITES), name, size);
}

int list_entered_folder(below_slot slot, void (*each)(const char *folded, void *context),
                        void *context) {
  // The held folder is only a place: the listing reads it through a
  // descriptor of its own.
  int fd = openat((int)slot_folder(slot), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR *dir = fd >= 0 ? fdopendir(fd) : NULL;
  if (!dir) {
    if (fd >= 0)
      close(fd);
    return -1;
  }
  errno = 0;
  for (struct dirent *entry = readdir(dir); entry; entry = readdir(dir))
    each(entry->d_name, context);
  int failed = errno != 0;
  closedir(dir);
  return failed ? -1 : 0;
}

int fold_name(const char *name, char *folded) {
  snprintf(folded, PATH_BUFFER_SIZE, "%s", name);
  return 0;
}

int held_folder_space(const held_folder *root, volume_room *room) {
  struct statvfs volume;
  struct stat folder;
  if (root->handle < 0 || fstatvfs((int)root->handle, &volume) != 0 ||
      fstat((int)root->handle, &folder) != 0)
    return -1;
  room->unit = volume.f_frsize ? volume.f_frsize : volume.f_bsize;
  room->available = (uint64_t)volume.f_bavail * room->unit;
  // A folder costs a block on most file systems, nothing on tmpfs.
  uint64_t allocated = (uint64_t)folder.st_blocks * 512;
  room->folder = allocated < room->unit ? allocated : room->unit;
  return 0;
}

// @returns `kind`, with a file of other names counted as a plain one when `shared_ok`
static below_file accept_shared(below_file kind, int shared_ok) {
  return shared_ok && kind == BELOW_FILE_SHARED ? BELOW_FILE_OK : kind;
}

// Opens the existing file `name` of `dir` with `flags`, after a look that
// finds a plain file with one name (or with more, when `shared_ok`): a FIFO
// or device is never opened, and the open itself neither follows a link
// nor waits, should the name change between the look and the open.
// @returns BELOW_FILE_OK with the descriptor in *fd and its status in
// *info, else what was found
static below_file open_plain_file(int dir, const char *name, int flags, int shared_ok, int *fd,
                                  struct stat *info) {
  struct stat seen;
  if (fstatat(dir, name, &seen, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? BELOW_FILE_ABSENT : BELOW_FILE_FAILED;
  below_file kind = accept_shared(kind_of(&seen), shared_ok);
  if (kind != BELOW_FILE_OK)
    return kind;
  *fd = openat(dir, name, flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (*fd < 0) {
    keep_system_error();
    return errno == ELOOP   ? BELOW_FILE_LINK
           : errno == ENXIO ? BELOW_FILE_SPECIAL
                            : BELOW_FILE_FAILED;
  }
  kind = accept_shared(opened_file_kind(*fd, info), shared_ok);
  // The file opened must be the one looked at.
  if (kind == BELOW_FILE_OK && (info->st_dev != seen.st_dev || info->st_ino != seen.st_ino))
    kind = BELOW_FILE_FAILED;
  if (kind != BELOW_FILE_OK)
    close(*fd);
  return kind;
}

int random_bytes(void *bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = getrandom((char *)bytes + done, size - done, 0);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      keep_system_error();
      return -1;
    }
    done += (size_t)n;
  }
  return 0;
}

// @returns the process's file creation mask. The install's threads create
// no file while it is asked, which takes setting it.
static mode_t creation_mask(void) {
  mode_t mask = umask(022);
  umask(mask);
  return mask;
}

// Gives the new file `fd` the owner and group of the file it replaces,
// where the process may (as root); elsewhere the group alone, where it is
// one of the process's. A change of owner clears set-ID bits, so it comes
// before the mode is set.
static void keep_owner(int fd, const kept_rights *rights) {
  struct stat info;
  if (fstat(fd, &info) != 0 || (info.st_uid == rights->owner && info.st_gid == rights->group))
    return;
  if (fchown(fd, (uid_t)rights->owner, (gid_t)rights->group) != 0 &&
      fchown(fd, (uid_t)-1, (gid_t)rights->group) != 0)
    return; // the new jar is then the process's, as every file the run creates
}

// Gives the new file `fd` what it keeps of the file it replaces: its
// owner, then its permission bits without the group and other write that
// the install's own new files would not get.
// @returns 0, or -1 if the mode could not be set
static int give_rights(int fd, const kept_rights *rights) {
  keep_owner(fd, rights);
  mode_t mode = (mode_t)(rights->mode & 0777) & ~(creation_mask() & (S_IWGRP | S_IWOTH));
  return fchmod(fd, mode);
}

// Creates a new file under a random name of our own (temporary_name for
// `name`) in `dir`, created only if nothing has that name, for the file
// that replaces `name`; its name goes into `temp` (NAME_MAX + 1 bytes).
// @returns its descriptor, or -1
static int create_new_file(int dir, const char *name, char *temp) {
  for (int attempt = 0; attempt < 16; attempt++) {
    if (temporary_name(name, temp, NAME_MAX + 1) != 0)
      return -1;
    int fd = openat(dir, temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  return -1;
}

// Gives the new file `fd` what it keeps of the file it replaces (give_rights)
// and renames it from `temp` over `name` in `dir`.
// @returns 0, or -1 (reason kept; the new file `temp` is gone, `fd` stays open)
static int put_over(int dir, int fd, const char *temp, const char *name,
                    const kept_rights *rights) {
  if (give_rights(fd, rights) == 0 && renameat(dir, temp, dir, name) == 0)
    return 0;
  keep_system_error();
  unlinkat(dir, temp, 0);
  return -1;
}

below_file open_file_for_writing(const char *name, intptr_t *file) {
  int dir = (int)slot_folder(SLOT_WRITES);
  // A new file needs no look: nothing else can have it yet.
  int fd = openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno != EEXIST) {
      keep_system_error();
      return BELOW_FILE_FAILED;
    }
    // An existing file is replaced by a new one put at its name, then
    // written: its other names keep their content, and nothing of its
    // rights but what give_rights keeps is passed on.
    struct stat seen;
    below_file kind = fstatat(dir, name, &seen, AT_SYMLINK_NOFOLLOW) == 0
                          ? accept_shared(kind_of(&seen), 1)
                          : BELOW_FILE_FAILED;
    if (kind != BELOW_FILE_OK)
      return kind;
    char temp[NAME_MAX + 1];
    fd = create_new_file(dir, name, temp);
    kept_rights rights = {(unsigned)(seen.st_mode & 0777), (uint32_t)seen.st_uid,
                          (uint32_t)seen.st_gid};
    if (fd < 0 || put_over(dir, fd, temp, name, &rights) != 0) {
      keep_system_error();
      if (fd >= 0)
        close(fd);
      return BELOW_FILE_FAILED;
    }
  }
  *file = fd;
  return BELOW_FILE_OK;
}

below_file delete_plain_file(below_slot slot, const char *name, int shared_ok) {
  int dir = (int)slot_folder(slot);
  below_file kind = accept_shared(file_kind_at(dir, name, NULL), shared_ok);
  if (kind != BELOW_FILE_OK)
    return kind;
  // Should the name change between the look and here, unlinkat removes
  // only that name in this folder: a link's target keeps its content.
  return unlinkat(dir, name, 0) == 0 ? BELOW_FILE_OK : BELOW_FILE_FAILED;
}

// Reads up to `size` bytes of `fd` into `buffer`.
// @returns how many were read, or -1 on a failed read
static ssize_t read_all(int fd, char *buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = read(fd, buffer + done, size - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return -1;
    if (n == 0)
      break;
    done += (size_t)n;
  }
  return (ssize_t)done;
}

below_file read_file_below(below_slot slot, const char *name, char *buffer, size_t size) {
  int fd;
  struct stat info;
  // Reading a file that has other names changes nothing.
  below_file kind = open_plain_file((int)slot_folder(slot), name, O_RDONLY, 1, &fd, &info);
  buffer[0] = '\0';
  if (kind != BELOW_FILE_OK)
    return kind;
  ssize_t done = read_all(fd, buffer, size - 1);
  close(fd);
  if (done < 0)
    return BELOW_FILE_FAILED;
  buffer[done] = '\0';
  return BELOW_FILE_OK;
}

below_file open_file_for_reading(below_slot slot, const char *name, int *fd, uint64_t *size) {
  struct stat info;
  below_file kind = open_plain_file((int)slot_folder(slot), name, O_RDONLY, 1, fd, &info);
  if (kind == BELOW_FILE_OK)
    *size = (uint64_t)info.st_size;
  return kind;
}

below_file read_jar_below(const char *name, void **data, size_t *size, kept_rights *rights) {
  int fd;
  struct stat info;
  // A jar with other names is read as any other: its rewrite is a new file
  // put at this name, so the others keep their content.
  below_file kind = open_plain_file((int)slot_folder(SLOT_JAR), name, O_RDONLY, 1, &fd, &info);
  if (kind != BELOW_FILE_OK)
    return kind;
  if (info.st_size > MAX_JAR_BYTES) {
    close(fd);
    return BELOW_FILE_TOO_BIG;
  }
  char *bytes = (char *)malloc(info.st_size > 0 ? (size_t)info.st_size : 1);
  ssize_t done = bytes ? read_all(fd, bytes, (size_t)info.st_size) : -1;
  close(fd);
  if (done != (ssize_t)info.st_size) {
    free(bytes);
    return BELOW_FILE_FAILED;
  }
  *data = bytes;
  *size = (size_t)done;
  // The set-ID and sticky bits, which the folder's owner may have set, are
  // never passed on to a file root writes.
  *rights = {(unsigned)(info.st_mode & 0777), (uint32_t)info.st_uid, (uint32_t)info.st_gid};
  return BELOW_FILE_OK;
}

// Writes `size` bytes of `data` into `fd`.
// @returns 0 if every byte was written, -1 if not
static int write_all(int fd, const void *data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, (const char *)data + done, size - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return -1;
    done += (size_t)n;
  }
  return 0;
}

int replace_jar_below(const char *name, const void *data, size_t size, const kept_rights *rights) {
  int dir = (int)slot_folder(SLOT_JAR);
  remove_leftovers(SLOT_JAR, name);
  char temp[NAME_MAX + 1];
  int fd = create_new_file(dir, name, temp);
  if (fd < 0)
    return -1;
  // The rights are set on our own descriptor, never through a name, and
  // before the new file takes the jar's name; the bytes are on the disk
  // before the rename, so the jar is never found half-written.
  int written = write_all(fd, data, size) == 0 && give_rights(fd, rights) == 0 && fsync(fd) == 0;
  if (!written)
    keep_system_error();
  if (close(fd) != 0 && written) {
    keep_system_error();
    written = 0;
  }
  if (written && renameat(dir, temp, dir, name) == 0)
    return 0;
  if (written)
    keep_system_error();
  unlinkat(dir, temp, 0);
  return -1;
}

void own_file_rights(kept_rights *rights) {
  *rights = {0644, (uint32_t)geteuid(), (uint32_t)getegid()};
}

below_file delete_empty_folder_below(const char *name) {
  int dir = (int)slot_folder(SLOT_WRITES);
  // rmdir never follows a link at the name: it fails on it, and on a file.
  if (unlinkat(dir, name, AT_REMOVEDIR) == 0)
    return BELOW_FILE_OK;
  if (errno == ENOENT)
    return BELOW_FILE_ABSENT;
  struct stat info;
  if (fstatat(dir, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
    return BELOW_FILE_LINK;
  keep_system_error();
  return BELOW_FILE_FAILED;
}
