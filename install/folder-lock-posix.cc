// folder-lock-posix.cc -- the Arduino folder's install lock, a write lock on a file in the held
// folder
//
// The lock is a POSIX write lock (F_SETLK) on ".pellixkit-install.lock" in
// the held Arduino folder, opened through the folder's handle and never by
// a path. A write lock needs the file open for writing, and the file is
// created 0600 by whoever installs: a user who may only read the folder
// can neither create it nor open it for writing, so cannot hold the lock
// and make installs refuse. Whoever may write the folder may install, and
// can make an install refuse anyway. The file is removed when the lock is
// let go; after a crash it stays, empty, and the next run reuses it.
//
// A process that may not create the file (the folder's top level is not
// writable for it) locks the folder itself with flock instead, as any
// reader may: such a process cannot write the folder's top level either.

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "core/installer_state.h"
#include "install/folder_below.h"
#include "install/folder_lock.h"
#include "install/last_error.h"

// Tries to take the lock before giving up: each try that finds the file
// unlinked by the installer that held it starts again with the new one.
enum { LOCK_TRIES = 16 };

static int lock_fd = -1;  // the locked file (or the folder, for flock) while the lock is held
static int lock_dir = -1; // the held folder the lock file is in; -1 with a flock or no lock
static pid_t lock_owner;  // the process that took the lock: a forked child holds no part of it

// @returns the user id of process `pid`, or -1 when it cannot be read
static long process_user(int pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/status", pid);
  FILE *status = fopen(path, "re");
  char line[256];
  long uid = -1;
  while (status && uid < 0 && fgets(line, sizeof line, status))
    if (sscanf(line, "Uid: %ld", &uid) != 1)
      uid = -1;
  if (status)
    fclose(status);
  return uid;
}

// The refusal names the process that holds the lock, so whoever runs the
// installer can tell which installation it waits for.
// @returns -1, with the refusal in last_error
static int refuse_held(const char *root, int holder) {
  folder_lock_refused(root);
  if (holder <= 0)
    return -1;
  char refusal[LAST_ERROR_SIZE];
  snprintf(refusal, sizeof refusal, "%s", get_last_error());
  long uid = process_user(holder);
  struct passwd *user = uid >= 0 ? getpwuid((uid_t)uid) : NULL;
  if (user)
    set_error("%s  The lock is held by process %d of user %s.", refusal, holder, user->pw_name);
  else
    set_error("%s  The lock is held by process %d.", refusal, holder);
  return -1;
}

// @returns the process holding an flock on the folder `folder`, from
// /proc/locks, or -1 when it is not known
static int flock_holder(const struct stat *folder) {
  FILE *locks = fopen("/proc/locks", "re");
  char line[256];
  int holder = -1;
  while (locks && holder < 0 && fgets(line, sizeof line, locks)) {
    char kind[16];
    int pid;
    unsigned dev_major, dev_minor;
    unsigned long long inode;
    const char *fields = strchr(line, ':');
    if (fields &&
        sscanf(fields + 1, " %15s %*s %*s %d %x:%x:%llu", kind, &pid, &dev_major, &dev_minor,
               &inode) == 5 &&
        strcmp(kind, "FLOCK") == 0 && dev_major == major(folder->st_dev) &&
        dev_minor == minor(folder->st_dev) && inode == (unsigned long long)folder->st_ino)
      holder = pid;
  }
  if (locks)
    fclose(locks);
  return holder;
}

// Locks the held folder `dir` itself with flock.
// @returns 0 if locked, -1 if another process holds it (reason in last_error)
static int lock_folder_itself(const char *root, int dir) {
  int fd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return 0; // a folder this process cannot read it cannot install into either
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    lock_fd = fd;
    return 0;
  }
  int busy = errno == EWOULDBLOCK;
  struct stat info;
  int holder = busy && fstat(fd, &info) == 0 ? flock_holder(&info) : -1;
  close(fd);
  return busy ? refuse_held(root, holder) : 0;
}

// @returns 1 if `name` in `dir` is the open file `fd`, else 0
static int still_named(int dir, int fd) {
  struct stat named, opened;
  return fstatat(dir, FOLDER_LOCK_FILE, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         fstat(fd, &opened) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// One try at the lock file of the held folder `dir`.
// @returns 0 if locked (the file in lock_fd), 1 to try again, 2 when the
// file cannot be created here, -1 if refused (reason in last_error)
static int try_lock_file(const char *root, int dir) {
  // Opened without following a link or waiting, so a link or FIFO planted
  // at the name is only looked at.
  int fd = openat(dir, FOLDER_LOCK_FILE,
                  O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
    return 2;
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink > 1) {
    if (fd >= 0)
      close(fd);
    return folder_lock_not_plain(root);
  }
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fcntl(fd, F_SETLK, &lock) != 0) {
    // F_GETLK names the holder without /proc.
    struct flock held = {};
    held.l_type = F_WRLCK;
    held.l_whence = SEEK_SET;
    int holder = fcntl(fd, F_GETLK, &held) == 0 && held.l_type != F_UNLCK ? held.l_pid : -1;
    close(fd);
    return refuse_held(root, holder);
  }
  // The installer before us may have unlinked the file after we opened it:
  // the lock is on the file at the name, or on none.
  if (!still_named(dir, fd)) {
    close(fd);
    return 1;
  }
  lock_fd = fd;
  return 0;
}

int lock_arduino_folder(const held_folder *root) {
  unlock_arduino_folder();
  if (root->handle < 0) {
    set_error("The install lock of \"%s\" could not be taken: the folder is not held.", root->name);
    return -1;
  }
  int dir = (int)root->handle;
  for (int attempt = 0; attempt < LOCK_TRIES; attempt++) {
    int tried = try_lock_file(root->name, dir);
    if (tried == 2)
      return lock_folder_itself(root->name, dir);
    if (tried == 1)
      continue;
    if (tried < 0)
      return -1;
    lock_dir = fcntl(dir, F_DUPFD_CLOEXEC, 0);
    lock_owner = getpid();
    return 0;
  }
  return folder_lock_refused(root->name);
}

void unlock_arduino_folder(void) {
  if (lock_fd < 0)
    return;
  // Removed while still locked, and only while the name is ours: an
  // installer waiting on this file then finds it unlinked and tries anew.
  if (lock_dir >= 0 && lock_owner == getpid() && still_named(lock_dir, lock_fd))
    unlinkat(lock_dir, FOLDER_LOCK_FILE, 0);
  if (lock_dir >= 0)
    close(lock_dir);
  close(lock_fd);
  lock_fd = -1;
  lock_dir = -1;
}
