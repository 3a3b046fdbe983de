// folder-lock-posix.cc -- the Arduino folder's install lock, flock on the folder itself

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

static int lock_fd = -1; // the open Arduino folder while the lock is held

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

// Any user who may read the folder can hold its flock: the refusal names
// the process that holds it, from /proc/locks, so whoever runs the
// installer can tell an installation from a squatter and end it.
// @returns -1, with the refusal in last_error
static int refuse_held(const char *root, const struct stat *folder) {
  folder_lock_refused(root);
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
  long uid = holder > 0 ? process_user(holder) : -1;
  if (uid < 0)
    return -1;
  struct passwd *user = getpwuid((uid_t)uid);
  char refusal[LAST_ERROR_SIZE];
  snprintf(refusal, sizeof refusal, "%s", get_last_error());
  set_error("%s  The lock is held by process %d of user %s.", refusal, holder,
            user ? user->pw_name : "(unknown)");
  return -1;
}

int lock_arduino_folder(const char *root) {
  unlock_arduino_folder();
  // The folder's own descriptor: the lock needs no file that could be left
  // behind or planted as a link, and any spelling of the folder meets it.
  int fd = open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return 0;
  // The lock of some other folder put at the path would guard nothing.
  const folder_identity *checked = checked_identity_for(root);
  struct stat info;
  if (checked && (fstat(fd, &info) != 0 || (uint64_t)info.st_dev != checked->volume ||
                  (uint64_t)info.st_ino != checked->file)) {
    close(fd);
    return folder_replaced(root);
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int busy = errno == EWOULDBLOCK;
    if (busy && fstat(fd, &info) == 0)
      refuse_held(root, &info);
    else if (busy)
      folder_lock_refused(root);
    close(fd);
    return busy ? -1 : 0;
  }
  lock_fd = fd;
  return 0;
}

void unlock_arduino_folder(void) {
  if (lock_fd < 0)
    return;
  close(lock_fd);
  lock_fd = -1;
}
