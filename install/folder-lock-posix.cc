// folder-lock-posix.cc -- the Arduino folder's install lock with flock

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/installer_state.h"
#include "install/folder_lock.h"

static int lock_fd = -1; // the open lock file while the lock is held

int lock_arduino_folder(const char *root) {
  unlock_arduino_folder();
  char path[PATH_BUFFER_SIZE];
  if (folder_lock_path(root, path) != 0)
    return 0;
  int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  // A lock file made by another user may be readable only; flock works on it all the same.
  if (fd < 0)
    fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return 0;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    close(fd);
    return err == EWOULDBLOCK ? folder_lock_refused(root) : 0;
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
